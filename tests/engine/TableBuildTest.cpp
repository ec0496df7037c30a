/*
 * Builds amortization tables from loan setups and checks what comes out: chosen rows against
 * figures worked out in advance, the running sums every row keeps with the row before it, the
 * dates and interest factors of each regular row across frequencies, the settings a setup derives,
 * the faults raised by impossible setups, row texts and records, and note handles. Each test makes
 * its own TQelTable and calls BuildFromSetup once, since a second build on the same table throws.
 * ExpectRows samples named rows only, so long tables can be spot-checked, while ExpectInvariants
 * walks every row.
 */
#include "TestSupport.h"
#include "engine/Errors.h"
#include "engine/TableClass.h"

#include <string>
#include <vector>

namespace {

/// The figures of one row: date, days, interest, amount, interest to date, principal to date and
/// balance, money in ten-thousandths.
struct RowFigures
{
    std::size_t index;
    TYmd date;
    // Days from the previous row's date; negative when the row falls before it.
    std::int32_t days;
    std::int64_t interest, amount, intToDate, princToDate, balance; ///< counts of ten-thousandths
};

// Only the listed rows are checked, each by its own index, so a test can sample a few rows of a
// long table; each differing field is reported with the caller's label and the row index.
void ExpectRows(const TQelTable& table, const std::vector<RowFigures>& rows, const char* what)
{
    for (const auto& r : rows) {
        const TInstalment& got = table.Instalments(r.index);
        // The row holds a TDate while the expectation holds year, month and day, so the date is
        // decoded and compared part by part, and a failure prints the decoded date.
        const TYmd d = DecodeDate(got.Date);
        EXPECT_TRUE(d.Year == r.date.Year && d.Month == r.date.Month && d.Day == r.date.Day)
            << what << " row " << r.index << " date " << d.Year << "-" << d.Month << "-" << d.Day;
        EXPECT_EQ(got.Days, r.days) << what << " row " << r.index;
        // TMoney built from a count of ten-thousandths: 849400 is 84.94 and 100000000 is
        // 10,000.00.
        EXPECT_EQ(got.Interest, TMoney(r.interest)) << what << " row " << r.index;
        EXPECT_EQ(got.Amount, TMoney(r.amount)) << what << " row " << r.index;
        EXPECT_EQ(got.IntToDate, TMoney(r.intToDate)) << what << " row " << r.index;
        EXPECT_EQ(got.PrincToDate, TMoney(r.princToDate)) << what << " row " << r.index;
        EXPECT_EQ(got.Balance, TMoney(r.balance)) << what << " row " << r.index;
    }
}

/// The invariants every built row keeps with its predecessor (the last row's amount may have
/// been adjusted, which keeps them too).
void ExpectInvariants(const TQelTable& table, const char* what)
{
    // Starts at row 1 because row 0, the loan start, has no predecessor.
    for (std::size_t i = 1; i < table.Count(); ++i) {
        const TInstalment& p = table.Instalments(i - 1);
        const TInstalment& r = table.Instalments(i);
        // Principal is the amount less the interest, so the three sums move together: in the
        // default loan's row 1, 84.94 of interest and 237.73 of principal take the balance from
        // 10,000.00 to 9,762.27.
        ASSERT_EQ(r.IntToDate, p.IntToDate + r.Interest) << what << " row " << i;
        ASSERT_EQ(r.PrincToDate, p.PrincToDate + r.Principal()) << what << " row " << i;
        ASSERT_EQ(r.Balance, p.Balance - r.Principal()) << what << " row " << i;
        ASSERT_GE(r.Date, p.Date) << what << " row " << i;
        // The stored day count must equal the difference of the two dates, so a row whose date
        // moved without being worked out again fails here.
        ASSERT_EQ(r.Days, static_cast<std::int32_t>(r.Date - p.Date)) << what << " row " << i;
    }
}

// Row 1: 10,000.00 x 0.01 = 100.00 of interest, balance 10,000.00 - (332.14 - 100.00) = 9,767.86.
// Row 2: 9,767.86 x 0.01 = 97.6786, which rounding takes to 97.68 and a balance of 9,533.40, while
// the unrounded table keeps 97.6786 and 9,533.3986.
TEST(BuildFromSetup, WorkedFiguresWithAndWithoutInterestRounding)
{
    // 10,000.00 at 12 %, monthly instalments of 332.14, constant factor: the factor is 0.01.
    TTableSetup s = LoanSetup(10000, 12, 332.14L, 3, TInstalFreq::Monthly, Ymd(2021, 1, 1),
                              Ymd(2021, 2, 1), Ymd(2021, 3, 1), TCompoundFreq::Monthly, true);
    // With AdjustLast off the last row keeps the set instalment amount instead of being adjusted
    // to end on the future value.
    s.AdjustLast = false;
    TQelTable rounded;
    rounded.BuildFromSetup(s);
    ExpectRows(rounded,
               {{1, {2021, 2, 1}, 31, 1000000, 3321400, 1000000, 2321400, 97678600},
                {2, {2021, 3, 1}, 28, 976800, 3321400, 1976800, 4666000, 95334000}},
               "rounded");

    // Row 1 agrees with the rounded table because 100.00 is already whole cents.
    s.IntRounding = false;
    TQelTable exact;
    exact.BuildFromSetup(s);
    ExpectRows(exact,
               {{1, {2021, 2, 1}, 31, 1000000, 3321400, 1000000, 2321400, 97678600},
                {2, {2021, 3, 1}, 28, 976786, 3321400, 1976786, 4666014, 95333986}},
               "unrounded");
}

// Each row is charged by its own day count, so interest follows the month's length; 37 rows are
// row 0 and 36 monthly instalments.
TEST(BuildFromSetup, TheDefaultLoanByDayCount)
{
    TQelTable table;
    table.BuildFromSetup(DefaultLoanSetup());
    ASSERT_EQ(table.Count(), 37u);
    const TInstalment& start = table.Instalments(0);
    EXPECT_EQ(start.Date, Ymd(2021, 1, 1));
    EXPECT_EQ(start.Balance, TMoney(100000000));
    EXPECT_EQ(start.NominalRate, 10);
    EXPECT_EQ(start.Amount, TMoney());
    EXPECT_EQ(start.Days, 0);
    // Row 1 has 31 days: factor (1 + 0.1/12)^(12*31/365) - 1; row 2 has 28.
    EXPECT_EQ(table.Instalments(1).IntFactor, PeriodicRate(10, 12, 365.0L / 31));
    EXPECT_EQ(table.Instalments(2).IntFactor, PeriodicRate(10, 12, 365.0L / 28));
    // The last row clears the balance: row 35 leaves 317.11, row 36 charges 2.69 on it and so pays
    // 317.11 + 2.69 = 319.80 instead of 322.67.
    ExpectRows(table,
               {{1, {2021, 2, 1}, 31, 849400, 3226700, 849400, 2377300, 97622700},
                {2, {2021, 3, 1}, 28, 748600, 3226700, 1598000, 4855400, 95144600},
                {3, {2021, 4, 1}, 31, 808100, 3226700, 2406100, 7274000, 92726000},
                {35, {2023, 12, 1}, 30, 52200, 3226700, 16105600, 96828900, 3171100},
                {36, {2024, 1, 1}, 31, 26900, 3198000, 16132500, 100000000, 0}},
               "default loan");
    ExpectInvariants(table, "default loan");
    // The rate history starts with one entry on the loan date at the loan's rate.
    ASSERT_EQ(table.IntRates().size(), 1u);
    EXPECT_EQ(table.IntRates()[0].Date, Ymd(2021, 1, 1));
    EXPECT_EQ(table.IntRates()[0].NominalRate, 10);
    EXPECT_TRUE(table.IsNew());
    EXPECT_EQ(table.Version(), kQelVersion);
}

TEST(BuildFromSetup, TheDefaultLoanWithAConstantFactor)
{
    TQelTable table;
    table.BuildFromSetup(DefaultLoanSetup(true));
    for (std::size_t i = 1; i < table.Count(); ++i)
        ASSERT_EQ(table.Instalments(i).IntFactor, DefaultLoanSetup(true).IntFactor) << "row " << i;
    // Row 1 pays 10,000.00 x 0.1 / 12 = 83.33 instead of 84.94 by its 31 days; row 2 has 28 days
    // yet pays 9,760.66 x 0.1 / 12 = 81.34.
    ExpectRows(table,
               {{1, {2021, 2, 1}, 31, 833300, 3226700, 833300, 2393400, 97606600},
                {2, {2021, 3, 1}, 28, 813400, 3226700, 1646700, 4806700, 95193300},
                {35, {2023, 12, 1}, 30, 53100, 3226700, 16135300, 96799200, 3200800},
                {36, {2024, 1, 1}, 31, 26700, 3227500, 16162000, 100000000, 0}},
               "constant");
    ExpectInvariants(table, "constant");

    // Without rounding row 1 keeps 83.3333 of interest and the last row pays 322.7483 instead of
    // 322.75.
    TTableSetup exact = DefaultLoanSetup(true);
    exact.IntRounding = false;
    TQelTable unrounded;
    unrounded.BuildFromSetup(exact);
    ExpectRows(unrounded,
               {{1, {2021, 2, 1}, 31, 833333, 3226700, 833333, 2393367, 97606633},
                {36, {2024, 1, 1}, 31, 26673, 3227483, 16161983, 100000000, 0}},
               "constant, unrounded");
}

// Frequencies the default loan does not cover; each case checks the row count, a few rows and the
// invariants.
TEST(BuildFromSetup, OtherFrequencies)
{
    struct Case
    {
        const char* name;
        TTableSetup setup;
        std::size_t rows;
        std::vector<RowFigures> figures;
    };
    // 1,200.00 at 0 % with 100.00 a month: twelve instalments without interest, the balance
    // falling 100.00 a row, so 13 rows.
    TTableSetup zero = LoanSetup(1200, 0, 100, 1, TInstalFreq::Monthly, Ymd(2021, 1, 1),
                                 Ymd(2021, 2, 1), Ymd(2021, 3, 1));
    // Daily instalments of 28.50 for one year: 365 instalments after row 0, the last paying its
    // 141.19 balance plus 0.04 of interest, 141.23.
    TTableSetup daily = LoanSetup(10000, 10, 28.5L, 1, TInstalFreq::Daily, Ymd(2021, 1, 1),
                                  Ymd(2021, 1, 2), Ymd(2021, 1, 3), TCompoundFreq::Daily);
    // The pair 1st and 16th gives periods of 15 and 16 days, and 13 from 16 February to 1 March,
    // each charged by its days.
    TTableSetup semi = LoanSetup(10000, 10, 440, 1, TInstalFreq::SemiMonthly, Ymd(2021, 1, 1),
                                 Ymd(2021, 1, 16), Ymd(2021, 2, 1));
    // With the constant factor row 1's 14 days from the loan date are still charged by their days
    // (38.27 on 10,000.00), while later half months get the constant factor whatever their length:
    // 38.25 for 15 days, 36.58 for the next 13.
    TTableSetup monthEnd =
        LoanSetup(10000, 10, 440, 1, TInstalFreq::SemiMonthly, Ymd(2021, 1, 1), Ymd(2021, 1, 15),
                  Ymd(2021, 1, 31), TCompoundFreq::Monthly, true);
    // MonthEnd makes the later day of the pair the month end, so February's rows fall on the 15th
    // and the 28th.
    monthEnd.MonthEnd = true;
    const Case cases[] = {
        {"zero rate",
         zero,
         13,
         {{1, {2021, 2, 1}, 31, 0, 1000000, 0, 1000000, 11000000},
          {12, {2022, 1, 1}, 31, 0, 1000000, 0, 12000000, 0}}},
        {"daily",
         daily,
         366,
         {{1, {2021, 1, 2}, 1, 27400, 285000, 27400, 257600, 99742400},
          {2, {2021, 1, 3}, 1, 27300, 285000, 54700, 515300, 99484700},
          {364, {2021, 12, 31}, 1, 500, 285000, 5151900, 98588100, 1411900},
          {365, {2022, 1, 1}, 1, 400, 1412300, 5152300, 100000000, 0}}},
        {"semi-monthly 1st/16th",
         semi,
         25,
         {{1, {2021, 1, 16}, 15, 410100, 4400000, 410100, 3989900, 96010100},
          {2, {2021, 2, 1}, 16, 420000, 4400000, 830100, 7969900, 92030100},
          {3, {2021, 2, 16}, 15, 377400, 4400000, 1207500, 11992500, 88007500},
          {4, {2021, 3, 1}, 13, 312700, 4400000, 1520200, 16079800, 83920200},
          {23, {2021, 12, 16}, 15, 34400, 4400000, 5219500, 95980500, 4019500},
          {24, {2022, 1, 1}, 16, 17600, 4037100, 5237100, 100000000, 0}}},
        {"semi-monthly 15th/month end, constant factor",
         monthEnd,
         25,
         {{1, {2021, 1, 15}, 14, 382700, 4400000, 382700, 4017300, 95982700},
          {2, {2021, 1, 31}, 16, 399100, 4400000, 781800, 8018200, 91981800},
          {3, {2021, 2, 15}, 15, 382500, 4400000, 1164300, 12035700, 87964300},
          {4, {2021, 2, 28}, 13, 365800, 4400000, 1530100, 16069900, 83930100},
          {5, {2021, 3, 15}, 15, 349000, 4400000, 1879100, 20120900, 79879100},
          {6, {2021, 3, 31}, 16, 332100, 4400000, 2211200, 24188800, 75811200},
          {24, {2021, 12, 31}, 16, 16700, 4028200, 5228200, 100000000, 0}}},
    };
    for (const auto& c : cases) {
        TQelTable table;
        table.BuildFromSetup(c.setup);
        ASSERT_EQ(table.Count(), c.rows) << c.name;
        ExpectRows(table, c.figures, c.name);
        ExpectInvariants(table, c.name);
    }
}

// Each regular row of a month-stepped schedule, worked out alone from the rows before it: the
// date one step on from its base row (the previous row, or the one before it for semi-monthly
// rows) with the month-end rule, and, without a constant factor, the factor of its own days.
TEST(BuildFromSetup, RegularRowsAreTheirOwnStepAndFactor)
{
    const TInstalFreq freqs[] = {TInstalFreq::SemiMonthly, TInstalFreq::Monthly,
                                 TInstalFreq::Quarterly, TInstalFreq::SemiAnnual,
                                 TInstalFreq::Annual};
    for (const TInstalFreq freq : freqs) {
        const bool semi = freq == TInstalFreq::SemiMonthly;
        // Semi-monthly rows step one month from the row two back, so the step is 1; other
        // frequencies step FreqStep's number of months from the row before.
        const int step = semi ? 1 : FreqStep[static_cast<int>(freq)];
        // First due dates on every day from late January to early March of a leap year, so that
        // month ends of 28 to 31 days and the 29th of February start the chains.
        for (TDate first = Ymd(2024, 1, 20); first <= Ymd(2024, 3, 5); first += 1) {
            for (const bool constant : {false, true}) {
                const TDate second = semi ? NextSemiMonthlyDate(first) : TDate();
                // The loan date lies ten days before the first due date, so row 1 is a short
                // period outside the stepping rule.
                TTableSetup s = LoanSetup(100000, 7.5L, 500, 12, freq, first - 10, first, second,
                                          TCompoundFreq::Daily, constant);
                TQelTable table;
                table.BuildFromSetup(s);
                const std::string what = std::to_string(static_cast<int>(freq)) + " from day " +
                                         std::to_string(first.DayNumber()) +
                                         (constant ? " constant" : "");
                ExpectInvariants(table, what.c_str());
                // The day a month-end chain keeps: the second day of the pair for semi-monthly
                // loans, else the table's month-end day.
                const int monthEnd = semi ? table.SemiMonthDay2() : table.MonthEndDay();
                // Rows 1 and 2 of a semi-monthly loan, and row 1 of the others, come from the
                // setup's dates, so the check starts after them.
                for (std::size_t i = semi ? 3 : 2; i < table.Count(); ++i) {
                    const TInstalment& r = table.Instalments(i);
                    const TDate base = table.Instalments(i - (semi ? 2 : 1)).Date;
                    // A base on the 28th or later counts as a month end and steps to the month-end
                    // day; earlier bases pass 1 to StepMonths.
                    const int preferred = DayOfDate(base) >= 28 ? monthEnd : 1;
                    ASSERT_EQ(r.Date, StepMonths(step, preferred, base)) << what << " row " << i;
                    // Without the constant factor the expected factor uses the table's compounding
                    // periods and the days in year over the row's own days, e.g. 365 / 31 periods
                    // for a 31-day row.
                    const long double factor =
                        constant
                            ? s.IntFactor
                            : PeriodicRate(s.NominalRate, table.CompoundPeriods(),
                                           static_cast<long double>(table.DaysInYear()) / r.Days);
                    ASSERT_EQ(r.IntFactor, factor) << what << " row " << i;
                }
            }
        }
    }
}

// ApplySetup works out the settings without building rows, which is enough to read the day pair
// and month end.
TEST(BuildFromSetup, SemiMonthlyDaysAndMonthEndDay)
{
    TTableSetup s = LoanSetup(10000, 10, 440, 1, TInstalFreq::SemiMonthly, Ymd(2021, 1, 1),
                              Ymd(2021, 1, 31), Ymd(2021, 1, 15));
    s.MonthEnd = true;
    TQelTable table;
    table.ApplySetup(s);
    // The two days are put in order and the later one becomes the month end.
    EXPECT_EQ(table.SemiMonthDay1(), 15);
    EXPECT_EQ(table.SemiMonthDay2(), 31);
    EXPECT_EQ(table.MonthEndDay(), 31);
    // The offset is the month-end day less 28: 31 - 28 = 3.
    EXPECT_EQ(table.MonthEndOffset(), 3);

    // A monthly loan takes its month-end day from its dates, then the pair becomes 1st/16th.
    TTableSetup m = LoanSetup(10000, 10, 322.67L, 3, TInstalFreq::Monthly, Ymd(2021, 1, 1),
                              Ymd(2021, 1, 30), Ymd(2021, 2, 28));
    TQelTable monthly;
    monthly.BuildFromSetup(m);
    // A first due date on 30 January sets the month-end day to 30; February's row is cut to the
    // 28th and March's restored to the 30th.
    EXPECT_EQ(monthly.MonthEndDay(), 30);
    EXPECT_EQ(monthly.SemiMonthDay1(), 1);
    EXPECT_EQ(monthly.SemiMonthDay2(), 16);
    EXPECT_EQ(monthly.Instalments(1).Date, Ymd(2021, 1, 30));
    EXPECT_EQ(monthly.Instalments(2).Date, Ymd(2021, 2, 28));
    EXPECT_EQ(monthly.Instalments(3).Date, Ymd(2021, 3, 30));
    EXPECT_EQ(monthly.DaysInYear(), 365);
    EXPECT_EQ(monthly.CompoundPeriods(), 12);
}

TEST(BuildFromSetup, AShortFirstPeriodIsChargedByItsDays)
{
    // Start 15 January, first due 1 February, constant factor on: 17 days, then the constant.
    TTableSetup s = LoanSetup(10000, 10, 322.67L, 1, TInstalFreq::Monthly, Ymd(2021, 1, 15),
                              Ymd(2021, 2, 1), Ymd(2021, 3, 1), TCompoundFreq::Monthly, true);
    TQelTable table;
    table.BuildFromSetup(s);
    EXPECT_EQ(table.Instalments(1).Days, 17);
    // Row 1 gets 365 / 17 periods a year, the factor of its own days, not the constant.
    EXPECT_EQ(table.Instalments(1).IntFactor, PeriodicRate(10, 12, 365.0L / 17));
    for (std::size_t i = 2; i < table.Count(); ++i)
        EXPECT_EQ(table.Instalments(i).IntFactor, s.IntFactor) << "row " << i;
}

TEST(BuildFromSetup, WeeklyRowsKeepSevenDaysAndTheSetupFactor)
{
    // Every weekly period has 7 days, so the setup's factor fits each row from 2 with or without
    // the constant flag; two years give 104 instalments.
    for (const bool constant : {false, true}) {
        TTableSetup s =
            LoanSetup(10000, 10, 100, 2, TInstalFreq::Weekly, Ymd(2021, 1, 1), Ymd(2021, 1, 8),
                      Ymd(2021, 1, 15), TCompoundFreq::Monthly, constant);
        TQelTable table;
        table.BuildFromSetup(s);
        ASSERT_EQ(table.Count(), 1u + 104u);
        for (std::size_t i = 2; i < table.Count(); ++i) {
            ASSERT_EQ(table.Instalments(i).Days, 7) << "row " << i;
            ASSERT_EQ(table.Instalments(i).IntFactor, s.IntFactor) << "row " << i;
        }
        ExpectInvariants(table, "weekly");
    }
}

// With compounding at the instalment frequency the builder still reads 12 compounding periods and
// charges row 2's 28 days with monthly compounding; the Recalculate tests show simple interest for
// the same row.
TEST(BuildFromSetup, InstalmentFrequencyCompoundingUsesTheInstalmentPeriods)
{
    TTableSetup s = LoanSetup(10000, 10, 322.67L, 3, TInstalFreq::Monthly, Ymd(2021, 1, 1),
                              Ymd(2021, 2, 1), Ymd(2021, 3, 1), TCompoundFreq::InstalmentFreq);
    TQelTable table;
    table.BuildFromSetup(s);
    EXPECT_EQ(table.CompoundPeriods(), 12);
    EXPECT_EQ(table.Instalments(2).IntFactor, PeriodicRate(10, 12, 365.0L / 28));
}

// A duration of 0 still makes the first instalment, which the adjustment turns into a full payoff:
// 2 rows ending on a zero balance. Semi-monthly makes both first dates, so 3 rows.
TEST(BuildFromSetup, ShortDurationsStillMakeTheFirstInstalments)
{
    TTableSetup monthly = DefaultLoanSetup();
    monthly.Duration = 0;
    TQelTable one;
    one.BuildFromSetup(monthly);
    EXPECT_EQ(one.Count(), 2u);
    EXPECT_EQ(one.Rows().back().Balance, TMoney());

    TTableSetup semi = LoanSetup(10000, 10, 440, 0, TInstalFreq::SemiMonthly, Ymd(2021, 1, 1),
                                 Ymd(2021, 1, 16), Ymd(2021, 2, 1));
    TQelTable two;
    two.BuildFromSetup(semi);
    EXPECT_EQ(two.Count(), 3u);
}

// First due 12 days before the loan date: a negative day count gets no factor and no interest.
TEST(BuildFromSetup, AFirstDueDateBeforeTheLoanDateCarriesNoInterest)
{
    TTableSetup s = LoanSetup(10000, 10, 322.67L, 1, TInstalFreq::Monthly, Ymd(2021, 1, 1),
                              Ymd(2020, 12, 20), Ymd(2021, 1, 20));
    TQelTable table;
    table.BuildFromSetup(s);
    EXPECT_EQ(table.Instalments(1).Days, -12);
    EXPECT_EQ(table.Instalments(1).IntFactor, 0);
    EXPECT_EQ(table.Instalments(1).Interest, TMoney());
}

TEST(BuildFromSetup, AdjustsTheLastInstalmentToTheFutureValue)
{
    TTableSetup s = DefaultLoanSetup();
    // The last row is adjusted so the balance ends on the 2,500.00 future value and the invariants
    // still hold.
    s.FV = MoneyFromUnits(2500);
    TQelTable table;
    table.BuildFromSetup(s);
    EXPECT_EQ(table.Rows().back().Balance, MoneyFromUnits(2500));
    ExpectInvariants(table, "future value");

    // Without the adjustment the last row pays the set instalment amount whatever the balance.
    s.AdjustLast = false;
    TQelTable plain;
    plain.BuildFromSetup(s);
    EXPECT_EQ(plain.Rows().back().Amount, s.InstalAmt);
}

TEST(BuildFromSetup, Faults)
{
    // Equal semi-monthly dates: a zero-day period divides by zero.
    TTableSetup equal = LoanSetup(10000, 10, 440, 1, TInstalFreq::SemiMonthly, Ymd(2021, 1, 1),
                                  Ymd(2021, 1, 16), Ymd(2021, 1, 16));
    ExpectError<EMathError>(
        [&] {
            TQelTable table;
            table.BuildFromSetup(equal);
        },
        kDivisionByZero);

    // A balance compounding without bound leaves the money count; the cause is named: no
    // instalment against 999 % a year on 1,000,000,000 (9,990,000,000 of interest a year).
    TTableSetup runaway = LoanSetup(1e9L, 999, 0, 200, TInstalFreq::Annual, Ymd(2021, 1, 1),
                                    Ymd(2022, 1, 1), Ymd(2023, 1, 1), TCompoundFreq::Annual);
    ExpectError<EMathError>(
        [&] {
            TQelTable table;
            table.BuildFromSetup(runaway);
        },
        "The installment 0.00 does not cover the interest of 9,990,000,000.00 per period: the "
        "balance would grow without end");

    // A second BuildFromSetup on a built table throws std::logic_error.
    TQelTable built;
    built.BuildFromSetup(DefaultLoanSetup());
    EXPECT_THROW(built.BuildFromSetup(DefaultLoanSetup()), std::logic_error);
    // 37 rows are indexed 0 to 36, so 37 is one past the end and is reported as an EQelError.
    ExpectError<EQelError>([&] { (void)built.Instalments(37); }, "Row 37 does not exist");
}

// 0.1 % on 10,000.00 with no instalment over 10,000 years of daily rows; AdjustLast is off, so the
// last row stays a zero payment.
TEST(BuildFromSetup, ATenThousandYearDailyLoanReachesBeyondTheYear9999)
{
    TTableSetup s = LoanSetup(10000, 0.1L, 0, 10000, TInstalFreq::Daily, Ymd(2026, 12, 12),
                              Ymd(2026, 12, 13), Ymd(2026, 12, 14), TCompoundFreq::Daily);
    s.AdjustLast = false;
    TQelTable table;
    table.BuildFromSetup(s);
    ASSERT_EQ(table.Count(), 3650001u);
    EXPECT_EQ(table.Rows().back().Date, Ymd(2026, 12, 12) + 3650000);
    // 3,650,000 days fall short of 10,000 calendar years by the leap days, so the last date lands
    // in 12020, not 12026, and dates must run past 9999.
    EXPECT_EQ(DecodeDate(table.Rows().back().Date).Year, 12020);
}

TEST(Instalment, TextsAndRecords)
{
    FormatSettingsGuard guard;
    TQelTable table;
    table.BuildFromSetup(DefaultLoanSetup(true));
    const TInstalment& start = table.Instalments(0);
    EXPECT_EQ(start.AmountText(), "0.00");
    EXPECT_EQ(start.InterestText(), "0.00");
    EXPECT_EQ(start.PrincipalText(), "0.00");
    EXPECT_EQ(start.TotalToDateText(), "0.00");
    EXPECT_EQ(start.DaysText(), "0");
    EXPECT_EQ(start.IntFactorText(), "0%");
    EXPECT_EQ(start.BalanceText(), "10,000.00");
    const TInstalment& row = table.Instalments(1);
    EXPECT_EQ(row.DateText(), "2021-02-01");
    EXPECT_EQ(row.NominalRateText(), "10.000%");
    // The constant factor 0.1 / 12 printed as a percentage to 15 significant digits.
    EXPECT_EQ(row.IntFactorText(), "0.833333333333333%");
    // 322.67 - 83.33 = 239.34 of principal.
    EXPECT_EQ(row.PrincipalText(), "239.34");
    EXPECT_EQ(row.TotalToDateText(), "322.67");
    EXPECT_EQ(table.IntRates()[0].NominalRateText(), "10.000%");

    // NoteId is set before FromRecord and survives it, so a record carries the figures and not the
    // note handle.
    TInstalment copy;
    copy.NoteId = 7;
    copy.FromRecord(row.ToRecord());
    EXPECT_EQ(copy.ToRecord(), row.ToRecord());
    EXPECT_EQ(copy.NoteId, 7u);
}

// A principal of -30.00 raises the balance from 1,000.00 to 1,030.00, and principal to date starts
// from the blank predecessor's zero.
TEST(Instalment, ANegativePrincipalRaisesTheBalance)
{
    TInstalment prev;
    prev.Balance = MoneyFromUnits(1000);
    const TInstalment r = TInstalment::CreateFrom(prev, Ymd(2021, 2, 1), 31, MoneyFromUnits(50),
                                                  MoneyFromUnits(20), 10, 0.05L);
    EXPECT_EQ(r.Principal(), MoneyFromUnits(-30));
    EXPECT_EQ(r.Balance, MoneyFromUnits(1030));
    EXPECT_EQ(r.PrincToDate, MoneyFromUnits(-30));
}

// Note texts are kept apart from the rows, each row holding a handle.
TEST(Notes, KeptApartAndReused)
{
    TQelTable table;
    table.BuildFromSetup(DefaultLoanSetup());
    table.SetNote(3, "paid early");
    table.SetNote(5, "late");
    EXPECT_EQ(table.GetNote(3), "paid early");
    EXPECT_EQ(table.GetNote(4), "");
    EXPECT_EQ(table.NoteCount(), 2u);
    // An empty text frees the note, so the count falls to 1; the next note takes the freed handle.
    table.SetNote(3, "");
    EXPECT_EQ(table.NoteCount(), 1u);
    table.SetNote(7, "reuses the freed handle");
    EXPECT_EQ(table.NoteCount(), 2u);
    EXPECT_EQ(table.GetNote(5), "late");
    EXPECT_EQ(table.GetNote(7), "reuses the freed handle");
    EXPECT_THROW(table.SetNote(37, "x"), EQelError);
}

} // namespace
