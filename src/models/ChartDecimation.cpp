/*
 * Builds and reads per-pixel-column reductions of chart rows. Coarsen merges fine columns into
 * fewer without reading any row, Range finds the vertical extent of all series, and EvenColumn
 * spreads rows evenly over columns.
 */
#include "models/ChartDecimation.h"

#include <algorithm>
#include <stdexcept>

TDecimation::TDecimation(std::size_t columns, std::size_t series)
    : FSeries(series), FFirstRow(columns, 0), FRowCount(columns, 0), FValues(columns * series)
{}

void TDecimation::RaiseOutside()
{
    throw std::out_of_range("A chart row outside its columns");
}

TDecimation TDecimation::Coarsen(std::size_t columns) const
{
    TDecimation result(columns, FSeries);
    const std::size_t fine = ColumnCount();
    if (columns == 0 || fine == 0)
        return result;
    for (std::size_t f = 0; f < fine; ++f) {
        if (Empty(f))
            continue;
        // This is floor((f + 0.5) * columns / fine) in integers: 4 fine columns into 2 put f = 0
        // and 1 in column 0, and f = 2 and 3 in column 1.
        const std::size_t c = std::min(columns - 1, (2 * f + 1) * columns / (2 * fine));
        const TColumnValues* in = &FValues[f * FSeries];
        TColumnValues* out = &result.FValues[c * FSeries];
        // The first fine column landing here supplies FirstRow and First. Later ones lie to its
        // right, so they only move Last and widen Min and Max.
        if (result.FRowCount[c] == 0) {
            result.FFirstRow[c] = FFirstRow[f];
            std::copy(in, in + FSeries, out);
        } else {
            for (std::size_t s = 0; s < FSeries; ++s) {
                out[s].Last = in[s].Last;
                out[s].Min = std::min(out[s].Min, in[s].Min);
                out[s].Max = std::max(out[s].Max, in[s].Max);
            }
        }
        result.FRowCount[c] += FRowCount[f];
    }
    return result;
}

std::pair<double, double> TDecimation::Range() const
{
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (std::size_t c = 0; c < ColumnCount(); ++c)
        if (!Empty(c))
            for (std::size_t s = 0; s < FSeries; ++s) {
                lowest = std::min(lowest, Values(c, s).Min);
                highest = std::max(highest, Values(c, s).Max);
            }
    // With no rows, lowest stays above highest, so the range falls back to (0, 0).
    return lowest <= highest ? std::pair(lowest, highest) : std::pair(0.0, 0.0);
}

std::size_t EvenColumn(std::size_t row, std::size_t rows, std::size_t columns)
{
    if (rows == 0 || columns == 0)
        return 0;
    // A 128-bit product: a caller's sizes are not bounded here.
    __extension__ using TWide = unsigned __int128;
    const TWide product = static_cast<TWide>(row) * columns;
    // For example, 3 rows over 10 columns land on columns 0, 3 and 6; a row at or past rows is
    // clamped to the last column.
    return std::min(columns - 1, static_cast<std::size_t>(product / rows));
}
