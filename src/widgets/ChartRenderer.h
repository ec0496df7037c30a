#pragma once

#include "models/ChartModel.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QPaintDevice;

/// What a chart shows besides its series.
struct TChartMarks
{
    /// Selected table rows as runs (first, last), highlighted behind the series.
    std::vector<std::pair<std::size_t, std::size_t>> Selection;
    /// The table row the readout is on: a line through it and a dot on each series.
    std::optional<std::size_t> Readout;
    /// The chart's caption above the legend (on paper, where no list names the chart).
    bool Title = false;
};

/// How a chart is drawn on one device: its font, and the size of one screen pixel in device
/// pixels, which scales pens, gaps and marks (1 on screen; a printer's dots per 1/96 inch).
struct TChartStyle
{
    QFont Font;
    /// The colour of labels and legend: the window's text colour on screen, black on paper.
    QColor Text = Qt::black;
    /// The device the chart is drawn on, for measuring text (nullptr: the screen).
    QPaintDevice* Device = nullptr;
    double Pixel = 1;
    /// Most pixel columns the series are reduced to: a printer's 9,000 dots across a page show
    /// no more than 2,000 columns would, and keep a PDF small.
    std::size_t MaxColumns = 4096;
};

/// Where a chart's parts lie in its rectangle, and the scales of its axes. Made by LayOut, used
/// by Draw and by hit tests (the date under the mouse).
struct TChartLayout
{
    QRectF Bounds;
    QRectF Plot; ///< the area inside the axes
    /// Columns the series are reduced to across the plot: the chart's width in pixels, a few
    /// more than the plot's.
    std::size_t Columns = 0;
    double FirstDay = 0; ///< day number at the plot's left edge
    double LastDay = 0;  ///< day number at its right edge
    double Low = 0;      ///< value at the plot's bottom
    double High = 1;     ///< value at its top
    std::vector<double> YTicks;
    std::vector<double> XTicks; ///< day numbers
    double TextHeight = 0;
    double Pixel = 1;

    /// The x of a date, unbounded.
    [[nodiscard]] double XOfDay(double day) const;
    /// The date (day number) at x.
    [[nodiscard]] double DayAtX(double x) const;
    [[nodiscard]] double YOf(double value) const;
};

/// A step of round numbers for an axis: 1, 2, 2.5 or 5 times a power of ten, the smallest not
/// below `span / wanted`.
[[nodiscard]] double NiceStep(double span, int wanted);

/// Draws the four charts of a table with QPainter: axes with the program's money, rate and date
/// texts, round tick steps, a legend, the selected rows and the readout. The screen, the printed
/// report and PDF files all draw through it, so the three look the same; it reads the series
/// from the model's reduced columns, one entry per pixel column, never the rows themselves.
class TChartRenderer
{
public:
    TChartRenderer(TChartModel& model, TChartKind kind) : FModel(model), FKind(kind) {}

    /// Lays the chart out in `bounds` (device pixels) for `style`.
    [[nodiscard]] TChartLayout LayOut(const QRectF& bounds, const TChartStyle& style) const;
    /// Draws the chart as laid out.
    void Draw(QPainter& painter, const TChartLayout& layout, const TChartStyle& style,
              const TChartMarks& marks) const;
    /// LayOut and Draw in one.
    void Draw(QPainter& painter, const QRectF& bounds, const TChartStyle& style,
              const TChartMarks& marks) const;

    /// The colour of series `series` of the chart.
    [[nodiscard]] QColor SeriesColor(std::size_t series) const;
    /// The text of a value on the vertical axis: money, or a rate.
    [[nodiscard]] QString ValueText(double value) const;

private:
    void DrawSeries(QPainter& painter, const TChartLayout& layout, const TChartStyle& style) const;
    void DrawAxes(QPainter& painter, const TChartLayout& layout, const TChartStyle& style) const;
    void DrawLegend(QPainter& painter, const TChartLayout& layout, const TChartStyle& style,
                    bool title) const;
    void DrawMarks(QPainter& painter, const TChartLayout& layout, const TChartStyle& style,
                   const TChartMarks& marks) const;

    TChartModel& FModel;
    TChartKind FKind;
};
