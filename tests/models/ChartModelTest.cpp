#include "models/ChartModel.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 1,000.00 at 1 % a month, three instalments of 340.02, interest rounded to cents
// (SmallLoanSetup), worked by hand:
//   row 0  2021-01-01                                  balance 1,000.00
//   row 1  2021-02-01  interest 10.00   principal 330.02   balance 669.98
//   row 2  2021-03-01  interest 6.70 (6.6998)  principal 333.32   balance 336.66
//   row 3  2021-04-01  interest 3.37 (3.3666), the amount made 340.03 so that the balance
//          ends at 0; interest to date 20.07.
TQelTable SmallTable()
{
    TQelTable table;
    table.BuildFromSetup(SmallLoanSetup());
    return table;
}

struct TPointCase
{
    TChartKind Kind;
    std::size_t Row;
    std::vector<double> Values;
};

// With more columns than days every row gets a column of its own, and the column holds exactly
// that row's values.
TEST(ChartModelTest, PointsAreTheRows)
{
    FormatSettingsGuard fmt;
    const TQelTable table = SmallTable();
    ASSERT_EQ(table.Count(), 4u);
    TChartModel model(table);
    const TPointCase cases[] = {
        {TChartKind::Balance, 0, {1000}},
        {TChartKind::Balance, 1, {669.98}},
        {TChartKind::Balance, 2, {336.66}},
        {TChartKind::Balance, 3, {0}},
        {TChartKind::Cumulative, 0, {0, 0}},
        {TChartKind::Cumulative, 1, {10, 330.02}},
        {TChartKind::Cumulative, 2, {16.70, 663.34}},
        {TChartKind::Cumulative, 3, {20.07, 1000}},
        {TChartKind::Instalments, 1, {10, 340.02}},
        {TChartKind::Instalments, 2, {6.70, 340.02}},
        {TChartKind::Instalments, 3, {3.37, 340.03}},
        {TChartKind::Rate, 0, {12}},
        {TChartKind::Rate, 3, {12}},
    };
    for (const TPointCase& c : cases) {
        SCOPED_TRACE(testing::Message() << ChartKindText(c.Kind) << ", row " << c.Row);
        const std::size_t columns = 900; // 90 days: 10 columns a day
        const TDecimation& d = model.Decimated(c.Kind, columns);
        const std::size_t column = model.ColumnOfDate(c.Kind, table.GetDate(c.Row), columns);
        ASSERT_FALSE(d.Empty(column));
        EXPECT_EQ(d.FirstRow(column), c.Row - TChartModel::FirstRow(c.Kind));
        EXPECT_EQ(d.LastRow(column), d.FirstRow(column));
        ASSERT_EQ(d.SeriesCount(), c.Values.size());
        for (std::size_t s = 0; s < c.Values.size(); ++s) {
            EXPECT_DOUBLE_EQ(d.Values(column, s).Min, c.Values[s]) << "series " << s;
            EXPECT_DOUBLE_EQ(d.Values(column, s).Max, c.Values[s]) << "series " << s;
        }
    }
    // The instalments chart starts at row 1: its first column is row 1's.
    const TDecimation& bars = model.Decimated(TChartKind::Instalments, 900);
    EXPECT_FALSE(bars.Empty(0));
    EXPECT_DOUBLE_EQ(bars.Values(0, 0).First, 10);
}

// One column holds the whole table: the extremes of every row and its two ends.
TEST(ChartModelTest, OneColumnSpansTheRows)
{
    const TQelTable table = SmallTable();
    TChartModel model(table);
    const TDecimation& d = model.Decimated(TChartKind::Balance, 1);
    EXPECT_EQ(d.FirstRow(0), 0u);
    EXPECT_EQ(d.LastRow(0), 3u);
    EXPECT_EQ(d.Values(0, 0), (TColumnValues{0, 1000, 1000, 0}));
}

// Repainting or hovering at a size already drawn reads no row; a new width or a changed table
// does.
TEST(ChartModelTest, KeepsReducedColumns)
{
    const TQelTable table = SmallTable();
    TChartModel model(table);
    (void)model.Decimated(TChartKind::Balance, 300);
    (void)model.Decimated(TChartKind::Balance, 300);
    EXPECT_EQ(model.PassCount(), 1u);
    (void)model.Decimated(TChartKind::Balance, 301);
    (void)model.Decimated(TChartKind::Rate, 300);
    EXPECT_EQ(model.PassCount(), 3u);
    // The oldest goes first once more than kCacheSize are kept; the latest stay.
    for (std::size_t w = 1; w <= TChartModel::kCacheSize; ++w)
        (void)model.Decimated(TChartKind::Cumulative, w);
    EXPECT_EQ(model.PassCount(), 3 + TChartModel::kCacheSize);
    (void)model.Decimated(TChartKind::Cumulative, TChartModel::kCacheSize);
    EXPECT_EQ(model.PassCount(), 3 + TChartModel::kCacheSize);
    (void)model.Decimated(TChartKind::Balance, 300);
    EXPECT_EQ(model.PassCount(), 4 + TChartModel::kCacheSize);
    model.Reset();
    (void)model.Decimated(TChartKind::Cumulative, TChartModel::kCacheSize);
    EXPECT_EQ(model.PassCount(), 5 + TChartModel::kCacheSize);
}

// A chart of many rows reads them once, into fine columns, and draws every narrower width from
// those: each row stays within a column of where its date puts it.
TEST(ChartModelTest, LongChartsReadTheRowsOnce)
{
    // 1,000.00 at 0.001 %, 0.005 a day for 300 years: 109,575 rows.
    TTableSetup setup = LoanSetup(1000, 0.001L, 0.005L, 300, TInstalFreq::Daily, Ymd(2021, 1, 1),
                                  Ymd(2021, 1, 2), Ymd(2021, 1, 3), TCompoundFreq::Daily);
    setup.DurationType = TDurationType::Years;
    TQelTable table;
    table.BuildFromSetup(setup);
    ASSERT_GT(table.Count(), TChartModel::kDirectRows);
    TChartModel model(table);
    for (std::size_t width : {900, 901, 640, 2000, 1})
        for (TChartKind kind : {TChartKind::Balance, TChartKind::Cumulative}) {
            SCOPED_TRACE(testing::Message() << ChartKindText(kind) << " at " << width);
            const TDecimation& d = model.Decimated(kind, width);
            ASSERT_EQ(d.ColumnCount(), width);
            std::size_t rows = 0;
            for (std::size_t c = 0; c < width; ++c) {
                if (d.Empty(c))
                    continue;
                rows += d.LastRow(c) - d.FirstRow(c) + 1;
                for (std::size_t row : {d.FirstRow(c), d.LastRow(c)}) {
                    const std::size_t exact = model.ColumnOfDate(kind, table.GetDate(row), width);
                    EXPECT_LE(exact, c + 1) << "row " << row;
                    EXPECT_GE(exact + 1, c) << "row " << row;
                }
            }
            EXPECT_EQ(rows, table.Count());
        }
    EXPECT_EQ(model.PassCount(), 2u); // the fine columns of each kind
}

// The readout follows the row whose date is nearest; a tie goes to the earlier row.
TEST(ChartModelTest, NearestRow)
{
    const TQelTable table = SmallTable();
    const TChartModel model(table);
    const struct
    {
        TChartKind Kind;
        TDate Date;
        std::size_t Row;
    } cases[] = {
        {TChartKind::Balance, Ymd(2020, 6, 1), 0},     // before the start
        {TChartKind::Balance, Ymd(2021, 1, 16), 0},    // 15 days after row 0, 16 before row 1
        {TChartKind::Balance, Ymd(2021, 1, 17), 1},    // 16 after, 15 before
        {TChartKind::Balance, Ymd(2021, 2, 1), 1},     // on a row
        {TChartKind::Balance, Ymd(2021, 2, 15), 1},    // 14 days either side: the earlier
        {TChartKind::Balance, Ymd(2030, 1, 1), 3},     // after the end
        {TChartKind::Instalments, Ymd(2021, 1, 2), 1}, // row 0 is not on the bar chart
        {TChartKind::Rate, Ymd(2021, 3, 20), 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.NearestRow(c.Kind, c.Date), c.Row)
            << ChartKindText(c.Kind) << " at " << IsoDateText(c.Date);
}

// The text a screen reader gives for each chart, with the program's money and date texts.
TEST(ChartModelTest, Summaries)
{
    FormatSettingsGuard fmt;
    TQelTable table = SmallTable();
    TChartModel model(table);
    EXPECT_EQ(model.Summary(TChartKind::Balance),
              "Balance from 1,000.00 on 2021-01-01 to 0.00 on 2021-04-01");
    EXPECT_EQ(model.Summary(TChartKind::Cumulative),
              "Interest to date from 0.00 to 20.07 and principal to date from 0.00 to 1,000.00, "
              "2021-01-01 to 2021-04-01");
    EXPECT_EQ(model.Summary(TChartKind::Instalments),
              "3 installments from 2021-02-01 to 2021-04-01: the first 10.00 interest and 330.02 "
              "principal, the last 3.37 interest and 336.66 principal");
    EXPECT_EQ(model.Summary(TChartKind::Rate),
              "Nominal rate 12.000% from 2021-01-01 to 2021-04-01");
    EXPECT_EQ(model.ReadoutText(2), "Row 2, 2021-03-01: balance 336.66, interest to date 16.70");

    // A rate change from the third instalment on.
    table.SetNominalRate(3, 9);
    table.Recalculate(1);
    model.Reset();
    EXPECT_EQ(model.Summary(TChartKind::Rate),
              "Nominal rate from 12.000% on 2021-01-01 to 9.000% on 2021-04-01, 1 change");

    // The user's own separators and date order reach the texts.
    FormatSettingsGuard german({",", ".", "dd.MM.yyyy"});
    EXPECT_EQ(model.Summary(TChartKind::Balance),
              "Balance from 1.000,00 on 01.01.2021 to 0,00 on 01.04.2021");
}

// A table of only its start row: a one-point chart, and no bars at all.
TEST(ChartModelTest, StartRowOnly)
{
    FormatSettingsGuard fmt;
    const TQelTable table = StartRowOnlyTable(Ymd(2026, 1, 1));
    TChartModel model(table);
    EXPECT_EQ(model.RowCount(TChartKind::Instalments), 0u);
    EXPECT_EQ(model.Summary(TChartKind::Instalments), "No installments");
    EXPECT_EQ(model.Summary(TChartKind::Balance),
              "Balance from 500.00 on 2026-01-01 to 500.00 on 2026-01-01");
    const TDecimation& d = model.Decimated(TChartKind::Balance, 200);
    EXPECT_FALSE(d.Empty(0));
    EXPECT_EQ(model.NearestRow(TChartKind::Balance, Ymd(2027, 1, 1)), 0u);
    const TDecimation& none = model.Decimated(TChartKind::Instalments, 200);
    for (std::size_t c = 0; c < none.ColumnCount(); ++c)
        EXPECT_TRUE(none.Empty(c));
}

} // namespace
