/*
 * Tests that TCumulList groups a range of loan table rows into months, quarters, half years and
 * years counted from a chosen first month, plus an optional final line, each with the interest and
 * principal of the rows dated in it. Helpers build a monthly loan, sum rows by index and compare
 * each produced line with an expected one. Fixed cases cover several year starts, rows on period
 * ends, mid-period ranges, months without rows, empty or bad ranges, far-apart dates and edited
 * tables. A randomized test checks the sums, line shapes, order and count against sums taken by
 * date, and that listing fewer kinds only drops lines.
 */
#include "TestSupport.h"
#include "engine/CumulativeClass.h"
#include "engine/Errors.h"
#include "engine/TableClass.h"

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using K = TControlBreak;

// StartMonth is zero-based (3 makes years run April to March), and Breaks selects, in order,
// month, quarter, half year, year and final lines, as the tests below show.
TCumulSettings Settings(int startMonth, std::array<bool, 5> breaks)
{
    TCumulSettings s;
    s.StartMonth = static_cast<std::uint8_t>(startMonth);
    s.Breaks = breaks;
    return s;
}

/// A monthly loan of `count` instalments from one month after `start`.
TQelTable MonthlyLoan(TDate start, int count)
{
    TTableSetup s = LoanSetup(10000, 10, 322.67L, count, TInstalFreq::Monthly, start,
                              StepMonths(1, 1, start), StepMonths(2, 1, start));
    // Counting the duration in instalments puts `count` rows after the start row, so row `count`
    // is the last, as the assertion on row 23 below confirms.
    s.DurationType = TDurationType::Instalments;
    TQelTable table;
    table.BuildFromSetup(s);
    return table;
}

/// Interest and principal of rows first..last.
std::pair<TMoney, TMoney> RowSums(const TQelTable& t, std::size_t first, std::size_t last)
{
    // Both bounds are inclusive, so a line covering a single row passes the same index twice.
    TMoney interest = TMoney(), principal = TMoney();
    for (std::size_t i = first; i <= last; ++i) {
        interest += t.GetInterest(i);
        principal += t.GetPrincipal(i);
    }
    return {interest, principal};
}

struct Line
{
    K kind;
    TYmd start, end;
    std::size_t firstRow, lastRow; ///< the rows summed in it
};

// The expected line is rebuilt from its kind, dates and the row sums, and compared as a whole. The
// count is asserted first so that indexing never runs past a short list.
void ExpectLines(const TQelTable& table, const TCumulList& list, const std::vector<Line>& want,
                 const char* what)
{
    ASSERT_EQ(list.Count(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const TCumulative& got = list.Items(i);
        const Line& w = want[i];
        const auto sums = RowSums(table, w.firstRow, w.lastRow);
        EXPECT_EQ(got,
                  (TCumulative{w.kind, Ymd(w.start.Year, w.start.Month, w.start.Day),
                               Ymd(w.end.Year, w.end.Month, w.end.Day), sums.first, sums.second}))
            << what << " line " << i << ": " << got.KindText() << " " << got.StartDateText()
            << " to " << got.EndDateText();
    }
}

TEST(Accumulations, YearsOfACalendarYearAndTheFinalLine)
{
    FormatSettingsGuard guard;
    // Instalments from 1 February 2021 to 1 December 2022.
    const TQelTable table = MonthlyLoan(Ymd(2021, 1, 1), 23);
    ASSERT_EQ(table.GetDate(23), Ymd(2022, 12, 1));
    // Default settings give calendar-year lines and a final line. Row 0 is 1 January 2021, rows 1
    // to 11 fall in 2021 and rows 12 to 23 in 2022. The final line runs from the start row's date
    // to the last row's date, not to a year end.
    const TCumulList list(table, 0, table.Count() - 1, TCumulSettings{});
    ExpectLines(table, list,
                {{K::Year, {2021, 1, 1}, {2021, 12, 31}, 0, 11},
                 {K::Year, {2022, 1, 1}, {2022, 12, 31}, 12, 23},
                 {K::Final, {2021, 1, 1}, {2022, 12, 1}, 0, 23}},
                "calendar years");
    // The final line must agree with the table's own totals, both as money and as text.
    EXPECT_EQ(list.Items(2).Interest, table.TotalInterest());
    EXPECT_EQ(list.Items(2).KindText(), "Final");
    EXPECT_EQ(list.Items(0).KindText(), "Year");
    EXPECT_EQ(list.Items(0).StartDateText(), "2021-01-01");
    EXPECT_EQ(list.Items(0).EndDateText(), "2021-12-31");
    EXPECT_EQ(list.Items(2).TotalText(), table.TotalPaidText());
    EXPECT_EQ(list.Items(2).InterestText(), table.TotalInterestText());
    EXPECT_EQ(list.Items(2).PrincipalText(), table.TotalPrincipalText());
}

TEST(Accumulations, FiscalYearStartingInApril)
{
    // Start 10 February 2021, instalments on the 10th from March to August.
    const TQelTable table = MonthlyLoan(Ymd(2021, 2, 10), 6);
    // With years starting in April, rows 0 (10 February) and 1 (10 March) fall in periods ending
    // 31 March 2021. Those periods close first, shorter kinds first, and reach back before the
    // loan: October 2020 for the half year, April 2020 for the year. The last year still ends in
    // March 2022, after the last row.
    const TCumulList list(table, 0, 6, Settings(3, {false, true, true, true, true}));
    ExpectLines(table, list,
                {{K::Quarter, {2021, 1, 1}, {2021, 3, 31}, 0, 1},
                 {K::HalfYear, {2020, 10, 1}, {2021, 3, 31}, 0, 1},
                 {K::Year, {2020, 4, 1}, {2021, 3, 31}, 0, 1},
                 {K::Quarter, {2021, 4, 1}, {2021, 6, 30}, 2, 4},
                 {K::Quarter, {2021, 7, 1}, {2021, 9, 30}, 5, 6},
                 {K::HalfYear, {2021, 4, 1}, {2021, 9, 30}, 2, 6},
                 {K::Year, {2021, 4, 1}, {2022, 3, 31}, 2, 6},
                 {K::Final, {2021, 2, 10}, {2021, 8, 10}, 0, 6}},
                "April");
}

TEST(Accumulations, FiscalYearStartingInDecember)
{
    // Start 15 October 2021, instalments on the 15th from November to March. The month of the
    // start row alone is listed with zeros.
    const TQelTable table = MonthlyLoan(Ymd(2021, 10, 15), 5);
    // The final kind is off here, so no final line follows the December-to-November years.
    const TCumulList list(table, 0, 5, Settings(11, {true, false, false, true, false}));
    ExpectLines(table, list,
                {{K::Month, {2021, 10, 1}, {2021, 10, 31}, 0, 0},
                 {K::Month, {2021, 11, 1}, {2021, 11, 30}, 1, 1},
                 {K::Year, {2020, 12, 1}, {2021, 11, 30}, 0, 1},
                 {K::Month, {2021, 12, 1}, {2021, 12, 31}, 2, 2},
                 {K::Month, {2022, 1, 1}, {2022, 1, 31}, 3, 3},
                 {K::Month, {2022, 2, 1}, {2022, 2, 28}, 4, 4},
                 {K::Month, {2022, 3, 1}, {2022, 3, 31}, 5, 5},
                 {K::Year, {2021, 12, 1}, {2022, 11, 30}, 2, 5}},
                "December");
}

TEST(Accumulations, FiscalYearStartingInJulyReachesBackBeforeTheLoan)
{
    const TQelTable table = MonthlyLoan(Ymd(2021, 3, 15), 12);
    // Rows 0 to 3 (15 March to 15 June 2021) fall in the year ending June 2021. Rows 4 to 12 fall
    // in the next year.
    const TCumulList list(table, 0, 12, Settings(6, {false, false, false, true, false}));
    ExpectLines(table, list,
                {{K::Year, {2020, 7, 1}, {2021, 6, 30}, 0, 3},
                 {K::Year, {2021, 7, 1}, {2022, 6, 30}, 4, 12}},
                "July");
}

TEST(Accumulations, ARowOnAPeriodEndBelongsToThatPeriod)
{
    // Month-end instalments from 28 February to 30 June 2021.
    TTableSetup s = LoanSetup(10000, 10, 322.67L, 5, TInstalFreq::Monthly, Ymd(2021, 1, 31),
                              Ymd(2021, 2, 28), Ymd(2021, 3, 31));
    s.DurationType = TDurationType::Instalments;
    s.MonthEnd = true;
    TQelTable table;
    table.BuildFromSetup(s);
    ASSERT_EQ(table.GetDate(5), Ymd(2021, 6, 30));
    // Row 2, dated 31 March, is summed in the first quarter because a period's end day is
    // inclusive.
    const TCumulList list(table, 0, 5, Settings(0, {false, true, false, false, false}));
    ExpectLines(table, list,
                {{K::Quarter, {2021, 1, 1}, {2021, 3, 31}, 0, 2},
                 {K::Quarter, {2021, 4, 1}, {2021, 6, 30}, 3, 5}},
                "month ends");
}

TEST(Accumulations, ARangeThatStartsMidPeriod)
{
    // Rows 5 to 8: 1 June to 1 September 2021.
    const TQelTable table = MonthlyLoan(Ymd(2021, 1, 1), 36);
    // The first quarter line holds only row 5, dated 1 June, because rows before the range are not
    // summed.
    const TCumulList list(table, 5, 8, Settings(0, {false, true, false, false, true}));
    ExpectLines(table, list,
                {{K::Quarter, {2021, 4, 1}, {2021, 6, 30}, 5, 5},
                 {K::Quarter, {2021, 7, 1}, {2021, 9, 30}, 6, 8},
                 {K::Final, {2021, 6, 1}, {2021, 9, 1}, 5, 8}},
                "rows 5 to 8");
}

TEST(Accumulations, SkippedMonthsAndDegenerateRanges)
{
    // A quarterly loan listed by month: one month a quarter.
    TTableSetup s = LoanSetup(10000, 10, 900, 1, TInstalFreq::Quarterly, Ymd(2021, 1, 1),
                              Ymd(2021, 4, 1), Ymd(2021, 7, 1));
    TQelTable quarterly;
    quarterly.BuildFromSetup(s);
    // Rows fall in January, April, July, October and January, so months without a row get no line.
    const TCumulList months(quarterly, 0, 4, Settings(0, {true, false, false, false, false}));
    ExpectLines(quarterly, months,
                {{K::Month, {2021, 1, 1}, {2021, 1, 31}, 0, 0},
                 {K::Month, {2021, 4, 1}, {2021, 4, 30}, 1, 1},
                 {K::Month, {2021, 7, 1}, {2021, 7, 31}, 2, 2},
                 {K::Month, {2021, 10, 1}, {2021, 10, 31}, 3, 3},
                 {K::Month, {2022, 1, 1}, {2022, 1, 31}, 4, 4}},
                "quarterly by month");

    // A first row after the last gives an empty list, even when the first row does not exist. A
    // last row past the table's end raises an error instead.
    EXPECT_EQ(TCumulList(quarterly, 3, 2, TCumulSettings{}).Count(), 0u);
    EXPECT_EQ(TCumulList(quarterly, 9, 2, TCumulSettings{}).Count(), 0u);
    ExpectError<EQelError>([&] { (void)TCumulList(quarterly, 2, 5, TCumulSettings{}); },
                           "Row 5 does not exist");
    // With no kind listed the list is empty, and Items rejects any index.
    const TCumulList none(quarterly, 0, 4, Settings(0, {false, false, false, false, false}));
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_THROW((void)none.Items(0), std::out_of_range);
}

TEST(Accumulations, RowsCenturiesApartCloseThePeriodsBetweenAtOnce)
{
    // A table file may date a row in any year up to 999999. The periods between two such rows
    // hold nothing and are passed in one step; the lines are those of the two groups of rows.
    TQelTable table = MonthlyLoan(Ymd(2021, 1, 1), 3);
    (void)table.SetDate(3, Ymd(500000, 6, 15));
    const TCumulList list(table, 0, 3, Settings(0, {false, true, true, true, false}));
    ExpectLines(table, list,
                {{K::Quarter, {2021, 1, 1}, {2021, 3, 31}, 0, 2},
                 {K::HalfYear, {2021, 1, 1}, {2021, 6, 30}, 0, 2},
                 {K::Year, {2021, 1, 1}, {2021, 12, 31}, 0, 2},
                 {K::Quarter, {500000, 4, 1}, {500000, 6, 30}, 3, 3},
                 {K::HalfYear, {500000, 1, 1}, {500000, 6, 30}, 3, 3},
                 {K::Year, {500000, 1, 1}, {500000, 12, 31}, 3, 3}},
                "rows 500,000 years apart");
}

TEST(Accumulations, TheFinalPrincipalIsWhatTheLoanLostAfterEdits)
{
    TQelTable table = MonthlyLoan(Ymd(2021, 1, 1), 36);
    // The amount of row 5 and the rate are changed, then the table is recalculated from row 5. The
    // final principal must still equal the loss from PV to the final balance.
    table.SetAmount(5, MoneyFromUnits(2000));
    table.MarkStale(5);
    (void)table.ApplyRateChange(Ymd(2022, 3, 20), 14);
    table.Recalculate(5);
    const TCumulList list(table, 0, table.Count() - 1, TCumulSettings{});
    EXPECT_EQ(list.List().back().Principal, table.PV() - table.FinalBalance());
    EXPECT_EQ(list.List().back().Interest, table.TotalInterest());
}

/// Every calendar period holding a row of the range gets one line with those rows' sums, in
/// the order of their end dates (shorter kinds first); unlisted kinds only drop their lines.
TEST(Accumulations, AgreeWithSumsByDateOnRandomTables)
{
    std::mt19937 rng(424242);
    std::uniform_int_distribution<int> gap(0, 120), amount(0, 80000), month(0, 11);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Forty instalments are appended at random gaps of 0 to 120 days. Some rows therefore
        // share a date and some months hold none.
        TQelTable table = MonthlyLoan(Ymd(2021, 1, 1), 0);
        TDate date = table.GetDate(1);
        for (int i = 0; i < 40; ++i) {
            date += gap(rng);
            table.InsertInstalment(table.Count(), date, TMoney(amount(rng) * 100), 10);
        }
        table.Recalculate(1);
        // The range starts at one of the first 21 rows and ends anywhere from there to the last
        // row.
        const std::size_t first = std::uniform_int_distribution<std::size_t>(0, 20)(rng);
        const std::size_t last =
            std::uniform_int_distribution<std::size_t>(first, table.Count() - 1)(rng);
        const int start = month(rng);
        const TCumulList all(table, first, last, Settings(start, {true, true, true, true, true}));

        // Lines in close order, each with the sums of the rows dated in it.
        std::size_t calendarLines = 0;
        for (std::size_t i = 0; i < all.Count(); ++i) {
            const TCumulative& line = all.Items(i);
            TMoney interest = TMoney(), principal = TMoney();
            for (std::size_t r = first; r <= last; ++r)
                if (table.GetDate(r) >= line.StartDate && table.GetDate(r) <= line.EndDate) {
                    interest += table.GetInterest(r);
                    principal += table.GetPrincipal(r);
                }
            ASSERT_EQ(line.Interest, interest) << "line " << i;
            ASSERT_EQ(line.Principal, principal) << "line " << i;
            if (line.Kind == K::Final)
                continue;
            ++calendarLines;
            const TYmd end = DecodeDate(line.EndDate);
            // Kind numbers 1 to 4 map to period lengths of 1, 3, 6 and 12 months.
            const int months = std::array<int, 4>{1, 3, 6, 12}[static_cast<int>(line.Kind) - 1];
            ASSERT_EQ(end.Day, DaysInMonth(end.Year, end.Month)) << "line " << i;
            // A period must end in a month aligned with the start month. For example, with start 3
            // a quarter ending in June gives (6 - 3 + 24) % 3 = 0. The added 24 keeps the left
            // operand non-negative.
            ASSERT_EQ((end.Month - start + 24) % months, 0) << "line " << i;
            // A period starts exactly `months` months before the day after its end.
            ASSERT_EQ(line.StartDate, StepMonths(-months, 1, line.EndDate + 1)) << "line " << i;
            if (i > 0 && all.Items(i - 1).Kind != K::Final) {
                const TCumulative& prev = all.Items(i - 1);
                // Consecutive calendar lines are ordered by end date, and lines with the same end
                // date by kind.
                ASSERT_TRUE(prev.EndDate < line.EndDate ||
                            (prev.EndDate == line.EndDate && prev.Kind < line.Kind))
                    << "line " << i;
            }
        }
        // One line per period that holds a row: count the distinct periods of each kind.
        std::size_t periods = 0;
        for (int months : {1, 3, 6, 12}) {
            // The initial end lies before any row date, so the first row always opens a period.
            // This relies on row dates not decreasing.
            TDate end = TDate(-1e18);
            for (std::size_t r = first; r <= last; ++r)
                if (table.GetDate(r) > end) {
                    ++periods;
                    const TYmd d = DecodeDate(table.GetDate(r));
                    int m = d.Month;
                    // m advances to the month in which the row's period ends. For example, with
                    // start 3 and quarters, a May row moves m from 5 to 6. Rows up to that
                    // period's end then count once.
                    while ((m - start + 24) % months != 0)
                        ++m;
                    end = StepMonths(m - d.Month, 31, Ymd(d.Year, d.Month, 1));
                }
        }
        // Each period holding at least one row gets exactly one line of that kind.
        ASSERT_EQ(calendarLines, periods);

        // Fewer listed kinds: the same lines with the others left out.
        std::array<bool, 5> breaks{};
        for (bool& b : breaks)
            b = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
        const TCumulList some(table, first, last, Settings(start, breaks));
        std::vector<TCumulative> filtered;
        for (const TCumulative& line : all.List())
            if (breaks[static_cast<int>(line.Kind) - 1])
                filtered.push_back(line);
        ASSERT_EQ(some.List(), filtered);
    }
}

} // namespace
