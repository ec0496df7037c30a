/*
 * Draws one kind of chart of the model's table rows with QPainter, on screen or on a print device
 * scaled by the style's Pixel. LayOut measures labels and value and date ranges to build a
 * TChartLayout: the plot rectangle, the nice value ticks, the date ticks and the column count.
 * Draw paints from that layout in a fixed order: grid, selection highlight, series, axes, legend,
 * readout marker. LayOut and DrawSeries both ask the model for the series reduced to the layout's
 * Columns, so the range that was measured and the points that are drawn come from the same
 * reduction. XOfDay, DayAtX and YOf convert between days, values and plot coordinates.
 */
#include "widgets/ChartRenderer.h"

#include "engine/Utilities.h"
#include "widgets/QtText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

const QColor kBalance(31, 119, 180);
const QColor kInterest(217, 95, 2);
const QColor kPrincipal(27, 140, 110);
const QColor kRate(117, 90, 179);
// The highlight is translucent (alpha 80 of 255), so the grid stays visible under a selection.
const QColor kHighlight(255, 190, 0, 80);
const QColor kGrid(225, 225, 225);
const QColor kAxis(90, 90, 90);

/// Steps of the date axis: days below a month, then whole months.
struct TDateStep
{
    int Days = 0;
    int Months = 0;
};

// Ordered from the finest step to the coarsest; DateTicks takes the first step that fits, and the
// last step is used when none does.
constexpr TDateStep kDateSteps[] = {
    {1, 0},    {2, 0},    {7, 0},    {14, 0},    {0, 1},     {0, 2},     {0, 3},
    {0, 6},    {0, 12},   {0, 24},   {0, 60},    {0, 120},   {0, 240},   {0, 600},
    {0, 1200}, {0, 2400}, {0, 6000}, {0, 12000}, {0, 24000}, {0, 60000}, {0, 120000}};

QFontMetricsF Metrics(const TChartStyle& style)
{
    // With a device, text is measured at that device's resolution, so widths match what is painted
    // on a printer.
    return style.Device ? QFontMetricsF(style.Font, style.Device) : QFontMetricsF(style.Font);
}

/// The dates of the axis ticks from `first` to `last` (day numbers), at most about `wanted` of
/// them: every few days, or on the first of every few months (January for whole years).
std::vector<double> DateTicks(double first, double last, int wanted)
{
    std::vector<double> ticks;
    const double span = last - first;
    // The negated test also returns nothing for a NaN span.
    if (!(span > 0) || wanted < 1)
        return ticks;
    TDateStep step = kDateSteps[std::size(kDateSteps) - 1];
    // Months count as 30.44 days here. Example: a span of 365 days with 5 wanted gives 365, 182,
    // 52, 26, 12 and 6 ticks for the steps before 3 months, then 4 for 3 months, which is picked.
    for (const TDateStep& s : kDateSteps) {
        const double days = s.Days > 0 ? s.Days : s.Months * 30.44;
        if (span / days <= wanted) {
            step = s;
            break;
        }
    }
    if (step.Days > 0) {
        // Day steps start at the first whole day on or after first.
        for (double d = std::ceil(first); d <= last; d += step.Days)
            ticks.push_back(d);
        return ticks;
    }
    const TYmd start = DecodeDate(TDate(first));
    // Months are counted from year 0, so a multiple of 12 is a January and a multiple of 3 starts
    // a quarter.
    long long month = static_cast<long long>(start.Year) * 12 + (start.Month - 1);
    // A start after the first of a month moves to the next month's first, so no tick falls before
    // first.
    if (start.Day > 1 || std::floor(first) < first)
        ++month;
    // Rounds up to a multiple of the step. Example: 15 March 2023 gives month 24278, then 24279
    // (April), and 24279 is already a multiple of 3, so ticks are April, July, ...
    month += (step.Months - month % step.Months) % step.Months;
    for (;; month += step.Months) {
        const auto year = static_cast<std::int32_t>(month / 12);
        // The loop also stops after year 999999, whatever last is.
        if (year > 999999)
            break;
        const double day = EncodeDate(year, static_cast<int>(month % 12) + 1, 1).DayNumber();
        if (day > last)
            break;
        ticks.push_back(day);
    }
    return ticks;
}

} // namespace

// Returns the smallest of 1, 2, 2.5, 5 or 10 times a power of ten that is at least span/wanted.
// Example: span 2300 and 5 wanted give raw 460 and magnitude 100; 100, 200 and 250 fall short, so
// 500 is returned. The 1e-12 tolerance lets a raw value that rounding left just above a nice step
// take that step.
double NiceStep(double span, int wanted)
{
    if (!(span > 0) || wanted < 1)
        return 1;
    const double raw = span / wanted;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (factor * magnitude >= raw * (1 - 1e-12))
            return factor * magnitude;
    return 10 * magnitude;
}

double TChartLayout::XOfDay(double day) const
{
    const double span = LastDay - FirstDay;
    // With a span of zero every day maps to the plot's left edge.
    return Plot.left() + (span > 0 ? (day - FirstDay) / span * Plot.width() : 0);
}

double TChartLayout::DayAtX(double x) const
{
    const double width = Plot.width();
    // Inverse of XOfDay; a plot of zero width maps every x to FirstDay.
    return FirstDay + (width > 0 ? (x - Plot.left()) / width * (LastDay - FirstDay) : 0);
}

double TChartLayout::YOf(double value) const
{
    // Screen y grows downward, so High maps to the top. LayOut keeps High above Low, so the
    // division never takes zero.
    return Plot.bottom() - (value - Low) / (High - Low) * Plot.height();
}

QColor TChartRenderer::SeriesColor(std::size_t series) const
{
    switch (FKind) {
    case TChartKind::Balance:
        return kBalance;
    case TChartKind::Cumulative:
    case TChartKind::Instalments:
        // Series 0 takes the interest colour and every other series the principal colour.
        return series == 0 ? kInterest : kPrincipal;
    case TChartKind::Rate:
        return kRate;
    }
    // Reached only for a kind outside the cases above.
    return kBalance;
}

QString TChartRenderer::ValueText(double value) const
{
    if (ChartShowsRate(FKind))
        return Q(RateText(static_cast<long double>(value)));
    // Money values pass through MoneyFromUnits before they are formatted.
    return Q(MoneyText(MoneyFromUnits(static_cast<long double>(value))));
}

TChartLayout TChartRenderer::LayOut(const QRectF& bounds, const TChartStyle& style) const
{
    TChartLayout l;
    l.Bounds = bounds;
    l.Pixel = style.Pixel;
    const QFontMetricsF fm = Metrics(style);
    const double px = style.Pixel;
    const double pad = 6 * px;
    l.TextHeight = fm.height();
    const std::size_t rows = FModel.RowCount(FKind);

    // The series are reduced to about one column per pixel of the whole chart's width rather
    // than of the plot's, which the labels' widths decide: the reduction comes first, and the
    // value range for the labels is read from it, in one pass over the rows.
    l.Columns = std::clamp<std::size_t>(static_cast<std::size_t>(bounds.width()), 1,
                                        std::max<std::size_t>(1, style.MaxColumns));
    if (rows > 0)
        (void)FModel.Decimated(FKind, l.Columns);

    // Values: money charts stand on zero; the rate sits in its own band, so that a quarter of a
    // point shows.
    auto [low, high] = rows > 0 ? FModel.ValueRange(FKind) : std::pair(0.0, 1.0);
    if (!ChartShowsRate(FKind)) {
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    // A flat range gets room: a constant rate of 5 gives room 1 and a range of 4 to 6. A money
    // range includes zero, so it is flat only when every value is 0, and it then becomes 0 to 1.
    if (!(high > low)) {
        const double room = std::max(1.0, std::abs(high) * 0.1);
        low = ChartShowsRate(FKind) ? low - room : std::min(low, 0.0);
        high += room;
    } else if (ChartShowsRate(FKind)) {
        // A little room above and below, so that no level runs along the plot's edge.
        const double room = (high - low) * 0.05;
        low -= room;
        high += room;
    }
    // Two text lines above the plot are kept for the legend; below it there is room for the date
    // labels and their tick marks.
    const double legend = l.TextHeight * 2 + pad;
    const double top = bounds.top() + pad + legend;
    const double bottom = bounds.bottom() - pad - l.TextHeight - 4 * px;
    const double plotHeight = std::max(1.0, bottom - top);
    // About one value tick per 2.2 text lines, from 2 to 10. Example: a plot 300 high with text 15
    // high gives 9.
    const int wantedY = std::clamp(static_cast<int>(plotHeight / (l.TextHeight * 2.2)), 2, 10);
    const double step = NiceStep(high - low, wantedY);
    // Snaps outward to multiples of the step; the 1e-9 keeps a bound already on a multiple from
    // being pushed a whole step out. Example: -120 to 2300 with 9 wanted gives step 500 and a
    // range of -500 to 2500.
    l.Low = std::floor(low / step + 1e-9) * step;
    l.High = std::ceil(high / step - 1e-9) * step;
    if (!(l.High > l.Low))
        l.High = l.Low + step;
    double labelWidth = 0;
    for (double v = l.Low; v <= l.High + step * 1e-6; v += step) {
        // Repeated adding can leave a tiny residue in place of zero; it is snapped to 0 so the
        // label reads as zero. Each label's width is measured so the left margin fits the widest
        // one.
        const double tick = std::abs(v) < step * 1e-9 ? 0 : v;
        l.YTicks.push_back(tick);
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(ValueText(tick)));
    }

    // Dates: the first and last row's; a single date gets a day either side.
    if (rows > 0) {
        l.FirstDay = FModel.FirstDate(FKind).DayNumber();
        l.LastDay = FModel.LastDate(FKind).DayNumber();
    }
    if (!(l.LastDay > l.FirstDay)) {
        l.FirstDay -= 1;
        l.LastDay += 1;
    }
    // The last date's label stands for the width of every date label; the right margin is half of
    // it so a label centred on the last tick still fits.
    const double dateWidth = fm.horizontalAdvance(Q(DateText(TDate(l.LastDay)))) + 2 * pad;
    const double left = bounds.left() + pad + labelWidth + pad;
    const double right = bounds.right() - std::max(pad, dateWidth / 2);
    l.Plot = QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), top + plotHeight));
    // One date tick per 1.3 label widths, and at least one.
    const int wantedX = std::max(1, static_cast<int>(l.Plot.width() / (dateWidth * 1.3)));
    l.XTicks = DateTicks(l.FirstDay, l.LastDay, wantedX);
    // A chart without rows (the bars of a table of only its start row) has no scale to show.
    if (rows == 0) {
        l.XTicks.clear();
        l.YTicks.clear();
    }
    return l;
}

void TChartRenderer::Draw(QPainter& painter, const QRectF& bounds, const TChartStyle& style,
                          const TChartMarks& marks) const
{
    // Lays out on every call; the other overload takes a layout already built, so the same layout
    // can serve both painting and DayAtX.
    Draw(painter, LayOut(bounds, style), style, marks);
}

void TChartRenderer::Draw(QPainter& painter, const TChartLayout& layout, const TChartStyle& style,
                          const TChartMarks& marks) const
{
    // The outer save restores the font, pen and render hints; the inner save below limits the clip
    // to the series.
    painter.save();
    painter.setFont(style.Font);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(layout.Plot, Qt::white);
    // Grid first, the selection over it, the series over both.
    painter.setPen(QPen(kGrid, style.Pixel));
    for (double v : layout.YTicks)
        painter.drawLine(QPointF(layout.Plot.left(), layout.YOf(v)),
                         QPointF(layout.Plot.right(), layout.YOf(v)));
    for (double d : layout.XTicks)
        painter.drawLine(QPointF(layout.XOfDay(d), layout.Plot.top()),
                         QPointF(layout.XOfDay(d), layout.Plot.bottom()));
    painter.save();
    // The clip reaches one pixel past the top and the bottom so that 2-pixel lines along those
    // edges are not cut in half.
    painter.setClipRect(layout.Plot.adjusted(0, -style.Pixel, 0, style.Pixel));
    if (FModel.RowCount(FKind) > 0) {
        const TQelTable& table = FModel.Table();
        const std::size_t first = TChartModel::FirstRow(FKind);
        const std::size_t last = table.Count() - 1;
        double drawnRight = -1e300;
        // Each selection run is an inclusive range of rows, clamped to the rows the chart shows.
        for (const auto& [a, b] : marks.Selection) {
            const std::size_t from = std::max(a, first);
            const std::size_t to = std::min(b, last);
            if (from > to)
                continue;
            // The extra 1.5 pixels make a selected single row 3 pixels wide.
            const double x1 = layout.XOfDay(table.GetDate(from).DayNumber()) - 1.5 * style.Pixel;
            const double x2 = layout.XOfDay(table.GetDate(to).DayNumber()) + 1.5 * style.Pixel;
            // Many runs in one pixel draw it once.
            if (x2 <= drawnRight)
                continue;
            // Starting at the previous run's right edge keeps the translucent fills from
            // overlapping and darkening; this holds when runs come in order of position.
            const double left = std::max(x1, drawnRight);
            painter.fillRect(
                QRectF(QPointF(left, layout.Plot.top()), QPointF(x2, layout.Plot.bottom())),
                kHighlight);
            drawnRight = x2;
        }
        DrawSeries(painter, layout, style);
    }
    painter.restore();
    DrawAxes(painter, layout, style);
    DrawLegend(painter, layout, style, marks.Title);
    DrawMarks(painter, layout, style, marks);
    painter.restore();
}

void TChartRenderer::DrawSeries(QPainter& painter, const TChartLayout& layout,
                                const TChartStyle& style) const
{
    const TDecimation& d = FModel.Decimated(FKind, layout.Columns);
    const TQelTable& table = FModel.Table();
    const std::size_t first = TChartModel::FirstRow(FKind);
    // Each decimated column gets an equal share of the plot's width.
    const double columnWidth = layout.Plot.width() / static_cast<double>(layout.Columns);
    const auto xOfRow = [&](std::size_t row) {
        // Decimated rows count from the chart's first table row, so first is added back before the
        // date is read.
        return layout.XOfDay(table.GetDate(first + row).DayNumber());
    };

    if (FKind == TChartKind::Instalments) {
        // Stacked bars: the instalment's amount in the principal's colour, its interest over
        // it, so that principal shows between the interest and the amount. Bars a few pixels
        // apart get gaps between them; closer ones reach to the next bar, as an area, where
        // gaps would only draw stripes.
        const double pitch = layout.Plot.width() / static_cast<double>(FModel.RowCount(FKind));
        // Example: 100 rows on a 600-pixel plot give a pitch of 6 pixels, so bars are separate and
        // 4.2 pixels wide, centred on their dates.
        const bool apart = pitch >= 4 * style.Pixel;
        std::vector<std::size_t> filled;
        for (std::size_t c = 0; c < d.ColumnCount(); ++c)
            if (!d.Empty(c))
                filled.push_back(c);
        // Antialiasing is off so that touching rectangles leave no faint seams.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Series 1 is painted first in the principal colour; series 0 is then painted over it in
        // the interest colour.
        for (std::size_t series : {std::size_t(1), std::size_t(0)}) {
            QPainterPath path;
            path.setFillRule(Qt::WindingFill); // overlapping neighbours must not cancel out
            for (std::size_t k = 0; k < filled.size(); ++k) {
                const std::size_t c = filled[k];
                const TColumnValues& v = d.Values(c, series);
                const double columnLeft = layout.Plot.left() + static_cast<double>(c) * columnWidth;
                const double nextLeft =
                    k + 1 < filled.size()
                        ? layout.Plot.left() + static_cast<double>(filled[k + 1]) * columnWidth
                        : columnLeft + columnWidth;
                const double left = apart ? xOfRow(d.FirstRow(c)) - 0.35 * pitch : columnLeft;
                const double width =
                    apart ? 0.7 * pitch : nextLeft - columnLeft + 0.5 * style.Pixel;
                const double top = layout.YOf(std::max(v.Max, 0.0));
                const double bottom = layout.YOf(std::min(v.Min, 0.0));
                // Bars run from zero to the column's extreme, so negative values hang below the
                // zero line; the half-pixel minimum keeps a zero bar visible.
                path.addRect(QRectF(left, top, width, std::max(bottom - top, 0.5 * style.Pixel)));
            }
            painter.fillPath(path, SeriesColor(series));
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
        return;
    }

    // Lines: through each column's first value, its extremes and its last value, so a column of
    // many rows draws as a vertical stroke and the line joins its neighbours. The rate is a step:
    // it keeps its level until the row where it changes.
    const bool steps = FKind == TChartKind::Rate;
    for (std::size_t s = 0; s < d.SeriesCount(); ++s) {
        QPolygonF line;
        line.reserve(static_cast<qsizetype>(d.ColumnCount() * 5));
        for (std::size_t c = 0; c < d.ColumnCount(); ++c) {
            if (d.Empty(c))
                continue;
            const TColumnValues& v = d.Values(c, s);
            const double xFirst = xOfRow(d.FirstRow(c));
            const double xLast = xOfRow(d.LastRow(c));
            if (steps && !line.isEmpty())
                line << QPointF(xFirst, line.back().y());
            line << QPointF(xFirst, layout.YOf(v.First));
            if (d.FirstRow(c) != d.LastRow(c)) {
                // Only the extremes that the ends do not reach already: a falling balance
                // needs two points a column, not four.
                const double xMid = (xFirst + xLast) / 2;
                const bool low = v.Min < std::min(v.First, v.Last);
                const bool high = v.Max > std::max(v.First, v.Last);
                const QPointF lowPoint(xMid, layout.YOf(v.Min));
                const QPointF highPoint(xMid, layout.YOf(v.Max));
                // The extremes are visited in the column's overall direction. Example: First 10,
                // Last 2, Max 12, Min 1 give the points 10, 12, 1, 2.
                if (v.First >= v.Last) {
                    if (high)
                        line << highPoint;
                    if (low)
                        line << lowPoint;
                } else {
                    if (low)
                        line << lowPoint;
                    if (high)
                        line << highPoint;
                }
                line << QPointF(xLast, layout.YOf(v.Last));
            }
        }
        // Bevel joins: a round join costs trigonometry at each of thousands of points.
        painter.setPen(
            QPen(SeriesColor(s), 2 * style.Pixel, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        // A single point would draw no line, so it is shown as a dot.
        if (line.size() == 1)
            painter.drawEllipse(line.front(), 2 * style.Pixel, 2 * style.Pixel);
        else
            painter.drawPolyline(line);
    }
}

void TChartRenderer::DrawAxes(QPainter& painter, const TChartLayout& layout,
                              const TChartStyle& style) const
{
    const double px = style.Pixel;
    const double pad = 6 * px;
    painter.setPen(QPen(kAxis, px));
    painter.drawLine(layout.Plot.bottomLeft(), layout.Plot.bottomRight());
    painter.drawLine(layout.Plot.bottomLeft(), layout.Plot.topLeft());
    painter.setPen(style.Text);
    const double h = layout.TextHeight;
    for (double v : layout.YTicks) {
        const double y = layout.YOf(v);
        painter.drawLine(QPointF(layout.Plot.left() - 3 * px, y), QPointF(layout.Plot.left(), y));
        // Value labels are right-aligned in the strip between the chart's left edge and the plot,
        // less the padding.
        painter.drawText(QRectF(layout.Bounds.left(), y - h / 2,
                                layout.Plot.left() - layout.Bounds.left() - pad, h),
                         Qt::AlignRight | Qt::AlignVCenter, ValueText(v));
    }
    const QFontMetricsF fm = Metrics(style);
    double lastRight = -1e300;
    for (double d : layout.XTicks) {
        const double x = layout.XOfDay(d);
        painter.drawLine(QPointF(x, layout.Plot.bottom()),
                         QPointF(x, layout.Plot.bottom() + 3 * px));
        const QString text = Q(DateText(TDate(d)));
        const double w = fm.horizontalAdvance(text);
        // Labels that would touch the one before are left out.
        if (x - w / 2 < lastRight + pad)
            continue;
        painter.drawText(QRectF(x - w / 2 - px, layout.Plot.bottom() + 4 * px, w + 2 * px, h),
                         Qt::AlignCenter, text);
        lastRight = x + w / 2;
    }
}

void TChartRenderer::DrawLegend(QPainter& painter, const TChartLayout& layout,
                                const TChartStyle& style, bool title) const
{
    const double px = style.Pixel;
    const double pad = 6 * px;
    const double h = layout.TextHeight;
    const QFontMetricsF fm = Metrics(style);
    double x = layout.Plot.left();
    const double y = layout.Bounds.top() + pad;
    painter.setPen(style.Text);
    if (title) {
        QFont bold = style.Font;
        bold.setBold(true);
        painter.setFont(bold);
        const QString caption = Q(ChartKindText(FKind));
        painter.drawText(QRectF(x, y, layout.Plot.right() - x, h), Qt::AlignLeft | Qt::AlignVCenter,
                         caption);
        // The bold caption is measured on the painter's device, so the series that follow start
        // right after it.
        x += QFontMetricsF(bold, painter.device()).horizontalAdvance(caption) + 3 * pad;
        painter.setFont(style.Font);
    }
    const std::vector<std::string> names = ChartSeriesNames(FKind);
    for (std::size_t s = 0; s < names.size(); ++s) {
        const QRectF swatch(x, y + h / 2 - 4 * px, 12 * px, 8 * px);
        painter.fillRect(swatch, SeriesColor(s));
        x += swatch.width() + 4 * px;
        const QString name = Q(names[s]);
        painter.drawText(QRectF(x, y, fm.horizontalAdvance(name) + 2 * px, h),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
        x += fm.horizontalAdvance(name) + 3 * pad;
    }
    // With no rows the plot is empty, and the model's summary is shown in its middle.
    if (FModel.RowCount(FKind) == 0)
        painter.drawText(layout.Plot, Qt::AlignCenter, Q(FModel.Summary(FKind)));
}

void TChartRenderer::DrawMarks(QPainter& painter, const TChartLayout& layout,
                               const TChartStyle& style, const TChartMarks& marks) const
{
    if (!marks.Readout || FModel.RowCount(FKind) == 0)
        return;
    const std::size_t row = *marks.Readout;
    // A readout row outside the rows the chart shows draws nothing.
    if (row < TChartModel::FirstRow(FKind) || row >= FModel.Table().Count())
        return;
    const double x = layout.XOfDay(FModel.Table().GetDate(row).DayNumber());
    painter.setPen(QPen(QColor(60, 60, 60), style.Pixel, Qt::DashLine));
    painter.drawLine(QPointF(x, layout.Plot.top()), QPointF(x, layout.Plot.bottom()));
    std::vector<double> values(TChartModel::SeriesCount(FKind));
    // Fills one value per series for the row; each value gets a dot on the dashed line, with a
    // white rim.
    FModel.RowValues(FKind, row, values);
    for (std::size_t s = 0; s < values.size(); ++s) {
        painter.setPen(QPen(Qt::white, style.Pixel));
        painter.setBrush(SeriesColor(s));
        painter.drawEllipse(QPointF(x, layout.YOf(values[s])), 4 * style.Pixel, 4 * style.Pixel);
    }
    painter.setBrush(Qt::NoBrush);
}
