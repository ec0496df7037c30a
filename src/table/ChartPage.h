#pragma once

#include "models/ChartModel.h"
#include "widgets/ChartRenderer.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class TnvrzListView;

/// The chart of a table on screen: one kind at a time, the schedule's selected rows highlighted,
/// and a readout row that follows the mouse and the Left and Right keys. Clicking selects the
/// row under the mouse. It draws through the renderer the report uses, from reduced columns
/// the model keeps per width, so hovering repaints without reading the rows.
class TChartView : public QWidget
{
    Q_OBJECT

public:
    explicit TChartView(QWidget* parent = nullptr);

    /// The chart's model, nullptr for none; not owned.
    void SetModel(TChartModel* model);
    void SetKind(TChartKind kind);
    [[nodiscard]] TChartKind Kind() const { return FKind; }
    /// The selected table rows as runs (first, last).
    void SetSelection(std::vector<std::pair<std::size_t, std::size_t>> selection);
    [[nodiscard]] const std::vector<std::pair<std::size_t, std::size_t>>& Selection() const
    {
        return FSelection;
    }
    /// The table row of the readout, none before the mouse or a key chose one.
    [[nodiscard]] std::optional<std::size_t> ReadoutRow() const { return FReadout; }
    /// Moves the readout to a table row (kept within the chart's rows).
    void SetReadoutRow(std::optional<std::size_t> row);
    /// The table row nearest to a point of the widget, none for a chart without rows.
    [[nodiscard]] std::optional<std::size_t> RowAt(QPointF point) const;
    /// The layout of the chart as last drawn (empty before the first paint).
    [[nodiscard]] const TChartLayout& Layout() const { return FLayout; }
    /// The table changed under the model: the readout is kept within the rows.
    void TableChanged();

signals:
    /// The readout moved to another row (or to none).
    void ReadoutChanged();
    /// The user clicked the chart, or pressed Enter or Space, on a table row.
    void RowChosen(std::size_t row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateLayout();
    [[nodiscard]] TChartStyle Style() const;

    TChartModel* FModel = nullptr;
    TChartKind FKind = TChartKind::Balance;
    std::vector<std::pair<std::size_t, std::size_t>> FSelection;
    std::optional<std::size_t> FReadout;
    TChartLayout FLayout;
    bool FLayoutStale = true;
};

/// The Charts page of the table window: the chart kind, the chart and its readout. It follows
/// the schedule list's selection and selects the row the user picks on the chart there.
class TChartPage : public QWidget
{
    Q_OBJECT

public:
    /// `schedule` is the window's schedule list, whose selection the chart shows and sets.
    explicit TChartPage(TnvrzListView* schedule, QWidget* parent = nullptr);
    ~TChartPage() override;

    /// Shows `table` from now on (nullptr for none); it must outlive the page or be replaced.
    void SetTable(const TQelTable* table);
    /// The table's rows or settings changed: charts are reduced again when next drawn.
    void TableChanged();

    QComboBox* cbChartKind = nullptr;
    TChartView* pbChart = nullptr;
    QLabel* laReadout = nullptr;

    /// The model, nullptr before a table is set.
    [[nodiscard]] TChartModel* Model() const { return FModel.get(); }

private:
    void cbChartKindChange();
    void ScheduleSelectionChange();
    void ShowReadout();
    void ShowSummary();
    void SelectRow(std::size_t row);

    /// The window's schedule list, which may go before the page when the window is torn down.
    QPointer<TnvrzListView> FSchedule;
    std::unique_ptr<TChartModel> FModel;
};
