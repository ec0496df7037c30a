#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <utility>
#include <vector>

/// What the rows falling in one pixel column show of one series: the lowest and highest value
/// (the column's vertical stroke) and the first and last value (where the line comes in from
/// the column before and leaves for the next).
struct TColumnValues
{
    double Min = std::numeric_limits<double>::infinity();
    double Max = -std::numeric_limits<double>::infinity();
    double First = 0;
    double Last = 0;

    bool operator==(const TColumnValues&) const = default;
};

/// A series of rows reduced to one entry per pixel column: for every column the rows that fall
/// in it and, per series, their extremes and end values. However many rows a chart has, it holds
/// this and nothing per row, and a line drawn through it looks as one drawn through every row.
///
/// Rows are added in order and their columns never go back (a chart's x axis is the rows' date,
/// and the rows are in date order), so one pass over the rows fills it.
class TDecimation
{
public:
    /// No columns.
    TDecimation() = default;
    /// `columns` empty columns of `series` values each.
    TDecimation(std::size_t columns, std::size_t series);

    /// Adds row `row` with one value per series to column `column`, which must not lie left of
    /// the column of the row added before.
    void Add(std::size_t column, std::size_t row, std::span<const double> values)
    {
        if (column >= FFirstRow.size() || values.size() != FSeries)
            RaiseOutside();
        std::size_t& count = FRowCount[column];
        TColumnValues* out = &FValues[column * FSeries];
        if (count++ == 0) {
            FFirstRow[column] = row;
            for (std::size_t s = 0; s < FSeries; ++s)
                out[s] = {values[s], values[s], values[s], values[s]};
            return;
        }
        for (std::size_t s = 0; s < FSeries; ++s) {
            const double v = values[s];
            TColumnValues& c = out[s];
            c.Last = v;
            c.Min = v < c.Min ? v : c.Min;
            c.Max = v > c.Max ? v : c.Max;
        }
    }

    [[nodiscard]] std::size_t ColumnCount() const { return FFirstRow.size(); }
    [[nodiscard]] std::size_t SeriesCount() const { return FSeries; }
    /// Whether no row fell in the column (more columns than rows leave gaps).
    [[nodiscard]] bool Empty(std::size_t column) const { return FRowCount[column] == 0; }
    /// The first and last row in a column; meaningless for an empty column.
    [[nodiscard]] std::size_t FirstRow(std::size_t column) const { return FFirstRow[column]; }
    [[nodiscard]] std::size_t LastRow(std::size_t column) const
    {
        return FFirstRow[column] + FRowCount[column] - 1;
    }
    /// The values of series `series` in a column.
    [[nodiscard]] const TColumnValues& Values(std::size_t column, std::size_t series) const
    {
        return FValues[column * FSeries + series];
    }
    /// The same rows in `columns` columns (fewer than this has), each column of this one going
    /// whole into the coarse column under its centre: floor((c + 0.5) * columns / ColumnCount()).
    /// Reads no row, so a chart of millions of rows redraws at a new width from columns it
    /// reduced once; a row lands at most half a fine column from where a pass over the rows
    /// would put it.
    [[nodiscard]] TDecimation Coarsen(std::size_t columns) const;
    /// The lowest and the highest value of every series over all columns; (0, 0) with no rows.
    [[nodiscard]] std::pair<double, double> Range() const;

    bool operator==(const TDecimation&) const = default;

private:
    [[noreturn]] static void RaiseOutside();

    std::size_t FSeries = 0;
    std::vector<std::size_t> FFirstRow;
    std::vector<std::size_t> FRowCount;
    std::vector<TColumnValues> FValues; // column-major: FSeries entries per column
};

/// The pixel column of row `row` when `rows` rows are spread evenly over `columns` columns:
/// row * columns / rows, so each column takes the same share of rows (give or take one) and,
/// with fewer rows than columns, rows land on separate columns with gaps between them.
[[nodiscard]] std::size_t EvenColumn(std::size_t row, std::size_t rows, std::size_t columns);

/// Reduces `rows` rows to `columns` columns in one pass: `column(i)` gives row i's column (never
/// less than the previous row's, always less than `columns`) and `values(i, out)` writes its
/// `series` values into `out`.
template <typename ColumnOf, typename ValuesOf>
[[nodiscard]] TDecimation Decimate(std::size_t rows, std::size_t columns, std::size_t series,
                                   ColumnOf column, ValuesOf values)
{
    TDecimation result(columns, series);
    if (columns == 0)
        return result;
    std::vector<double> row(series);
    for (std::size_t i = 0; i < rows; ++i) {
        values(i, std::span<double>(row));
        result.Add(column(i), i, row);
    }
    return result;
}
