#include "models/ChartDecimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

/// The columns of a series worked out the slow way: for every column, scan all rows and keep
/// those that fall in it.
TDecimation BruteForce(const std::vector<std::vector<double>>& series,
                       const std::vector<std::size_t>& columnOf, std::size_t columns)
{
    TDecimation result(columns, series.size());
    for (std::size_t c = 0; c < columns; ++c)
        for (std::size_t i = 0; i < columnOf.size(); ++i)
            if (columnOf[i] == c) {
                std::vector<double> values;
                for (const auto& s : series)
                    values.push_back(s[i]);
                result.Add(c, i, values);
            }
    return result;
}

struct TCase
{
    const char* Name;
    std::size_t Rows;
    std::size_t Columns;
    std::size_t Series;
    bool UnevenColumns; ///< columns from random steps (dates) instead of an even spread
};

// Every shape the chart meets: many rows per column, fewer rows than columns (gaps), one row,
// one column, both at once, and irregular dates.
const TCase kCases[] = {
    {"many rows per column", 10'000, 97, 2, false},
    {"rows not a multiple of columns", 1'001, 300, 1, false},
    {"fewer rows than columns", 37, 500, 2, false},
    {"rows equal columns", 64, 64, 1, false},
    {"one row", 1, 300, 2, false},
    {"one column", 5'000, 1, 2, false},
    {"one row, one column", 1, 1, 1, false},
    {"irregular dates", 20'000, 333, 2, true},
    {"irregular dates, fewer rows", 50, 400, 1, true},
};

TEST(ChartDecimationTest, MatchesBruteForce)
{
    std::mt19937_64 random(20261213);
    for (const TCase& t : kCases) {
        SCOPED_TRACE(t.Name);
        std::uniform_real_distribution<double> value(-1e6, 1e6);
        std::vector<std::vector<double>> series(t.Series, std::vector<double>(t.Rows));
        for (auto& s : series)
            for (double& v : s)
                v = value(random);
        // Even spread, or ascending random dates scaled onto the columns as the chart does.
        std::vector<std::size_t> columnOf(t.Rows);
        if (t.UnevenColumns) {
            std::vector<double> dates(t.Rows);
            std::uniform_int_distribution<int> step(0, 40);
            double date = 0;
            for (double& d : dates)
                d = date += step(random);
            const double span = std::max(1.0, dates.back() - dates.front());
            for (std::size_t i = 0; i < t.Rows; ++i)
                columnOf[i] = std::min(
                    t.Columns - 1, std::size_t((dates[i] - dates[0]) / span * double(t.Columns)));
        } else {
            for (std::size_t i = 0; i < t.Rows; ++i)
                columnOf[i] = EvenColumn(i, t.Rows, t.Columns);
        }
        const TDecimation fast = Decimate(
            t.Rows, t.Columns, t.Series, [&](std::size_t i) { return columnOf[i]; },
            [&](std::size_t i, std::span<double> out) {
                for (std::size_t s = 0; s < t.Series; ++s)
                    out[s] = series[s][i];
            });
        const TDecimation slow = BruteForce(series, columnOf, t.Columns);
        ASSERT_EQ(fast.ColumnCount(), t.Columns);
        for (std::size_t c = 0; c < t.Columns; ++c) {
            ASSERT_EQ(fast.Empty(c), slow.Empty(c)) << "column " << c;
            if (fast.Empty(c))
                continue;
            EXPECT_EQ(fast.FirstRow(c), slow.FirstRow(c)) << "column " << c;
            EXPECT_EQ(fast.LastRow(c), slow.LastRow(c)) << "column " << c;
            for (std::size_t s = 0; s < t.Series; ++s) {
                const TColumnValues& a = fast.Values(c, s);
                const TColumnValues& b = slow.Values(c, s);
                EXPECT_EQ(a.Min, b.Min) << "column " << c << " series " << s;
                EXPECT_EQ(a.Max, b.Max) << "column " << c << " series " << s;
                EXPECT_EQ(a.First, b.First) << "column " << c << " series " << s;
                EXPECT_EQ(a.Last, b.Last) << "column " << c << " series " << s;
            }
        }
        // Every row lands somewhere: the columns' row counts add up.
        std::size_t counted = 0;
        for (std::size_t c = 0; c < t.Columns; ++c)
            if (!fast.Empty(c))
                counted += fast.LastRow(c) - fast.FirstRow(c) + 1;
        EXPECT_EQ(counted, t.Rows);
        const auto [low, high] = std::minmax_element(series[0].begin(), series[0].end());
        EXPECT_LE(fast.Range().first, *low);
        EXPECT_GE(fast.Range().second, *high);
    }
}

// Coarsening fine columns equals reducing the rows straight to the coarse columns when each row
// goes where its fine column's centre falls.
TEST(ChartDecimationTest, CoarsenMatchesBruteForce)
{
    const struct
    {
        std::size_t Rows, Fine, Coarse;
    } cases[] = {{100'000, 4096, 900}, {100'000, 4096, 1}, {3'000, 4096, 777},
                 {10, 64, 63},         {1, 16, 5},         {50'000, 1000, 999}};
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-1e3, 1e3);
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.Rows << " rows, " << t.Fine << " to " << t.Coarse);
        std::vector<std::vector<double>> series(2, std::vector<double>(t.Rows));
        for (auto& s : series)
            for (double& v : s)
                v = value(random);
        const auto values = [&](std::size_t i, std::span<double> out) {
            out[0] = series[0][i];
            out[1] = series[1][i];
        };
        const auto fineColumn = [&](std::size_t i) { return EvenColumn(i, t.Rows, t.Fine); };
        const TDecimation fine = Decimate(t.Rows, t.Fine, 2, fineColumn, values);
        std::vector<std::size_t> coarseOf(t.Rows);
        for (std::size_t i = 0; i < t.Rows; ++i)
            coarseOf[i] = std::min(t.Coarse - 1, (2 * fineColumn(i) + 1) * t.Coarse / (2 * t.Fine));
        EXPECT_EQ(fine.Coarsen(t.Coarse), BruteForce(series, coarseOf, t.Coarse));
    }
}

// An even spread uses the first and the last column, and with fewer rows than columns never puts
// two rows in one column.
TEST(ChartDecimationTest, EvenColumnSpansAllColumns)
{
    const struct
    {
        std::size_t Rows, Columns;
    } cases[] = {{3'650'001, 640}, {360, 1000}, {1, 10}, {10, 1}, {7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rows << " rows, " << c.Columns << " columns");
        EXPECT_EQ(EvenColumn(0, c.Rows, c.Columns), 0u);
        if (c.Rows >= c.Columns) {
            EXPECT_EQ(EvenColumn(c.Rows - 1, c.Rows, c.Columns), c.Columns - 1);
        }
        for (std::size_t i = 1; i < std::min<std::size_t>(c.Rows, 2000); ++i) {
            const std::size_t a = EvenColumn(i - 1, c.Rows, c.Columns);
            const std::size_t b = EvenColumn(i, c.Rows, c.Columns);
            EXPECT_LE(a, b);
            if (c.Rows <= c.Columns) {
                EXPECT_LT(a, b);
            }
        }
    }
}

// A row whose column lies outside the decimation is refused rather than written past its end.
TEST(ChartDecimationTest, RefusesColumnOutside)
{
    TDecimation d(4, 1);
    const double v = 1;
    EXPECT_THROW(d.Add(4, 0, std::span<const double>(&v, 1)), std::out_of_range);
}

} // namespace
