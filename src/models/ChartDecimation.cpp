#include "models/ChartDecimation.h"

#include <algorithm>
#include <stdexcept>

TDecimation::TDecimation(std::size_t columns, std::size_t series)
    : FSeries(series), FFirstRow(columns, 0), FRowCount(columns, 0), FValues(columns * series)
{}

void TDecimation::Add(std::size_t column, std::size_t row, std::span<const double> values)
{
    if (column >= ColumnCount() || values.size() != FSeries)
        throw std::out_of_range("A chart row outside its columns");
    const bool first = FRowCount[column] == 0;
    if (first)
        FFirstRow[column] = row;
    ++FRowCount[column];
    TColumnValues* out = &FValues[column * FSeries];
    for (std::size_t s = 0; s < FSeries; ++s) {
        const double v = values[s];
        TColumnValues& c = out[s];
        if (first)
            c.First = v;
        c.Last = v;
        c.Min = std::min(c.Min, v);
        c.Max = std::max(c.Max, v);
    }
}

double TDecimation::Lowest() const
{
    double lowest = 0;
    bool any = false;
    for (std::size_t c = 0; c < ColumnCount(); ++c)
        if (!Empty(c))
            for (std::size_t s = 0; s < FSeries; ++s) {
                lowest = any ? std::min(lowest, Values(c, s).Min) : Values(c, s).Min;
                any = true;
            }
    return lowest;
}

double TDecimation::Highest() const
{
    double highest = 0;
    bool any = false;
    for (std::size_t c = 0; c < ColumnCount(); ++c)
        if (!Empty(c))
            for (std::size_t s = 0; s < FSeries; ++s) {
                highest = any ? std::max(highest, Values(c, s).Max) : Values(c, s).Max;
                any = true;
            }
    return highest;
}

std::size_t EvenColumn(std::size_t row, std::size_t rows, std::size_t columns)
{
    if (rows == 0 || columns == 0)
        return 0;
    // A 128-bit product: a caller's sizes are not bounded here.
    __extension__ using TWide = unsigned __int128;
    const TWide product = static_cast<TWide>(row) * columns;
    return std::min(columns - 1, static_cast<std::size_t>(product / rows));
}
