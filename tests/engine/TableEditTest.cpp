/*
 * Edits and recalculates amortization tables, checking each result against tables built from
 * setups, worked figures or a one-at-a-time model. TableOfRecords and StaleCopy put rows into a
 * table as an old file would, with day counts stale and nothing derived, so Recalculate can be
 * compared with BuildFromSetup record for record. Editing calls change rows, dates, notes and
 * rates and mark the rows after them stale; the tests then call Recalculate from the first changed
 * row before checking figures. Snapshot captures rows, notes, rates and the stale flags, so a
 * refused edit can be shown to leave the table as it was.
 */
#include "TestSupport.h"
#include "engine/Errors.h"
#include "engine/TableClass.h"

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// A row as an old file gives it: date, amount and rate, day count stale, nothing derived.
TInstalmentRec StaleRow(TDate date, TMoney amount, long double rate)
{
    TInstalmentRec rec;
    rec.Date = date;
    // -1 is the day count edits leave on rows whose predecessor changed, as the insert, move and
    // delete tests check; Recalculate replaces it with the date difference.
    rec.Days = -1;
    rec.Amount = amount;
    rec.NominalRate = rate;
    return rec;
}

/// A table with the settings of `setup`, row 0 from it and the given rows appended as they are,
/// and one rate entry for row 0.
TQelTable TableOfRecords(const TTableSetup& setup, const std::vector<TInstalmentRec>& rows)
{
    TQelTable built;
    // A scratch table applies the setup so the derived settings (days in year, compounding
    // periods, month-end day, the semi-monthly pair) come out as the builder makes them; only
    // those settings are copied.
    built.ApplySetup(setup);
    TQelTable table;
    table.SetSettings(built.Settings());
    // Row 0 carries just the loan date, the present value as its balance and the loan's rate;
    // every other figure stays at its default.
    TInstalmentRec start;
    start.Date = setup.StartDate;
    start.Balance = setup.PV;
    start.NominalRate = setup.NominalRate;
    table.AppendRecord(start);
    for (const auto& r : rows)
        table.AppendRecord(r);
    // One entry on the loan date at the loan's rate, the rate history BuildFromSetup leaves for a
    // single-rate loan.
    table.AppendIntRate(TInterestRate{setup.StartDate, setup.NominalRate});
    return table;
}

/// The table an old file of `built` would give: every instalment stale, only date, amount and
/// the loan's rate kept.
TQelTable StaleCopy(const TQelTable& built, const TTableSetup& setup)
{
    std::vector<TInstalmentRec> rows;
    for (std::size_t i = 1; i < built.Count(); ++i) {
        const TInstalment& r = built.Instalments(i);
        // Each row keeps only its date and amount and takes the setup's rate; the amounts include
        // the builder's adjusted last amount, so recalculating should give the built table back.
        rows.push_back(StaleRow(r.Date, r.Amount, setup.NominalRate));
    }
    return TableOfRecords(setup, rows);
}

void ExpectSameRows(const TQelTable& got, const TQelTable& want, const char* what)
{
    // Counts first so the loop can index both tables; a record comparison covers every stored
    // figure at once.
    ASSERT_EQ(got.Count(), want.Count()) << what;
    for (std::size_t i = 0; i < got.Count(); ++i)
        ASSERT_EQ(got.Instalments(i).ToRecord(), want.Instalments(i).ToRecord())
            << what << " row " << i;
}

/// Every row after the first agrees with its predecessor.
void ExpectConsistent(const TQelTable& table, const char* what)
{
    for (std::size_t i = 1; i < table.Count(); ++i) {
        const TInstalment& p = table.Instalments(i - 1);
        const TInstalment& r = table.Instalments(i);
        // Unlike the build tests' invariants this also recomputes the interest through
        // PeriodInterest, the table's own rounding of factor times previous balance, and leaves
        // date order unchecked because a row may be dated before its predecessor.
        ASSERT_EQ(r.Interest, table.PeriodInterest(r.IntFactor, p.Balance)) << what << " row " << i;
        ASSERT_EQ(r.IntToDate, p.IntToDate + r.Interest) << what << " row " << i;
        ASSERT_EQ(r.PrincToDate, p.PrincToDate + r.Principal()) << what << " row " << i;
        ASSERT_EQ(r.Balance, p.Balance - r.Principal()) << what << " row " << i;
        ASSERT_EQ(r.Days, static_cast<std::int32_t>(r.Date - p.Date)) << what << " row " << i;
    }
}

// -- Recalculate ---------------------------------------------------------------------------------

TEST(Recalculate, LeavesABuiltTableAsItIs)
{
    // Recalculation is exact on built tables: from row 1 or from the last row it reproduces every
    // record and the rate history, for day-count, constant, daily and semi-monthly loans.
    const TTableSetup setups[] = {
        DefaultLoanSetup(),
        DefaultLoanSetup(true),
        LoanSetup(10000, 10, 28.5L, 1, TInstalFreq::Daily, Ymd(2021, 1, 1), Ymd(2021, 1, 2),
                  Ymd(2021, 1, 3), TCompoundFreq::Daily),
        LoanSetup(10000, 10, 440, 1, TInstalFreq::SemiMonthly, Ymd(2021, 1, 1), Ymd(2021, 1, 16),
                  Ymd(2021, 2, 1), TCompoundFreq::Monthly, true),
    };
    for (const auto& setup : setups) {
        TQelTable built;
        built.BuildFromSetup(setup);
        TQelTable table;
        table.BuildFromSetup(setup);
        table.Recalculate(1);
        ExpectSameRows(table, built, "recalculated from 1");
        EXPECT_EQ(RateRecords(table), RateRecords(built));
        // From the last row only that row is worked out again, and it too must match.
        table.Recalculate(table.Count() - 1);
        ExpectSameRows(table, built, "recalculated from the last row");
    }
}

// Stale copies keep only dates, amounts and the loan rate; from row 1 Recalculate must rebuild
// days, factors, interest, running sums and the rate history exactly as BuildFromSetup did, and
// clear the stale flags.
TEST(Recalculate, StaleRowsGetTheFiguresOfTheBuilder)
{
    TTableSetup monthEnd =
        LoanSetup(10000, 10, 440, 1, TInstalFreq::SemiMonthly, Ymd(2021, 1, 1), Ymd(2021, 1, 15),
                  Ymd(2021, 1, 31), TCompoundFreq::Monthly, true);
    monthEnd.MonthEnd = true;
    const TTableSetup setups[] = {
        DefaultLoanSetup(),
        DefaultLoanSetup(true),
        LoanSetup(10000, 10, 28.5L, 1, TInstalFreq::Daily, Ymd(2021, 1, 1), Ymd(2021, 1, 2),
                  Ymd(2021, 1, 3), TCompoundFreq::Daily),
        LoanSetup(10000, 10, 440, 1, TInstalFreq::SemiMonthly, Ymd(2021, 1, 1), Ymd(2021, 1, 16),
                  Ymd(2021, 2, 1), TCompoundFreq::Monthly, true),
        monthEnd,
    };
    for (const auto& setup : setups) {
        TQelTable built;
        built.BuildFromSetup(setup);
        TQelTable table = StaleCopy(built, setup);
        table.Recalculate(1);
        ExpectSameRows(table, built, "stale copy");
        EXPECT_EQ(RateRecords(table), RateRecords(built));
        EXPECT_FALSE(table.NeedsRecalc());
    }
}

// The builder compounds monthly here, while Recalculate sets the compounding count equal to the
// row's own periods a year, so a 28-day row gets simple interest: 0.1 x 28 / 365 = 0.0076712.
TEST(Recalculate, InstalmentFrequencyCompoundingChargesSimpleInterestForThePeriod)
{
    const TTableSetup setup =
        LoanSetup(10000, 10, 322.67L, 3, TInstalFreq::Monthly, Ymd(2021, 1, 1), Ymd(2021, 2, 1),
                  Ymd(2021, 3, 1), TCompoundFreq::InstalmentFreq);
    TQelTable built;
    built.BuildFromSetup(setup);
    TQelTable table = StaleCopy(built, setup);
    table.Recalculate(1);
    // m = n: (1 + 0.1 / n)^1 - 1 with n = 365 / 28, not the builder's monthly compounding.
    EXPECT_EQ(table.Instalments(2).IntFactor, PeriodicRate(10, 365.0L / 28, 365.0L / 28));
    EXPECT_NE(table.Instalments(2).IntFactor, built.Instalments(2).IntFactor);
    EXPECT_NEAR(static_cast<double>(table.Instalments(2).IntFactor), 0.1 * 28 / 365, 1e-15);
    ExpectConsistent(table, "instalment frequency");
}

TEST(Recalculate, FromTheLastRowTouchesOnlyTheLastRow)
{
    const TTableSetup setup = DefaultLoanSetup();
    // Rows 1 and 2 carry figures no recalculation would give; row 3 is stale.
    TInstalmentRec odd = StaleRow(Ymd(2021, 2, 1), MoneyFromUnits(100), 10);
    // Figures no recalculation would give: 5 days, a 0.50 factor, 0.0007 of interest, 0.0070 to
    // date and a 5,000.00 balance that does not follow from 100.00 paid.
    odd.Days = 5;
    odd.Interest = TMoney(7);
    odd.IntToDate = TMoney(70);
    odd.Balance = MoneyFromUnits(5000);
    odd.IntFactor = 0.5L;
    TInstalmentRec odd2 = odd;
    odd2.Date = Ymd(2021, 3, 1);
    TQelTable table =
        TableOfRecords(setup, {odd, odd2, StaleRow(Ymd(2021, 4, 1), MoneyFromUnits(100), 10)});
    // From row 3 the earlier rows are taken as they stand, however inconsistent: rows 1 and 2 stay
    // untouched and row 3 builds on row 2's stored balance and interest to date.
    table.Recalculate(3);
    EXPECT_EQ(table.Instalments(1).ToRecord(), odd);
    EXPECT_EQ(table.Instalments(2).ToRecord(), odd2);
    const TInstalment& last = table.Instalments(3);
    // 31 days from 1 March to 1 April, charged by day count at row 3's 10 %.
    EXPECT_EQ(last.Days, 31);
    EXPECT_EQ(last.IntFactor, PeriodicRate(10, 12, 365.0L / 31));
    EXPECT_EQ(last.Interest, table.PeriodInterest(last.IntFactor, MoneyFromUnits(5000)));
    EXPECT_EQ(last.Balance, MoneyFromUnits(5000) - (MoneyFromUnits(100) - last.Interest));
    EXPECT_EQ(last.IntToDate, TMoney(70) + last.Interest);
}

// Row 2 shares row 1's date: a zero-day period has no interest, its 12 % is replaced by the
// previous row's 10 %, and the history gains no entry.
TEST(Recalculate, AZeroDayRowTakesThePreviousRateAndNoInterest)
{
    const TTableSetup setup = DefaultLoanSetup();
    TQelTable table =
        TableOfRecords(setup, {StaleRow(Ymd(2021, 2, 1), MoneyFromUnits(322.67L), 10),
                               StaleRow(Ymd(2021, 2, 1), MoneyFromUnits(100), 12),
                               StaleRow(Ymd(2021, 3, 1), MoneyFromUnits(322.67L), 10)});
    table.Recalculate(1);
    const TInstalment& zero = table.Instalments(2);
    EXPECT_EQ(zero.Days, 0);
    EXPECT_EQ(zero.NominalRate, 10);
    EXPECT_EQ(zero.IntFactor, 0);
    EXPECT_EQ(zero.Interest, TMoney());
    EXPECT_EQ(zero.Balance, table.Instalments(1).Balance - MoneyFromUnits(100));
    EXPECT_EQ(table.Instalments(3).Days, 28);
    EXPECT_EQ(table.IntRates().size(), 1u);
    ExpectConsistent(table, "zero-day row");
}

// Row 1 falls 12 days before the loan date: no factor and no interest, yet it keeps its own 12 %,
// and the balance drops by the whole 100.00 to 9,900.00.
TEST(Recalculate, ARowDatedBeforeItsPredecessorEarnsNoInterest)
{
    const TTableSetup setup = DefaultLoanSetup();
    TQelTable table = TableOfRecords(setup, {StaleRow(Ymd(2020, 12, 20), MoneyFromUnits(100), 12),
                                             StaleRow(Ymd(2021, 1, 20), MoneyFromUnits(100), 12)});
    table.Recalculate(1);
    const TInstalment& early = table.Instalments(1);
    EXPECT_EQ(early.Days, -12);
    EXPECT_EQ(early.IntFactor, 0);
    EXPECT_EQ(early.Interest, TMoney());
    EXPECT_EQ(early.NominalRate, 12);
    EXPECT_EQ(early.Balance, MoneyFromUnits(9900));
    // Row 2 runs 31 days from 20 December to 20 January at row 1's 12 %.
    EXPECT_EQ(table.Instalments(2).Days, 31);
    EXPECT_EQ(table.Instalments(2).IntFactor, PeriodicRate(12, 12, 365.0L / 31));
}

TEST(Recalculate, RebuildsTheRateHistory)
{
    // Rows 1 to 5, dated 1 February to 1 June, carry 10, 10, 12, 12 and 9 %.
    const TTableSetup setup = DefaultLoanSetup();
    std::vector<TInstalmentRec> rows;
    const long double rates[] = {10, 10, 12, 12, 9};
    for (int i = 0; i < 5; ++i)
        rows.push_back(StaleRow(Ymd(2021, 2 + i, 1), MoneyFromUnits(322.67L), rates[i]));
    TQelTable table = TableOfRecords(setup, rows);
    table.Recalculate(1);
    using R = std::vector<TIntRateRec>;
    // An entry is dated on the predecessor of the first row at a new rate: row 3 (1 April) starts
    // 12 %, so its entry is dated 1 March; row 5 starts 9 %, dated 1 May. Row 1's 10 % equals the
    // loan rate and adds nothing.
    EXPECT_EQ(RateRecords(table),
              (R{{Ymd(2021, 1, 1), 10}, {Ymd(2021, 3, 1), 12}, {Ymd(2021, 5, 1), 9}}));
    // Row 3 runs 31 days from 1 March to 1 April at its own 12 %.
    EXPECT_EQ(table.Instalments(3).IntFactor, PeriodicRate(12, 12, 365.0L / 31));

    // From row 4 (predecessor dated 1 April): the entry of 1 May goes and comes back.
    table.Recalculate(4);
    EXPECT_EQ(RateRecords(table),
              (R{{Ymd(2021, 1, 1), 10}, {Ymd(2021, 3, 1), 12}, {Ymd(2021, 5, 1), 9}}));
    // From Count: only trims the entries dated on or after the last row.
    TQelTable trimmed = table;
    trimmed.Recalculate(trimmed.Count());
    EXPECT_EQ(RateRecords(trimmed), RateRecords(table));
    // Entries on 1 June, the last row's date, and 1 July go on a recalculation from Count, and the
    // rows stay as they were.
    TQelTable cut = table;
    cut.AppendIntRate(TInterestRate{Ymd(2021, 6, 1), 5});
    cut.AppendIntRate(TInterestRate{Ymd(2021, 7, 1), 6});
    cut.Recalculate(cut.Count());
    EXPECT_EQ(RateRecords(cut), RateRecords(table));
    ExpectSameRows(cut, table, "trimmed only");

    // A change on row 1 replaces the rate of the entry dated on row 0's date.
    TQelTable first =
        TableOfRecords(setup, {StaleRow(Ymd(2021, 2, 1), MoneyFromUnits(322.67L), 11)});
    first.Recalculate(1);
    // Row 1's entry would fall on row 0's date, where the loan's entry already is, so that one
    // entry takes 11 % instead of a second being added.
    EXPECT_EQ(RateRecords(first), (R{{Ymd(2021, 1, 1), 11}}));
}

// Recalculate takes 1 to Count inclusive; 0 and Count + 1 throw std::logic_error and leave the
// records untouched.
TEST(Recalculate, OutsideOneToCountIsAProgrammingError)
{
    TQelTable table;
    table.BuildFromSetup(DefaultLoanSetup());
    const auto before = Records(table);
    EXPECT_THROW(table.Recalculate(0), std::logic_error);
    EXPECT_THROW(table.Recalculate(38), std::logic_error);
    // Count (37) is allowed and only trims the rate history.
    EXPECT_NO_THROW(table.Recalculate(37));
    EXPECT_EQ(Records(table), before);
}

// -- Row access and settings --------------------------------------------------------------------

/// The notes of every row, in row order.
std::vector<std::string> Notes(const TQelTable& table)
{
    // One entry per row, empty for rows without a note, so tables can be compared note by note.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < table.Count(); ++i)
        out.push_back(table.GetNote(i));
    return out;
}

/// Everything an edit could change: rows, notes, rates and the stale flags.
struct Snapshot
{
    std::vector<TInstalmentRec> rows;
    std::vector<std::string> notes;
    std::vector<TIntRateRec> rates;
    // Raised by the setters: the first by changes that alter interest factors, the second by
    // changes that alter only the balances, as the settings tests check.
    bool factorsStale, balancesStale;
    std::size_t noteCount;

    explicit Snapshot(const TQelTable& t)
        : rows(Records(t)), notes(Notes(t)), rates(RateRecords(t)), factorsStale(t.FactorsStale()),
          balancesStale(t.BalancesStale()), noteCount(t.NoteCount())
    {}
    // The defaulted comparison covers every member, so equality shows a refused edit changed
    // nothing an edit could reach.
    bool operator==(const Snapshot&) const = default;
};

TQelTable BuiltTable(const TTableSetup& setup = DefaultLoanSetup())
{
    TQelTable table;
    table.BuildFromSetup(setup);
    return table;
}

TEST(TableRows, ValuesTextsAndTotals)
{
    FormatSettingsGuard guard;
    const TQelTable table = BuiltTable();
    EXPECT_EQ(table.GetDate(1), Ymd(2021, 2, 1));
    EXPECT_EQ(table.GetAmount(1), MoneyFromUnits(322.67L));
    EXPECT_EQ(table.GetNominalRate(1), 10);
    // Row 1's interest by its 31 days is 84.94, leaving 322.67 - 84.94 = 237.73 of principal.
    EXPECT_EQ(table.GetInterest(1), MoneyFromUnits(84.94L));
    EXPECT_EQ(table.GetPrincipal(1), MoneyFromUnits(237.73L));
    EXPECT_EQ(table.GetIntToDate(2), MoneyFromUnits(159.80L));
    EXPECT_EQ(table.GetPrincToDate(2), MoneyFromUnits(485.54L));
    // Total to date is interest plus principal to date: 159.80 + 485.54 = 645.34.
    EXPECT_EQ(table.GetTotalToDate(2), MoneyFromUnits(645.34L));
    EXPECT_EQ(table.GetBalance(2), MoneyFromUnits(9514.46L));
    EXPECT_EQ(table.AmountText(1), "322.67");
    EXPECT_EQ(table.BalanceText(0), "10,000.00");
    EXPECT_EQ(table.DateText(1), "2021-02-01");
    EXPECT_EQ(table.DaysText(2), "28");
    EXPECT_EQ(table.InterestText(1), "84.94");
    EXPECT_EQ(table.PrincipalText(1), "237.73");
    EXPECT_EQ(table.IntToDateText(2), "159.80");
    EXPECT_EQ(table.PrincToDateText(2), "485.54");
    EXPECT_EQ(table.TotalToDateText(2), "645.34");
    EXPECT_EQ(table.NominalRateText(1), "10.000%");
    EXPECT_EQ(table.IntFactorText(0), "0%");

    EXPECT_EQ(table.StartDate(), Ymd(2021, 1, 1));
    EXPECT_EQ(table.PV(), MoneyFromUnits(10000));
    EXPECT_EQ(table.FinalBalance(), TMoney());
    EXPECT_EQ(table.TotalInterest(), MoneyFromUnits(1613.25L));
    EXPECT_EQ(table.TotalPrincipal(), MoneyFromUnits(10000));
    // Total paid is the 10,000.00 of principal plus 1,613.25 of interest.
    EXPECT_EQ(table.TotalPaid(), MoneyFromUnits(11613.25L));
    EXPECT_EQ(table.PVText(), "10,000.00");
    EXPECT_EQ(table.FinalBalanceText(), "0.00");
    EXPECT_EQ(table.TotalInterestText(), "1,613.25");
    EXPECT_EQ(table.TotalPrincipalText(), "10,000.00");
    EXPECT_EQ(table.TotalPaidText(), "11,613.25");
    // The default loan's dates are on the 1st; its month-end day reads 28 and the pair is 1st and
    // 16th.
    EXPECT_EQ(table.MonthEndDayText(), "28");
    EXPECT_EQ(table.SemiMonthDay1Text(), "1");
    EXPECT_EQ(table.SemiMonthDay2Text(), "16");
}

// A 37-row table has rows 0 to 36: each read, text and edit on row 37 is refused with EQelError
// and the Snapshot shows nothing changed, so even row 3 of the refused set {3, 37} stays.
TEST(TableRows, AnIndexOutsideTheTableIsRefused)
{
    TQelTable table = BuiltTable();
    const Snapshot before(table);
    const std::vector<std::function<void()>> ops = {
        [&] { (void)table.GetDate(37); },
        [&] { (void)table.GetTotalToDate(37); },
        [&] { (void)table.BalanceText(37); },
        [&] { (void)table.IntFactorText(37); },
        [&] { table.SetAmount(37, TMoney(1)); },
        [&] { table.SetNominalRate(37, 5); },
        [&] { table.MarkStale(37); },
        [&] { (void)table.SetDate(37, Ymd(2022, 1, 1)); },
        [&] { table.DeleteInstalment(37); },
        [&] {
            (void)table.DeleteInstalments({3, 37});
        },
        [&] { table.SetBalance(37, TMoney()); },
        [&] { table.InsertInstalment(38, Ymd(2025, 1, 1), TMoney(1), 10); },
    };
    for (std::size_t k = 0; k < ops.size(); ++k) {
        SCOPED_TRACE("operation " + std::to_string(k));
        // An insertion may go at Count (37) and appends there, so the insertion case uses 38.
        ExpectError<EQelError>(ops[k], k == ops.size() - 1 ? "Row 38 does not exist"
                                                           : "Row 37 does not exist");
        EXPECT_TRUE(Snapshot(table) == before);
    }

    // An empty table has not even row 0, and these calls report it by that row.
    TQelTable empty;
    ExpectError<EQelError>([&] { (void)empty.PV(); }, "Row 0 does not exist");
    ExpectError<EQelError>([&] { (void)empty.FinalBalance(); }, "Row 0 does not exist");
    ExpectError<EQelError>([&] { empty.SetPV(TMoney(1)); }, "Row 0 does not exist");
}

// Row 0 is the loan start, which no edit may change, delete or insert before, and a refused set
// such as {5, 0, 3} deletes none of its rows. Dates before the loan date, a repeat count of 0 and
// rate changes before the loan date, on the last row's date (1 January 2024) or after it are
// refused too. The note on row 2 is part of the Snapshot, so it must survive each refusal.
TEST(TableRows, RowZeroAndEarlyDatesAreRefused)
{
    TQelTable table = BuiltTable();
    table.SetNote(2, "kept");
    const Snapshot before(table);
    const char* rowZero = "Row 0 is the loan start and cannot be changed";
    const char* early = "Instalment date cannot be prior to loan date";
    const char* rateDate = "Invalid start date entered!";
    const struct
    {
        const char* message;
        std::function<void()> op;
    } cases[] = {
        {rowZero, [&] { table.SetAmount(0, TMoney(1)); }},
        {rowZero, [&] { table.SetNominalRate(0, 5); }},
        {rowZero, [&] { (void)table.SetDate(0, Ymd(2021, 1, 2)); }},
        {rowZero, [&] { table.DeleteInstalment(0); }},
        {rowZero,
         [&] {
             (void)table.DeleteInstalments({5, 0, 3});
         }},
        {rowZero, [&] { table.InsertInstalment(0, Ymd(2021, 1, 1), TMoney(1), 10); }},
        {early, [&] { (void)table.SetDate(3, Ymd(2020, 12, 31)); }},
        {early, [&] { table.InsertInstalment(1, Ymd(2020, 12, 31), TMoney(1), 10); }},
        {early,
         [&] {
             (void)table.InsertInstalments(true, 1, Ymd(2020, 12, 1), TMoney(1), 10,
                                           TRepeatUnit::Months, Ymd(2021, 3, 1), 1);
         }},
        {"Repeat count must be at least 1",
         [&] {
             (void)table.InsertInstalments(true, 0, Ymd(2021, 5, 5), TMoney(1), 10,
                                           TRepeatUnit::Days, Ymd(2021, 6, 1), 5);
         }},
        {rateDate, [&] { (void)table.ApplyRateChange(Ymd(2020, 12, 31), 12); }},
        {rateDate, [&] { (void)table.ApplyRateChange(Ymd(2024, 1, 1), 12); }},
        {rateDate, [&] { (void)table.ApplyRateChange(Ymd(2024, 2, 1), 12); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ExpectError<EQelError>(c.op, c.message);
        EXPECT_TRUE(Snapshot(table) == before);
    }

    // A loan date moved later than the first rate entry: the change cannot fall before it.
    table.SetStartDate(Ymd(2021, 1, 15));
    const Snapshot moved(table);
    ExpectError<EQelError>([&] { (void)table.ApplyRateChange(Ymd(2021, 1, 10), 12); }, rateDate);
    EXPECT_TRUE(Snapshot(table) == moved);

    // A table reduced to its start row has no date a change could fall on.
    TQelTable single = TableOfRecords(DefaultLoanSetup(), {});
    ExpectError<EQelError>([&] { (void)single.ApplyRateChange(Ymd(2021, 1, 1), 12); }, rateDate);
    EXPECT_EQ(single.Count(), 1u);
}

TEST(TableSettings, SettersCompareAndMarkWhatTheChangeInvalidates)
{
    struct Case
    {
        const char* name;
        bool constant;
        // `same` sets the value the table already has and must change nothing; `changed` sets
        // another value.
        std::function<void(TQelTable&)> same, changed;
        // The stale flags expected after `changed`.
        bool factors, balances;
    };
    // Changes that alter how interest factors come out mark factors stale; rounding, present value
    // and start date change only balances; amortization type and title mark neither. Month-end
    // offset and semi-monthly days matter only with the constant factor, where they decide which
    // periods count as whole or half months.
    const Case cases[] = {
        {"amortization type", false, [](TQelTable& t) { t.SetAmortType(TAmortType::CustomLoan); },
         [](TQelTable& t) { t.SetAmortType(TAmortType::CarLoan); }, false, false},
        {"compounding", false, [](TQelTable& t) { t.SetCompoundFreq(TCompoundFreq::Monthly); },
         [](TQelTable& t) { t.SetCompoundFreq(TCompoundFreq::Daily); }, true, false},
        {"constant factor", false, [](TQelTable& t) { t.SetConstantInt(false); },
         [](TQelTable& t) { t.SetConstantInt(true); }, true, false},
        {"days in year", false, [](TQelTable& t) { t.SetDaysInYr(TDaysInYear::Days365); },
         [](TQelTable& t) { t.SetDaysInYr(TDaysInYear::Days360); }, true, false},
        {"month end, factor by days", false, [](TQelTable& t) { t.SetMonthEndOffset(0); },
         [](TQelTable& t) { t.SetMonthEndOffset(3); }, false, false},
        {"month end, constant factor", true, [](TQelTable& t) { t.SetMonthEndOffset(0); },
         [](TQelTable& t) { t.SetMonthEndOffset(3); }, true, false},
        {"semi-monthly day 1, factor by days", false, [](TQelTable& t) { t.SetSemiMonthDay1(1); },
         [](TQelTable& t) { t.SetSemiMonthDay1(2); }, false, false},
        {"semi-monthly day 1, constant factor", true, [](TQelTable& t) { t.SetSemiMonthDay1(1); },
         [](TQelTable& t) { t.SetSemiMonthDay1(2); }, true, false},
        {"semi-monthly day 2, constant factor", true, [](TQelTable& t) { t.SetSemiMonthDay2(16); },
         [](TQelTable& t) { t.SetSemiMonthDay2(31); }, true, false},
        {"interest rounding", false, [](TQelTable& t) { t.SetIntRounding(true); },
         [](TQelTable& t) { t.SetIntRounding(false); }, false, true},
        {"present value", false, [](TQelTable& t) { t.SetPV(MoneyFromUnits(10000)); },
         [](TQelTable& t) { t.SetPV(MoneyFromUnits(9000)); }, false, true},
        {"start date", false, [](TQelTable& t) { t.SetStartDate(Ymd(2021, 1, 1)); },
         [](TQelTable& t) { t.SetStartDate(Ymd(2021, 1, 10)); }, false, true},
        {"title", false, [](TQelTable& t) { t.SetShortDesc("CUSTOM LOAN"); },
         [](TQelTable& t) { t.SetShortDesc("House"); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQelTable table = BuiltTable(DefaultLoanSetup(c.constant));
        const Snapshot before(table);
        const TTableSettings settings = table.Settings();
        c.same(table);
        EXPECT_TRUE(Snapshot(table) == before);
        // An unchanged value leaves even the settings record equal.
        EXPECT_EQ(table.Settings(), settings);
        c.changed(table);
        EXPECT_EQ(table.FactorsStale(), c.factors);
        EXPECT_EQ(table.BalancesStale(), c.balances);
        EXPECT_EQ(table.NeedsRecalc(), c.factors || c.balances);
        // Whatever was marked, recalculating from row 1 clears both flags.
        table.Recalculate(1);
        EXPECT_FALSE(table.NeedsRecalc());
    }
}

TEST(TableSettings, DerivedSettingsFollow)
{
    TQelTable table = BuiltTable();
    // 360 days leave monthly compounding at 12; daily compounding then follows the year, 360, and
    // 364 after the next change.
    table.SetDaysInYr(TDaysInYear::Days360);
    EXPECT_EQ(table.DaysInYear(), 360);
    EXPECT_EQ(table.CompoundPeriods(), 12);
    table.SetCompoundFreq(TCompoundFreq::Daily);
    EXPECT_EQ(table.CompoundPeriods(), 360);
    table.SetDaysInYr(TDaysInYear::Days364);
    EXPECT_EQ(table.CompoundPeriods(), 364);
    // Each period compounds over its own length: the stored count is left as it was.
    table.SetCompoundFreq(TCompoundFreq::InstalmentFreq);
    EXPECT_EQ(table.CompoundPeriods(), 364);
    // An offset of 2 gives a month-end day of 30.
    table.SetMonthEndOffset(2);
    EXPECT_EQ(table.MonthEndDay(), 30);
    EXPECT_EQ(table.MonthEndDayText(), "30");
    // 81 characters are cut to 80.
    table.SetShortDesc(std::string(81, 'x'));
    EXPECT_EQ(table.ShortDesc(), std::string(80, 'x'));

    // The start date gives row 1 a new day count; a table of row 0 alone takes it too.
    TQelTable moved = BuiltTable();
    moved.SetStartDate(Ymd(2021, 1, 10));
    // Moving the loan date marks row 1 stale (-1 days) but leaves the history's first entry on the
    // old date until a recalculation.
    EXPECT_EQ(moved.Instalments(1).Days, -1);
    EXPECT_EQ(moved.IntRates()[0].Date, Ymd(2021, 1, 1));
    TQelTable single = TableOfRecords(DefaultLoanSetup(), {});
    single.SetStartDate(Ymd(2021, 2, 1));
    EXPECT_EQ(single.StartDate(), Ymd(2021, 2, 1));
    // Count is 1 here, so a recalculation from 1 is one from Count and is allowed.
    single.Recalculate(1);
}

TEST(TableSettings, AChangedSettingRecalculatesToTheTableBuiltWithIt)
{
    // AdjustLast is off so the built table keeps the set amount on its last row, as the edited
    // table does, since Recalculate keeps amounts.
    auto plain = [](bool constant) {
        TTableSetup s = DefaultLoanSetup(constant);
        s.AdjustLast = false;
        return s;
    };
    struct Case
    {
        const char* name;
        std::function<void(TQelTable&)> change;
        TTableSetup want;
    };
    TTableSetup days360 = plain(false);
    days360.DaysInYr = TDaysInYear::Days360;
    TTableSetup unrounded = plain(false);
    unrounded.IntRounding = false;
    TTableSetup pv = plain(false);
    pv.PV = MoneyFromUnits(12000);
    TTableSetup later = plain(false);
    later.StartDate = Ymd(2021, 1, 15);
    const Case cases[] = {
        {"constant factor", [](TQelTable& t) { t.SetConstantInt(true); }, plain(true)},
        {"360 days", [](TQelTable& t) { t.SetDaysInYr(TDaysInYear::Days360); }, days360},
        {"no rounding", [](TQelTable& t) { t.SetIntRounding(false); }, unrounded},
        {"present value", [](TQelTable& t) { t.SetPV(MoneyFromUnits(12000)); }, pv},
        {"start date", [](TQelTable& t) { t.SetStartDate(Ymd(2021, 1, 15)); }, later},
    };
    for (const auto& c : cases) {
        // Each change is made on the same plain table and compared with a table built with the
        // change in its setup.
        TQelTable table = BuiltTable(plain(false));
        c.change(table);
        table.Recalculate(1);
        ExpectSameRows(table, BuiltTable(c.want), c.name);
    }
}

TEST(TableSettings, PeriodsPerYearFor)
{
    struct Case
    {
        TYmd prev, date;
        bool constant;
        int monthEndOffset, day1, day2;
        long double want;
    };
    const Case cases[] = {
        // Factor by days: always the day count.
        {{2021, 1, 31}, {2021, 2, 28}, false, 3, 1, 16, 365.0L / 28},
        // Whole months, month ends cut short by a shorter month and restored after it.
        {{2021, 1, 31}, {2021, 2, 28}, true, 3, 1, 16, 12},
        {{2021, 2, 28}, {2021, 3, 31}, true, 3, 1, 16, 12},
        {{2021, 1, 15}, {2021, 4, 15}, true, 3, 1, 16, 4},
        {{2021, 1, 15}, {2022, 1, 15}, true, 3, 1, 16, 1},
        // 28 is not a month end when the month-end day is 31, and 30 neither.
        {{2021, 2, 28}, {2021, 3, 28}, true, 3, 1, 16, 365.0L / 28},
        {{2021, 4, 30}, {2021, 5, 30}, true, 3, 1, 16, 365.0L / 30},
        {{2021, 4, 30}, {2021, 5, 30}, true, 2, 1, 16, 12},
        {{2021, 1, 30}, {2021, 2, 28}, true, 2, 1, 16, 12},
        // Half months of the pair 1st/16th, also in a table that is not semi-monthly.
        {{2021, 1, 1}, {2021, 1, 16}, true, 0, 1, 16, 24},
        {{2021, 1, 16}, {2021, 2, 1}, true, 0, 1, 16, 24},
        {{2021, 1, 2}, {2021, 1, 16}, true, 0, 1, 16, 365.0L / 14},
        // The pair 15th/month end.
        {{2021, 2, 15}, {2021, 2, 28}, true, 3, 15, 31, 24},
        {{2021, 2, 28}, {2021, 3, 15}, true, 3, 15, 31, 24},
        {{2021, 4, 30}, {2021, 5, 15}, true, 3, 15, 31, 24},
        {{2021, 1, 15}, {2021, 1, 31}, true, 3, 15, 31, 24},
        {{2021, 1, 15}, {2021, 1, 30}, true, 3, 15, 31, 365.0L / 15},
        // 12 to 18 days only.
        {{2021, 1, 1}, {2021, 1, 31}, true, 3, 1, 31, 365.0L / 30},
    };
    for (const auto& c : cases) {
        TTableSetup s = DefaultLoanSetup(c.constant);
        // A table of row 0 alone is enough, since PeriodsPerYearFor takes the two dates and the
        // settings.
        TQelTable table = TableOfRecords(s, {});
        // The month-end day is 28 plus this offset, as the failure message prints.
        table.SetMonthEndOffset(c.monthEndOffset);
        table.SetSemiMonthDay1(c.day1);
        table.SetSemiMonthDay2(c.day2);
        const TDate prev = Ymd(c.prev.Year, c.prev.Month, c.prev.Day);
        const TDate date = Ymd(c.date.Year, c.date.Month, c.date.Day);
        const auto days = static_cast<std::int32_t>(date - prev);
        // Whole months give 12, quarters 4, years 1, half months 24; any other period gives the
        // days in year over its days, e.g. 365 / 28.
        EXPECT_EQ(table.PeriodsPerYearFor(days, date, prev), c.want)
            << c.prev.Year << "-" << c.prev.Month << "-" << c.prev.Day << " to " << c.date.Year
            << "-" << c.date.Month << "-" << c.date.Day << " constant " << c.constant
            << " month end " << 28 + c.monthEndOffset << " pair " << c.day1 << "/" << c.day2;
    }
}

// -- Editing --------------------------------------------------------------------------------------

TEST(TableEdit, ANewAmountChangesOnlyThatRowAndTheLaterBalances)
{
    // Raising row 10 to 1,000.00 leaves rows 0 to 9 as built and row 10's interest as built, since
    // it depends only on row 9's balance, and makes every later balance lower.
    TQelTable table = BuiltTable();
    const TQelTable before = BuiltTable();
    table.SetAmount(10, MoneyFromUnits(1000));
    table.MarkStale(10);
    table.Recalculate(10);
    for (std::size_t i = 0; i < 10; ++i)
        ASSERT_EQ(table.Instalments(i).ToRecord(), before.Instalments(i).ToRecord()) << i;
    EXPECT_EQ(table.GetPrincipal(10), MoneyFromUnits(1000) - before.GetInterest(10));
    EXPECT_EQ(table.GetBalance(10), before.GetBalance(9) - table.GetPrincipal(10));
    // The day count is rebuilt: 31 days from 1 October to 1 November.
    EXPECT_EQ(table.Instalments(10).Days, 31);
    for (std::size_t i = 11; i < table.Count(); ++i)
        EXPECT_LT(table.GetBalance(i), before.GetBalance(i)) << i;
    ExpectConsistent(table, "new amount");
}

TEST(TableEdit, SetDateMovesTheRowWithItsNote)
{
    TQelTable table = BuiltTable();
    table.SetNote(3, "third");
    table.SetNote(5, "fifth");
    // Row 3 (1 April) to 15 June: after row 5 (1 June), before row 6 (1 July).
    EXPECT_EQ(table.SetDate(3, Ymd(2021, 6, 15)), 3u);
    // Rows 4 and 5 moved up to 3 and 4, the moved row sits at 5, and each note followed its row;
    // the return, 3, is the first index that changed.
    EXPECT_EQ(table.GetDate(5), Ymd(2021, 6, 15));
    EXPECT_EQ(table.GetDate(3), Ymd(2021, 5, 1));
    EXPECT_EQ(table.GetDate(4), Ymd(2021, 6, 1));
    EXPECT_EQ(table.GetNote(5), "third");
    EXPECT_EQ(table.GetNote(4), "fifth");
    std::vector<std::size_t> stale;
    for (std::size_t i = 1; i < table.Count(); ++i)
        if (table.Instalments(i).Days == -1)
            stale.push_back(i);
    // Stale are the rows whose predecessor changed: 3 (now after 1 March), 5 (the moved row) and 6
    // (after it).
    EXPECT_EQ(stale, (std::vector<std::size_t>{3, 5, 6}));
    table.Recalculate(3);
    ExpectConsistent(table, "moved later");
    // 14 days from 1 to 15 June, 16 from 15 June to 1 July.
    EXPECT_EQ(table.Instalments(5).Days, 14);
    EXPECT_EQ(table.Instalments(6).Days, 16);

    // Back before row 2, and onto a date other rows carry: it goes after them.
    EXPECT_EQ(table.SetDate(5, Ymd(2021, 2, 10)), 2u);
    EXPECT_EQ(table.GetDate(2), Ymd(2021, 2, 10));
    EXPECT_EQ(table.GetNote(2), "third");
    EXPECT_EQ(table.SetDate(2, Ymd(2021, 5, 1)), 2u);
    // Row 2 leaves, the row dated 1 May moves up to 3 and the moved row goes after it at 4; the
    // return is 2, its old index and the first that changed.
    EXPECT_EQ(table.GetDate(3), Ymd(2021, 5, 1));
    EXPECT_EQ(table.GetDate(4), Ymd(2021, 5, 1));
    EXPECT_EQ(table.GetNote(4), "third");
    EXPECT_EQ(table.GetNote(5), "fifth");
    // Where it is: the row stays and the returned index is its own.
    EXPECT_EQ(table.SetDate(4, Ymd(2021, 5, 2)), 4u);
    EXPECT_EQ(table.GetNote(4), "third");
    table.Recalculate(2);
    ExpectConsistent(table, "moved back");
    // Moves neither add nor free notes.
    EXPECT_EQ(table.NoteCount(), 2u);
}

TEST(TableEdit, InsertInstalmentPlacesAndMarks)
{
    TQelTable table = BuiltTable();
    table.SetNote(3, "third");
    // The new row goes at index 3, stale and without a note; the former row 3 moves to 4 with its
    // note and is stale because its predecessor changed.
    table.InsertInstalment(3, Ymd(2021, 3, 15), MoneyFromUnits(50), 9);
    EXPECT_EQ(table.Count(), 38u);
    EXPECT_EQ(table.Instalments(3).Days, -1);
    EXPECT_EQ(table.Instalments(3).Amount, MoneyFromUnits(50));
    EXPECT_EQ(table.Instalments(3).NominalRate, 9);
    EXPECT_EQ(table.GetNote(3), "");
    EXPECT_EQ(table.Instalments(4).Days, -1);
    EXPECT_EQ(table.GetNote(4), "third");
    // Index Count (38) appends after the last row.
    table.InsertInstalment(38, Ymd(2024, 2, 1), MoneyFromUnits(50), 10);
    EXPECT_EQ(table.Count(), 39u);
    EXPECT_EQ(table.GetDate(38), Ymd(2024, 2, 1));
    table.Recalculate(3);
    ExpectConsistent(table, "inserted");
    // Row 3 runs 14 days from 1 to 15 March at its own 9 %.
    EXPECT_EQ(table.Instalments(3).IntFactor, PeriodicRate(9, 12, 365.0L / 14));
}

TEST(TableEdit, InsertInstalmentsMakesTheSeriesDates)
{
    struct Case
    {
        const char* name;
        bool repeat;
        int every;
        TRepeatUnit unit;
        TYmd date, until;
        int preferredDay;
        std::vector<TYmd> want;
    };
    using U = TRepeatUnit;
    // Month-end chains cut to shorter months and return after them; 30 April is left out of the
    // first case because the until date is 29 April. Weeks step 7 days each, an until date on a
    // step is included, a yearly 29 February falls on the 28th in common years, repeat off gives
    // one row whatever the until date, and an until date before the start gives none.
    const Case cases[] = {
        {"month ends",
         true,
         1,
         U::Months,
         {2021, 1, 31},
         {2021, 4, 29},
         31,
         {{2021, 1, 31}, {2021, 2, 28}, {2021, 3, 31}}},
        {"month ends from a 30th",
         true,
         1,
         U::Months,
         {2021, 4, 30},
         {2021, 7, 30},
         31,
         {{2021, 4, 30}, {2021, 5, 31}, {2021, 6, 30}}},
        {"the 30th",
         true,
         1,
         U::Months,
         {2021, 4, 30},
         {2021, 7, 29},
         30,
         {{2021, 4, 30}, {2021, 5, 30}, {2021, 6, 30}}},
        {"two weeks",
         true,
         2,
         U::Weeks,
         {2021, 1, 15},
         {2021, 2, 25},
         15,
         {{2021, 1, 15}, {2021, 1, 29}, {2021, 2, 12}}},
        {"ten days up to the until date",
         true,
         10,
         U::Days,
         {2021, 1, 15},
         {2021, 2, 4},
         15,
         {{2021, 1, 15}, {2021, 1, 25}, {2021, 2, 4}}},
        {"leap days",
         true,
         1,
         U::Years,
         {2024, 2, 29},
         {2028, 3, 1},
         29,
         {{2024, 2, 29}, {2025, 2, 28}, {2026, 2, 28}, {2027, 2, 28}, {2028, 2, 29}}},
        {"quarters",
         true,
         3,
         U::Months,
         {2021, 1, 31},
         {2021, 12, 31},
         31,
         {{2021, 1, 31}, {2021, 4, 30}, {2021, 7, 31}, {2021, 10, 31}}},
        {"repeat off", false, 0, U::Months, {2021, 1, 31}, {2022, 1, 1}, 31, {{2021, 1, 31}}},
        {"until before the date", true, 1, U::Months, {2021, 3, 1}, {2021, 2, 1}, 1, {}},
    };
    for (const auto& c : cases) {
        // A table of row 0 alone, so the series starts at row 1 and the rows after it are exactly
        // the series.
        TQelTable table = TableOfRecords(DefaultLoanSetup(), {});
        const TDate date = Ymd(c.date.Year, c.date.Month, c.date.Day);
        const std::size_t first =
            table.InsertInstalments(c.repeat, c.every, date, MoneyFromUnits(100), 10, c.unit,
                                    Ymd(c.until.Year, c.until.Month, c.until.Day), c.preferredDay);
        // The first index is 1 even when nothing is inserted.
        EXPECT_EQ(first, 1u) << c.name;
        ASSERT_EQ(table.Count(), c.want.size() + 1) << c.name;
        for (std::size_t j = 0; j < c.want.size(); ++j) {
            const TYmd got = DecodeDate(table.GetDate(j + 1));
            EXPECT_TRUE(got.Year == c.want[j].Year && got.Month == c.want[j].Month &&
                        got.Day == c.want[j].Day)
                << c.name << " row " << j + 1 << ": " << got.Year << "-" << got.Month << "-"
                << got.Day;
            // Every inserted row is stale.
            EXPECT_EQ(table.Instalments(j + 1).Days, -1);
        }
    }
}

TEST(TableEdit, ASeriesTooLongForATableIsRefusedUpFront)
{
    TQelTable table = BuiltTable();
    const Snapshot before(table);
    // Daily for 300,000 years: more rows than a table can hold.
    ExpectError<EQelError>(
        [&] {
            (void)table.InsertInstalments(true, 1, Ymd(2021, 1, 1), TMoney(1), 10,
                                          TRepeatUnit::Days, Ymd(300000, 1, 1), 1);
        },
        "The loan would have more than 100000000 installments");
    EXPECT_TRUE(Snapshot(table) == before);
    // A step beyond the last date ends the series after its first row.
    EXPECT_EQ(table.InsertInstalments(true, 2'000'000'000, Ymd(2021, 1, 5), TMoney(1), 10,
                                      TRepeatUnit::Years, Ymd(900000, 1, 1), 5),
              1u);
    // The one row, dated 5 January, goes at 1 between the loan date and 1 February, taking 37 rows
    // to 38.
    EXPECT_EQ(table.Count(), 38u);
}

TEST(TableEdit, InsertInstalmentsGoAfterRowsOfTheSameDate)
{
    TQelTable table = BuiltTable();
    table.SetNote(5, "June");
    table.SetNote(6, "July");
    // Monthly on the 1st from 1 June: after each existing row of the same date.
    const std::size_t first = table.InsertInstalments(true, 1, Ymd(2021, 6, 1), MoneyFromUnits(10),
                                                      8, TRepeatUnit::Months, Ymd(2021, 8, 1), 1);
    // 1 June is row 5's date, so the series starts at 6; the old 1 July and 1 August rows move to
    // 7 and 9, between the new rows at 6, 8 and 10.
    EXPECT_EQ(first, 6u);
    ASSERT_EQ(table.Count(), 40u);
    for (std::size_t i : {6u, 8u, 10u})
        EXPECT_EQ(table.GetAmount(i), MoneyFromUnits(10)) << i;
    for (std::size_t i : {5u, 7u, 9u, 11u})
        EXPECT_EQ(table.GetAmount(i), MoneyFromUnits(322.67L)) << i;
    EXPECT_EQ(table.GetNote(5), "June");
    EXPECT_EQ(table.GetNote(7), "July");
    // Row 11, the old 1 September row, follows a new row and is stale.
    EXPECT_EQ(table.Instalments(11).Days, -1);
    table.Recalculate(first);
    // Row 6 shares row 5's date: zero days, no factor, and the previous row's 10 % in place of its
    // own 8 %.
    EXPECT_EQ(table.Instalments(6).Days, 0);
    EXPECT_EQ(table.Instalments(6).IntFactor, 0);
    EXPECT_EQ(table.Instalments(6).NominalRate, 10);
    ExpectConsistent(table, "series");
}

TEST(TableEdit, DeletingTheLastRowTrimsOnlyTheRateHistory)
{
    TQelTable table = BuiltTable();
    // 1 December 2023 is row 35's date, so no row is inserted and recalculation starts at 36.
    EXPECT_EQ(table.ApplyRateChange(Ymd(2023, 12, 1), 12), 36u);
    table.Recalculate(36);
    // The loan's entry and the 1 December entry.
    ASSERT_EQ(table.IntRates().size(), 2u);
    table.SetNote(36, "last");
    const auto rows = Records(table);
    table.DeleteInstalment(36);
    // Deleting a row frees its note.
    EXPECT_EQ(table.NoteCount(), 0u);
    // From Count only the history is trimmed: the 1 December entry is now dated on the last row's
    // date and goes, while the rows stay as they were less the deleted one.
    table.Recalculate(table.Count());
    EXPECT_EQ(Records(table), std::vector<TInstalmentRec>(rows.begin(), rows.end() - 1));
    EXPECT_EQ(table.IntRates().size(), 1u);
}

TEST(TableEdit, DeleteInstalmentFreesTheNoteAndMarksTheNextRow)
{
    TQelTable table = BuiltTable();
    table.SetNote(4, "gone");
    table.SetNote(5, "stays");
    // Row 4 (1 May) goes; row 5 moves up to 4 with its note and is stale.
    table.DeleteInstalment(4);
    EXPECT_EQ(table.Count(), 36u);
    EXPECT_EQ(table.GetNote(4), "stays");
    EXPECT_EQ(table.NoteCount(), 1u);
    EXPECT_EQ(table.Instalments(4).Days, -1);
    table.Recalculate(4);
    // 30 + 31 = 61 days from 1 April to 1 June.
    EXPECT_EQ(table.Instalments(4).Days, 61);
    ExpectConsistent(table, "deleted");
    // The freed handle is reused without reviving the old text.
    table.SetNote(10, "new");
    EXPECT_EQ(table.GetNote(10), "new");
    EXPECT_EQ(table.NoteCount(), 2u);
}

TEST(TableEdit, SetBalance)
{
    TQelTable table = BuiltTable();
    const TQelTable before = BuiltTable();
    // Setting row 10's balance to 0 pays the old balance within that row: amount and principal to
    // date grow by it while the interest stays.
    table.SetBalance(10, TMoney());
    EXPECT_EQ(table.GetBalance(10), TMoney());
    EXPECT_EQ(table.GetAmount(10), before.GetAmount(10) + before.GetBalance(10));
    EXPECT_EQ(table.GetPrincToDate(10), before.GetPrincToDate(10) + before.GetBalance(10));
    EXPECT_EQ(table.GetInterest(10), before.GetInterest(10));
    table.Recalculate(11);
    // Later rows keep their amounts, so the balance turns negative and earns negative interest.
    EXPECT_EQ(table.GetInterest(11), TMoney());
    // Row 11 charges nothing on a zero balance, so its 322.67 takes the balance to -322.67.
    EXPECT_EQ(table.GetBalance(11), -before.GetAmount(11));
    EXPECT_LT(table.GetInterest(12), TMoney());
    for (std::size_t i = 11; i < table.Count(); ++i)
        EXPECT_LT(table.GetBalance(i), TMoney()) << i;
    ExpectConsistent(table, "balance to 0");

    TQelTable start = BuiltTable();
    // On row 0 the balance is the present value; its amount and principal to date stay zero.
    start.SetBalance(0, MoneyFromUnits(5000));
    EXPECT_EQ(start.PV(), MoneyFromUnits(5000));
    EXPECT_EQ(start.GetAmount(0), TMoney());
    EXPECT_EQ(start.GetPrincToDate(0), TMoney());

    TQelTable last = BuiltTable(DefaultLoanSetup(true));
    last.SetBalance(36, TMoney());
    // Setting the last row's balance to 0 and recalculating from Count keeps a zero final balance.
    last.Recalculate(37);
    EXPECT_EQ(last.FinalBalance(), TMoney());
}

// -- Rate changes ---------------------------------------------------------------------------------

TEST(RateChange, BetweenTwoInstalmentsInsertsARowAtTheOldRate)
{
    TQelTable table = BuiltTable();
    table.SetNote(6, "July");
    // 15 June lies between row 5 (1 June) and row 6 (1 July).
    const std::size_t from = table.ApplyRateChange(Ymd(2021, 6, 15), 12);
    // The return is the first row to recalculate, the inserted row at 6.
    EXPECT_EQ(from, 6u);
    ASSERT_EQ(table.Count(), 38u);
    EXPECT_EQ(table.GetDate(6), Ymd(2021, 6, 15));
    // The inserted row pays nothing and keeps the old 10 %, so interest up to the change date is
    // charged at the old rate.
    EXPECT_EQ(table.GetAmount(6), TMoney());
    EXPECT_EQ(table.GetNominalRate(6), 10);
    // The 1 July row moves to 7 with its note.
    EXPECT_EQ(table.GetNote(7), "July");
    for (std::size_t i = 7; i < table.Count(); ++i)
        ASSERT_EQ(table.GetNominalRate(i), 12) << i;
    table.Recalculate(from);
    // Row 6: 14 days from 1 June at 10 %; row 7: 16 days to 1 July at 12 %.
    EXPECT_EQ(table.Instalments(6).IntFactor, PeriodicRate(10, 12, 365.0L / 14));
    EXPECT_EQ(table.Instalments(7).Days, 16);
    EXPECT_EQ(table.Instalments(7).IntFactor, PeriodicRate(12, 12, 365.0L / 16));
    EXPECT_EQ(table.Instalments(8).IntFactor, PeriodicRate(12, 12, 365.0L / 31));
    using R = std::vector<TIntRateRec>;
    // The new entry is dated on the change date, which is the inserted row's date.
    EXPECT_EQ(RateRecords(table), (R{{Ymd(2021, 1, 1), 10}, {Ymd(2021, 6, 15), 12}}));
    ExpectConsistent(table, "rate change");

    // The same rate again from a later date: nothing changes.
    const Snapshot before(table);
    // Count is returned when there is nothing to recalculate.
    EXPECT_EQ(table.ApplyRateChange(Ymd(2021, 9, 10), 12), table.Count());
    EXPECT_TRUE(Snapshot(table) == before);
}

TEST(RateChange, OnAnInstalmentDateAndThenBetweenRows)
{
    TQelTable table = BuiltTable();
    // On row 5's date: no row is inserted, row 5 keeps its rate, the rows after it change.
    EXPECT_EQ(table.ApplyRateChange(Ymd(2021, 6, 1), 12), 6u);
    EXPECT_EQ(table.Count(), 37u);
    EXPECT_EQ(table.GetNominalRate(5), 10);
    EXPECT_EQ(table.GetNominalRate(6), 12);
    table.Recalculate(6);
    using R = std::vector<TIntRateRec>;
    // The entry takes the change date, row 5's date.
    EXPECT_EQ(RateRecords(table), (R{{Ymd(2021, 1, 1), 10}, {Ymd(2021, 6, 1), 12}}));

    // 12 % is in force from 1 June: the same rate on 10 June changes nothing...
    EXPECT_EQ(table.ApplyRateChange(Ymd(2021, 6, 10), 12), 37u);
    EXPECT_EQ(table.Count(), 37u);
    // ...and 11 % from 10 June charges 12 % up to it, not row 5's 10 %.
    EXPECT_EQ(table.ApplyRateChange(Ymd(2021, 6, 10), 11), 6u);
    EXPECT_EQ(table.GetDate(6), Ymd(2021, 6, 10));
    EXPECT_EQ(table.GetNominalRate(6), 12);
    EXPECT_EQ(table.GetNominalRate(7), 11);
    EXPECT_EQ(table.GetNominalRate(37), 11);
    table.Recalculate(6);
    // Three entries, the last starting 10 June.
    EXPECT_EQ(RateRecords(table),
              (R{{Ymd(2021, 1, 1), 10}, {Ymd(2021, 6, 1), 12}, {Ymd(2021, 6, 10), 11}}));
    ExpectConsistent(table, "two changes");
}

TEST(RateChange, StopsAtTheNextRowWithAnotherRate)
{
    TQelTable table = BuiltTable();
    (void)table.ApplyRateChange(Ymd(2022, 1, 1), 8);
    // 1 January 2022 is row 12's date, so rows from 13 took 8 % and recalculation starts there.
    table.Recalculate(13);
    // Rows 6..12 share 10 % and take 12 %; rows from 13 keep 8 %.
    EXPECT_EQ(table.ApplyRateChange(Ymd(2021, 6, 1), 12), 6u);
    // Only the run of rows sharing the rate being replaced changes.
    EXPECT_EQ(table.GetNominalRate(12), 12);
    EXPECT_EQ(table.GetNominalRate(13), 8);
    // Row 13 kept its rate and its 31 days.
    EXPECT_EQ(table.Instalments(13).Days, 31);
    table.Recalculate(6);
    // The loan's entry, 12 % from 1 June and 8 % from 1 January 2022.
    EXPECT_EQ(table.IntRates().size(), 3u);
    // The earliest and the latest allowed dates.
    TQelTable edges = BuiltTable();
    // The loan date itself is allowed: no row is inserted and rows from 1 change.
    EXPECT_EQ(edges.ApplyRateChange(Ymd(2021, 1, 1), 9), 1u);
    // 31 December 2023, one day before the last row, is the latest allowed date: a row is inserted
    // there at the 9 % then in force and the last row, now 37, takes 7 %.
    EXPECT_EQ(edges.ApplyRateChange(Ymd(2023, 12, 31), 7), 36u);
    EXPECT_EQ(edges.GetDate(36), Ymd(2023, 12, 31));
    EXPECT_EQ(edges.GetNominalRate(36), 9);
    EXPECT_EQ(edges.GetNominalRate(37), 7);
}

// -- Balance as of, duration, effective rate, copies
// ------------------------------------------------

TEST(BalanceAsOf, OnAndBetweenTheDates)
{
    const TQelTable table = BuiltTable();
    // Before the loan date every figure is zero.
    EXPECT_EQ(table.BalanceAsOf(Ymd(2020, 12, 31)), TBalanceAsOf{});
    EXPECT_EQ(table.BalanceAsOf(Ymd(2021, 1, 1)),
              (TBalanceAsOf{TMoney(), TMoney(), TMoney(), MoneyFromUnits(10000)}));
    // On row 1's date its own figures; a day later the accrued 2.66 raises interest to date and
    // the balance and lowers principal to date by the same, leaving the total paid unchanged.
    EXPECT_EQ(table.BalanceAsOf(Ymd(2021, 2, 1)),
              (TBalanceAsOf{MoneyFromUnits(237.73L), MoneyFromUnits(84.94L),
                            MoneyFromUnits(322.67L), MoneyFromUnits(9762.27L)}));
    // One day later: 9,762.27 x ((1 + 0.1 / 12)^(12 / 365) - 1) = 2.6639 accrued, 2.66 rounded.
    EXPECT_EQ(table.BalanceAsOf(Ymd(2021, 2, 2)),
              (TBalanceAsOf{MoneyFromUnits(235.07L), MoneyFromUnits(87.60L),
                            MoneyFromUnits(322.67L), MoneyFromUnits(9764.93L)}));
    // After the last row: interest accrues on its balance, here 0.
    EXPECT_EQ(table.BalanceAsOf(Ymd(2030, 1, 1)),
              (TBalanceAsOf{MoneyFromUnits(10000), MoneyFromUnits(1613.25L),
                            MoneyFromUnits(11613.25L), TMoney()}));

    // With the constant factor the 1st to the 16th is half a month: 9,760.66 x
    // ((1 + 0.1 / 12)^(1 / 2) - 1) = 40.58504, 40.5850 to the ten-thousandth, then 40.58 to
    // cents, ties to even (by its 15 days it would be 40.03).
    const TQelTable constant = BuiltTable(DefaultLoanSetup(true));
    const TBalanceAsOf half = constant.BalanceAsOf(Ymd(2021, 2, 16));
    EXPECT_EQ(half.Balance, MoneyFromUnits(9760.66L) + MoneyFromUnits(40.58L));
    // Accrual adds nothing to the total paid, which stays row 1's.
    EXPECT_EQ(half.Total, constant.GetTotalToDate(1));
}

TEST(BalanceAsOf, TakesTheRateFromTheRateHistory)
{
    TQelTable table = BuiltTable();
    (void)table.ApplyRateChange(Ymd(2021, 6, 15), 12);
    table.Recalculate(6);
    const TInstalment& june = table.Instalments(5);
    // Interest accrued from row 5 (1 June) over the given days, with the table's periods-a-year
    // rule and monthly compounding.
    auto accrued = [&](long double rate, int days, TDate date) {
        const long double n = table.PeriodsPerYearFor(days, date, june.Date);
        return table.PeriodInterest(PeriodicRate(rate, 12, n), june.Balance);
    };
    // 10 June: 9 days at 10 %, before the change.
    EXPECT_EQ(table.BalanceAsOf(Ymd(2021, 6, 10)).Balance,
              june.Balance + accrued(10, 9, Ymd(2021, 6, 10)));
    // After the change the rate is the history's 12 %, though the row before the date (the
    // inserted row of 15 June) carries the old 10 %.
    const TInstalment& change = table.Instalments(6);
    ASSERT_EQ(change.NominalRate, 10);
    const TDate date = Ymd(2021, 6, 20);
    // 20 June: 5 days from the inserted row at 12 %, with 365 / 5 periods.
    EXPECT_EQ(table.BalanceAsOf(date).Balance,
              change.Balance +
                  table.PeriodInterest(PeriodicRate(12, 12, 365.0L / 5), change.Balance));

    // A loan date moved before the history's first entry: the first entry's rate.
    TQelTable early = BuiltTable();
    // Moved to 1 December 2020, before the history's first entry of 1 January 2021.
    early.SetStartDate(Ymd(2020, 12, 1));
    early.Recalculate(1);
    // Row 1's 14 % does not govern accrual before its date.
    early.SetNominalRate(1, 14);
    // 11 December: 10 days, so 365 / 10 = 36.5 periods at 10 %.
    const TBalanceAsOf got = early.BalanceAsOf(Ymd(2020, 12, 11));
    EXPECT_EQ(got.Balance, MoneyFromUnits(10000) + early.PeriodInterest(PeriodicRate(10, 12, 36.5L),
                                                                        MoneyFromUnits(10000)));
    // No instalment has been paid by then.
    EXPECT_EQ(got.Total, TMoney());
}

TEST(TableTexts, DurationText)
{
    struct Case
    {
        TYmd start, last;
        const char* want;
    };
    // A part month counts as a whole one: 1 to 2 January is 1 month, 15 January 2021 to 20
    // February 2022 is 13 months and 5 days, shown as 1 year, 2 months; twelve months show as a
    // year, and equal dates give an empty text.
    const Case cases[] = {
        {{2021, 1, 1}, {2024, 1, 1}, "3 years"},
        {{2021, 1, 15}, {2022, 2, 20}, "1 year, 2 months"},
        {{2021, 1, 1}, {2021, 2, 1}, "1 month"},
        {{2021, 1, 1}, {2021, 1, 2}, "1 month"},
        {{2021, 1, 1}, {2021, 12, 15}, "1 year"},
        {{2021, 3, 10}, {2023, 2, 5}, "1 year, 11 months"},
        {{2021, 1, 31}, {2022, 1, 30}, "1 year"},
        {{2021, 1, 1}, {2021, 1, 1}, ""},
    };
    for (const auto& c : cases) {
        TTableSetup s = DefaultLoanSetup();
        s.StartDate = Ymd(c.start.Year, c.start.Month, c.start.Day);
        // Row 0 and one stale row on the last date, which alone sets the duration.
        TQelTable table =
            TableOfRecords(s, {StaleRow(Ymd(c.last.Year, c.last.Month, c.last.Day), TMoney(), 10)});
        EXPECT_EQ(table.DurationText(), c.want)
            << c.start.Year << "-" << c.start.Month << "-" << c.start.Day << " to " << c.last.Year
            << "-" << c.last.Month << "-" << c.last.Day;
    }
}

TEST(TableTexts, EffectiveRateText)
{
    FormatSettingsGuard guard;
    TQelTable table = BuiltTable();
    // (1 + 0.1 / 12)^12 - 1 = 10.4713067441297 %.
    EXPECT_EQ(table.EffectiveRateText(10), "10.4713067441297%");
    table.SetCompoundFreq(TCompoundFreq::Annual);
    // Annual compounding gives the nominal rate back.
    EXPECT_EQ(table.EffectiveRateText(10), "10%");
    table.SetCompoundFreq(TCompoundFreq::InstalmentFreq);
    // With compounding at each period's own length there is no single effective rate.
    EXPECT_EQ(table.EffectiveRateText(10), "Variable");
}

TEST(TableCopy, CopiesFiguresNotNotesOrPassword)
{
    TQelTable table = BuiltTable();
    table.SetNote(3, "private");
    table.SetPassword("secret");
    table.SetFileName("loan.qel");
    table.SetVersion(490);
    (void)table.ApplyRateChange(Ymd(2021, 6, 1), 12);
    table.Recalculate(6);
    // A present value set without recalculating leaves the balances stale, and the copy takes that
    // flag.
    table.SetPV(MoneyFromUnits(9000));

    TQelTable copy;
    // Settings, rows and rate history are copied; notes, password, file name and version are not.
    table.CopyTo(copy);
    EXPECT_EQ(copy.Settings(), table.Settings());
    EXPECT_EQ(copy.DaysInYear(), 365);
    EXPECT_EQ(copy.CompoundPeriods(), 12);
    EXPECT_EQ(Records(copy), Records(table));
    EXPECT_EQ(RateRecords(copy), RateRecords(table));
    EXPECT_EQ(copy.NoteCount(), 0u);
    // Note handles are cleared, not shared.
    for (const TInstalment& r : copy.Rows())
        ASSERT_EQ(r.NoteId, 0u);
    EXPECT_FALSE(copy.HasPassword());
    EXPECT_EQ(copy.FileName(), "");
    // The copy takes the current format version, not the source's 490.
    EXPECT_EQ(copy.Version(), kQelVersion);
    EXPECT_TRUE(copy.BalancesStale());
    EXPECT_FALSE(copy.FactorsStale());
    // A note on the copy does not appear on the source, whose own note stays.
    copy.SetNote(5, "own");
    EXPECT_EQ(table.GetNote(5), "");
    EXPECT_EQ(table.GetNote(3), "private");

    // Recalculated, both give the same figures.
    table.Recalculate(1);
    copy.Recalculate(1);
    EXPECT_EQ(Records(copy), Records(table));
    TQelTable again;
    table.CopyTo(again);
    // A copy of a recalculated table is not stale.
    EXPECT_FALSE(again.BalancesStale());
}

// -- One pass against one by one -----------------------------------------------------------------

/// The series inserted one row at a time, as the dialog's rule reads.
std::size_t SeriesOneByOne(TQelTable& t, bool repeat, int every, TDate date, TMoney amount,
                           long double rate, TRepeatUnit unit, TDate until, int preferredDay)
{
    // Weeks become days x 7 and years months x 12, so only day and month steps remain.
    if (unit == TRepeatUnit::Weeks)
        every *= 7;
    else if (unit == TRepeatUnit::Years)
        every *= 12;
    // Without repeat the series is the one date.
    if (!repeat)
        until = date;
    std::size_t first = t.Count();
    // The series starts at the first row dated after the date, or at Count when there is none.
    for (std::size_t i = 0; i < t.Count(); ++i)
        if (t.GetDate(i) > date) {
            first = i;
            break;
        }
    std::size_t k = first;
    while (date <= until) {
        // Each date goes after every row on or before it, same-dated rows included; k carries on
        // from the last insertion because the dates only rise.
        while (k < t.Count() && t.GetDate(k) <= date)
            ++k;
        t.InsertInstalment(k, date, amount, rate);
        if (unit == TRepeatUnit::Days || unit == TRepeatUnit::Weeks)
            date += every;
        else
            date = StepMonths(every, preferredDay, date);
        if (!repeat)
            break;
    }
    // The start index is returned even when nothing was inserted.
    return first;
}

/// A table of random instalments in date order (some on equal dates), with notes on some rows.
TQelTable RandomTable(std::mt19937& rng)
{
    // gap below 8 (8 of 41 values) puts a row on the previous date, else a second gap draw of 0 to
    // 40 days follows; amounts are whole cents up to 500.00, and one draw of coin in four gives 12
    // % instead of 10 %.
    std::uniform_int_distribution<int> gap(0, 40), amount(0, 50000), coin(0, 3);
    const TTableSetup setup = DefaultLoanSetup();
    std::vector<TInstalmentRec> rows;
    TDate date = setup.StartDate;
    // A draw of zero gives a table of row 0 alone.
    const int n = std::uniform_int_distribution<int>(0, 60)(rng);
    for (int i = 0; i < n; ++i) {
        date += gap(rng) < 8 ? 0 : gap(rng);
        rows.push_back(StaleRow(date, TMoney(amount(rng) * 100), coin(rng) == 0 ? 12 : 10));
    }
    TQelTable table = TableOfRecords(setup, rows);
    // Recalculated so both copies start from settled figures.
    table.Recalculate(1);
    // Notes on about one row in four, row 0 included.
    for (std::size_t i = 0; i < table.Count(); ++i)
        if (coin(rng) == 0)
            table.SetNote(i, "note " + std::to_string(i));
    return table;
}

TEST(OnePass, ASeriesGivesTheRowsOfOneInsertionAfterAnother)
{
    // A fixed seed, so every run sees the same 300 rounds.
    std::mt19937 rng(20240501);
    for (int round = 0; round < 300; ++round) {
        TQelTable one = RandomTable(rng);
        TQelTable each = one;
        // Repeat is off one round in six.
        const bool repeat = std::uniform_int_distribution<int>(0, 5)(rng) != 0;
        const int every = std::uniform_int_distribution<int>(1, 3)(rng);
        // Any of the values 0 to 3, cast to TRepeatUnit.
        const auto unit = static_cast<TRepeatUnit>(std::uniform_int_distribution<int>(0, 3)(rng));
        const TDate date = one.StartDate() + std::uniform_int_distribution<int>(0, 1500)(rng);
        // The until date may lie up to 30 days before the date, giving empty series.
        const TDate until = date + std::uniform_int_distribution<int>(-30, 900)(rng);
        const int preferred = std::uniform_int_distribution<int>(1, 31)(rng);
        SCOPED_TRACE("round " + std::to_string(round));
        const std::size_t a = one.InsertInstalments(repeat, every, date, MoneyFromUnits(99), 11,
                                                    unit, until, preferred);
        const std::size_t b = SeriesOneByOne(each, repeat, every, date, MoneyFromUnits(99), 11,
                                             unit, until, preferred);
        // Same start index, rows and notes before recalculation, then the same figures and rate
        // history after it.
        ASSERT_EQ(a, b);
        ASSERT_EQ(Records(one), Records(each));
        ASSERT_EQ(Notes(one), Notes(each));
        one.Recalculate(a);
        each.Recalculate(b);
        ASSERT_EQ(Records(one), Records(each));
        ASSERT_EQ(RateRecords(one), RateRecords(each));
    }
}

TEST(OnePass, DeletingASetGivesTheRowsOfDeletingFromTheHighestDown)
{
    std::mt19937 rng(987654);
    for (int round = 0; round < 300; ++round) {
        TQelTable one = RandomTable(rng);
        // A table of row 0 alone has nothing to delete and would give the pick range 1 to 0.
        if (one.Count() < 2)
            continue;
        TQelTable each = one;
        std::vector<std::size_t> rows;
        const int picks = std::uniform_int_distribution<int>(1, 12)(rng);
        std::uniform_int_distribution<std::size_t> pick(1, one.Count() - 1);
        // Picks may repeat and come in any order.
        for (int j = 0; j < picks; ++j)
            rows.push_back(pick(rng));
        SCOPED_TRACE("round " + std::to_string(round));
        // The model deletes each distinct row once, from the highest down, so the indices still to
        // delete keep pointing at the same rows.
        std::vector<std::size_t> down = rows;
        std::sort(down.begin(), down.end());
        down.erase(std::unique(down.begin(), down.end()), down.end());
        const std::size_t from = one.DeleteInstalments(rows);
        // The return is the lowest deleted row, where recalculation must start.
        ASSERT_EQ(from, down.front());
        for (auto it = down.rbegin(); it != down.rend(); ++it)
            each.DeleteInstalment(*it);
        ASSERT_EQ(Records(one), Records(each));
        ASSERT_EQ(Notes(one), Notes(each));
        ASSERT_EQ(one.NoteCount(), each.NoteCount());
        one.Recalculate(from);
        each.Recalculate(from);
        ASSERT_EQ(Records(one), Records(each));
    }
}

} // namespace
