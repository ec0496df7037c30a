/*
 * Turns a table's rows into what its four charts draw and say: captions, series names, row dates
 * and values, pixel columns of dates, and reductions of the rows to a number of columns. Decimated
 * looks up kept reductions by kind and width. On a miss it reduces the rows in one pass with
 * Decimate, or, for a large table, coarsens the kept fine reduction; Keep then stores the result,
 * dropping the entry used least recently. ValueRange reuses those entries, while Summary and
 * ReadoutText format the table's money directly.
 */
#include "models/ChartModel.h"

#include "engine/Utilities.h"

#include <algorithm>
#include <stdexcept>

std::string ChartKindText(TChartKind kind)
{
    switch (kind) {
    case TChartKind::Balance:
        return "Balance over time";
    case TChartKind::Cumulative:
        return "Cumulative interest and principal";
    case TChartKind::Instalments:
        return "Interest and principal of each installment";
    case TChartKind::Rate:
        return "Nominal rate";
    }
    return {};
}

std::vector<std::string> ChartSeriesNames(TChartKind kind)
{
    switch (kind) {
    case TChartKind::Balance:
        return {"Balance"};
    case TChartKind::Cumulative:
        return {"Interest to date", "Principal to date"};
    case TChartKind::Instalments:
        return {"Interest", "Principal"};
    case TChartKind::Rate:
        return {"Nominal rate"};
    }
    return {};
}

std::size_t TChartModel::RowCount(TChartKind kind) const
{
    const std::size_t first = FirstRow(kind);
    // Guards the unsigned subtraction: for the instalments chart of a table with one row, Count()
    // is 1 and first is 1, so the result is 0 instead of wrapping round.
    return FTable.Count() > first ? FTable.Count() - first : 0;
}

TDate TChartModel::FirstDate(TChartKind kind) const
{
    // at() throws std::out_of_range when the chart's first row does not exist, e.g. the
    // instalments chart of a one-row table.
    return FTable.Rows().at(FirstRow(kind)).Date;
}

TDate TChartModel::LastDate(TChartKind kind) const
{
    // Every chart runs to the table's last row, so only the row count depends on the kind; the
    // check raises the error that FirstDate gets through at().
    if (RowCount(kind) == 0)
        throw std::out_of_range("The chart has no rows");
    return FTable.Rows().back().Date;
}

std::size_t TChartModel::SeriesCount(TChartKind kind)
{
    return kind == TChartKind::Cumulative || kind == TChartKind::Instalments ? 2 : 1;
}

namespace {

/// Currency units of an amount, as a position on the chart.
double Units(TMoney money)
{
    return static_cast<double>(money.Count()) / static_cast<double>(kMoneyScale);
}

} // namespace

void TChartModel::RowValues(TChartKind kind, std::size_t row, std::span<double> out) const
{
    // row indexes the whole table, not the chart's rows, and is not checked; out must hold
    // SeriesCount(kind) values.
    const TInstalment& r = FTable.Rows()[row];
    switch (kind) {
    case TChartKind::Balance:
        out[0] = Units(r.Balance);
        break;
    case TChartKind::Cumulative:
        out[0] = Units(r.IntToDate);
        out[1] = Units(r.PrincToDate);
        break;
    case TChartKind::Instalments:
        out[0] = Units(r.Interest);
        out[1] = Units(r.Amount);
        break;
    case TChartKind::Rate:
        out[0] = static_cast<double>(r.NominalRate);
        break;
    }
}

std::size_t TChartModel::ColumnOfDate(TChartKind kind, TDate date, std::size_t columns) const
{
    if (columns == 0 || RowCount(kind) == 0)
        return 0;
    const double first = FirstDate(kind).DayNumber();
    const double span = LastDate(kind).DayNumber() - first;
    // A span of zero (all rows on one date), and dates before the first, whose x is negative or
    // NaN, all map to column 0.
    if (span <= 0)
        return 0;
    // Dates are spread linearly: with the first row on day 100, the last on day 200 and 10
    // columns, day 150 gives x = 5, column 5; the last date gives x = 10, clamped to column 9.
    const double x = (date.DayNumber() - first) / span * static_cast<double>(columns);
    if (!(x > 0))
        return 0;
    return std::min(columns - 1, static_cast<std::size_t>(x));
}

const TDecimation& TChartModel::Decimated(TChartKind kind, std::size_t columns)
{
    // The clock ticks on every call, hit or miss, so LastUse orders entries by recency for Keep.
    // The returned reference points into a list node and stays valid until Keep drops that entry
    // or Reset clears the list.
    ++FClock;
    for (TCacheEntry& entry : FCache)
        if (entry.Kind == kind && entry.Columns == columns) {
            entry.LastUse = FClock;
            return entry.Data;
        }
    const std::size_t first = FirstRow(kind);
    const std::size_t rows = RowCount(kind);
    // For a large chart narrower than kFineColumns, the recursive call finds, or computes and
    // keeps, the kFineColumns reduction, which does not recurse again, and Coarsen narrows it; a
    // 100,000-row chart drawn at 800 and then 1,200 columns reads its rows once.
    if (rows > kDirectRows && columns < kFineColumns) {
        TDecimation coarse = Decimated(kind, kFineColumns).Coarsen(columns);
        return Keep(kind, columns, std::move(coarse));
    }
    // Rows are in date order, so their columns never go back: one pass, with the scale of the
    // date axis worked out once.
    const std::vector<TInstalment>& all = FTable.Rows();
    // Without rows the dates are not read, since FirstDate and LastDate would throw; a zero span
    // gives scale 0, which puts every row in column 0.
    const double start = rows > 0 ? FirstDate(kind).DayNumber() : 0;
    const double span = rows > 0 ? LastDate(kind).DayNumber() - start : 0;
    const double scale = span > 0 ? static_cast<double>(columns) / span : 0;
    // The lambdas index from the chart's first row, so index i is table row first + i, unlike the
    // table index RowValues takes.
    const TInstalment* row = all.data() + first;
    const auto column = [&](std::size_t i) {
        const double x = (row[i].Date.DayNumber() - start) * scale;
        return x > 0 ? std::min(columns - 1, static_cast<std::size_t>(x)) : std::size_t(0);
    };
    // One loop per kind, so that the pass over millions of rows does not choose the kind at
    // every row.
    const auto pass = [&](auto values) {
        return Decimate(rows, columns, SeriesCount(kind), column, values);
    };
    TDecimation data;
    switch (kind) {
    case TChartKind::Balance:
        data = pass([&](std::size_t i, std::span<double> out) { out[0] = Units(row[i].Balance); });
        break;
    case TChartKind::Cumulative:
        data = pass([&](std::size_t i, std::span<double> out) {
            out[0] = Units(row[i].IntToDate);
            out[1] = Units(row[i].PrincToDate);
        });
        break;
    case TChartKind::Instalments:
        data = pass([&](std::size_t i, std::span<double> out) {
            out[0] = Units(row[i].Interest);
            out[1] = Units(row[i].Amount);
        });
        break;
    case TChartKind::Rate:
        data = pass([&](std::size_t i, std::span<double> out) {
            out[0] = static_cast<double>(row[i].NominalRate);
        });
        break;
    }
    ++FPasses;
    return Keep(kind, columns, std::move(data));
}

// Decimated calls this only after its lookup missed, so no kind and width is kept twice; the new
// entry gets a fresh clock value and so is the last to be evicted.
const TDecimation& TChartModel::Keep(TChartKind kind, std::size_t columns, TDecimation data)
{
    ++FClock;
    if (FCache.size() >= kCacheSize)
        FCache.erase(std::min_element(
            FCache.begin(), FCache.end(),
            [](const TCacheEntry& a, const TCacheEntry& b) { return a.LastUse < b.LastUse; }));
    FCache.push_back({kind, columns, std::move(data), FClock});
    return FCache.back().Data;
}

std::pair<double, double> TChartModel::ValueRange(TChartKind kind)
{
    // Every reduction of a chart holds its extremes, whatever its width; the narrowest kept is
    // the quickest to scan.
    const TCacheEntry* narrowest = nullptr;
    for (const TCacheEntry& entry : FCache)
        if (entry.Kind == kind && (!narrowest || entry.Columns < narrowest->Columns))
            narrowest = &entry;
    // Without a kept entry the one-column reduction is computed and kept; for a large chart this
    // first computes and keeps the fine columns too.
    const TDecimation& data = narrowest ? narrowest->Data : Decimated(kind, 1);
    return data.Range();
}

std::size_t TChartModel::NearestRow(TChartKind kind, TDate date) const
{
    const std::size_t first = FirstRow(kind);
    if (RowCount(kind) == 0)
        throw std::out_of_range("The chart has no rows");
    const std::vector<TInstalment>& rows = FTable.Rows();
    const auto begin = rows.begin() + static_cast<std::ptrdiff_t>(first);
    // Needs the rows in date order from first on; after is the first row dated on or after date,
    // so an exact match returns the first row of that date.
    const auto after = std::lower_bound(begin, rows.end(), date,
                                        [](const TInstalment& r, TDate d) { return r.Date < d; });
    if (after == rows.end())
        return rows.size() - 1;
    if (after == begin)
        return first;
    const auto before = after - 1;
    // The first of the rows sharing the earlier date.
    const auto earlier = std::lower_bound(begin, after, before->Date,
                                          [](const TInstalment& r, TDate d) { return r.Date < d; });
    // Ties go to the earlier date: for rows on days 10, 20, 20, 30 and day 25, after is the row of
    // 30 and earlier the first row of 20; 5 <= 5 picks that first 20. The result counts from the
    // table's start.
    const bool takeEarlier = date - before->Date <= after->Date - date;
    return static_cast<std::size_t>((takeEarlier ? earlier : after) - rows.begin());
}

std::string TChartModel::Summary(TChartKind kind) const
{
    const std::size_t rows = RowCount(kind);
    if (rows == 0)
        return "No installments";
    const std::size_t first = FirstRow(kind);
    // a is the chart's first row and z the table's last, so the instalments summary leaves out the
    // start row.
    const TInstalment& a = FTable.Rows()[first];
    const TInstalment& z = FTable.Rows().back();
    const std::string from = DateText(a.Date);
    const std::string to = DateText(z.Date);
    switch (kind) {
    case TChartKind::Balance:
        return "Balance from " + MoneyText(a.Balance) + " on " + from + " to " +
               MoneyText(z.Balance) + " on " + to;
    case TChartKind::Cumulative:
        return "Interest to date from " + MoneyText(a.IntToDate) + " to " + MoneyText(z.IntToDate) +
               " and principal to date from " + MoneyText(a.PrincToDate) + " to " +
               MoneyText(z.PrincToDate) + ", " + from + " to " + to;
    case TChartKind::Instalments: {
        const std::string count =
            rows == 1 ? "1 installment on " + from
                      : std::to_string(rows) + " installments from " + from + " to " + to;
        return count + ": the first " + MoneyText(a.Interest) + " interest and " +
               MoneyText(a.Principal()) + " principal, the last " + MoneyText(z.Interest) +
               " interest and " + MoneyText(z.Principal()) + " principal";
    }
    case TChartKind::Rate: {
        // A single rate is reported when the end rates match and the table has at most one rate
        // entry; otherwise changes is the entries less one, e.g. three entries give "2 changes"
        // and none give "0 changes".
        if (a.NominalRate == z.NominalRate && FTable.IntRates().size() <= 1)
            return "Nominal rate " + RateText(a.NominalRate) + " from " + from + " to " + to;
        const std::size_t changes = FTable.IntRates().empty() ? 0 : FTable.IntRates().size() - 1;
        return "Nominal rate from " + RateText(a.NominalRate) + " on " + from + " to " +
               RateText(z.NominalRate) + " on " + to + ", " + std::to_string(changes) +
               (changes == 1 ? " change" : " changes");
    }
    }
    return {};
}

std::string TChartModel::ReadoutText(std::size_t row) const
{
    const TInstalment& r = FTable.Instalments(row);
    return "Row " + std::to_string(row) + ", " + DateText(r.Date) + ": balance " +
           MoneyText(r.Balance) + ", interest to date " + MoneyText(r.IntToDate);
}
