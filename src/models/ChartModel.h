#pragma once

#include "engine/TableClass.h"
#include "models/ChartDecimation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <span>
#include <string>
#include <utility>
#include <vector>

/// The four charts of a table, in the order the chart page lists them.
enum class TChartKind : std::uint8_t
{
    Balance,     ///< the balance after each row
    Cumulative,  ///< interest to date and principal to date
    Instalments, ///< each instalment's interest with its principal stacked on top
    Rate         ///< the nominal rate of each period, as steps
};

inline constexpr std::array<TChartKind, 4> kChartKinds = {
    TChartKind::Balance, TChartKind::Cumulative, TChartKind::Instalments, TChartKind::Rate};

/// The chart's caption: "Balance over time", "Cumulative interest and principal", "Interest and
/// principal of each installment", "Nominal rate".
[[nodiscard]] std::string ChartKindText(TChartKind kind);
/// The legend's names of a chart's series, in the order of its values.
[[nodiscard]] std::vector<std::string> ChartSeriesNames(TChartKind kind);
/// Whether the values are percentages (the rate) rather than money.
[[nodiscard]] inline bool ChartShowsRate(TChartKind kind)
{
    return kind == TChartKind::Rate;
}

/// What a chart shows of a table: its rows as points along the dates, reduced per pixel column
/// for drawing, the row nearest to a date, and the chart's text summary for screen readers.
///
/// The values of the points are currency units (or percent) as doubles: they only place points
/// on a screen, every figure shown as text comes from the table's money itself. The model keeps
/// the reduced columns of the last few (kind, width) pairs, so that hovering and repainting at an
/// unchanged size never read the rows again; the table must outlive the model, and `Reset` drops
/// what was kept when the table changes.
class TChartModel
{
public:
    /// Reductions kept at most: for each of the four kinds its fine columns and the width drawn
    /// last, with room for the widths of a printed page.
    static constexpr std::size_t kCacheSize = 12;
    /// Charts of more rows than this are reduced once to kFineColumns columns, and every width
    /// below that is drawn from those columns without reading a row; smaller charts are reduced
    /// straight from their rows, exactly, at each width.
    static constexpr std::size_t kDirectRows = 65'536;
    static constexpr std::size_t kFineColumns = 16'384;

    explicit TChartModel(const TQelTable& table) : FTable(table) {}

    [[nodiscard]] const TQelTable& Table() const { return FTable; }

    /// The first row a chart shows: 1 for the instalments (row 0 pays nothing), 0 otherwise.
    [[nodiscard]] static std::size_t FirstRow(TChartKind kind)
    {
        return kind == TChartKind::Instalments ? 1 : 0;
    }
    /// Rows the chart shows (0 for the instalments of a table with only its start row).
    [[nodiscard]] std::size_t RowCount(TChartKind kind) const;
    /// The dates of the chart's first and last row; only when RowCount is not 0.
    [[nodiscard]] TDate FirstDate(TChartKind kind) const;
    [[nodiscard]] TDate LastDate(TChartKind kind) const;
    /// Number of values per row: 2 for the cumulative and instalment charts, else 1.
    [[nodiscard]] static std::size_t SeriesCount(TChartKind kind);
    /// The values of row `row` in currency units (or percent for the rate). For the stacked
    /// instalments the second value is the top of the stack, the instalment's amount, so that
    /// principal is drawn between the interest and the amount.
    void RowValues(TChartKind kind, std::size_t row, std::span<double> out) const;

    /// The pixel column of a date when the chart's dates are spread over `columns` columns.
    [[nodiscard]] std::size_t ColumnOfDate(TChartKind kind, TDate date, std::size_t columns) const;
    /// The chart's rows reduced to `columns` columns by their dates; kept for later calls. A
    /// chart of more than kDirectRows rows takes a narrower width from its fine columns
    /// (TDecimation::Coarsen), so it reads its rows once, whatever widths it is drawn at.
    [[nodiscard]] const TDecimation& Decimated(TChartKind kind, std::size_t columns);
    /// The lowest and highest value of every series of the chart over all its rows, taken from
    /// reduced columns already kept when there are any; (0, 0) without rows.
    [[nodiscard]] std::pair<double, double> ValueRange(TChartKind kind);
    /// The chart's row whose date is nearest to `date` (the earlier one on a tie); rows of equal
    /// date give the first of them. Only when RowCount is not 0.
    [[nodiscard]] std::size_t NearestRow(TChartKind kind, TDate date) const;

    /// One sentence saying what the chart shows, with the program's money and date texts, e.g.
    /// "Balance from 200,000.00 on 1/1/2026 to 0.00 on 12/1/2055".
    [[nodiscard]] std::string Summary(TChartKind kind) const;
    /// What the readout shows of a row: its date, balance and interest to date.
    [[nodiscard]] std::string ReadoutText(std::size_t row) const;

    /// Forgets the reduced columns: the table has changed.
    void Reset() { FCache.clear(); }
    /// How many reductions were computed since the model was made (each is one pass over the
    /// rows); tells a test or benchmark whether the kept columns were used.
    [[nodiscard]] std::size_t PassCount() const { return FPasses; }

private:
    /// Keeps a reduction, dropping the one unused longest when the cache is full.
    const TDecimation& Keep(TChartKind kind, std::size_t columns, TDecimation data);

    struct TCacheEntry
    {
        TChartKind Kind;
        std::size_t Columns;
        TDecimation Data;
        std::uint64_t LastUse;
    };

    const TQelTable& FTable;
    std::list<TCacheEntry> FCache; // a list: a reduction handed out stays where it is

    std::uint64_t FClock = 0;
    std::size_t FPasses = 0;
};
