#include "Errors.h"
#include "TableClass.h"
#include "TestSupport.h"

#include <stdexcept>
#include <vector>

namespace {

/// The record figures of every row, for comparing whole tables.
std::vector<TInstalmentRec> Records(const TQelTable& table)
{
    std::vector<TInstalmentRec> out;
    out.reserve(table.Count());
    for (const TInstalment& r : table.Rows())
        out.push_back(r.ToRecord());
    return out;
}

/// The rate history as records.
std::vector<TIntRateRec> RateRecords(const TQelTable& table)
{
    std::vector<TIntRateRec> out;
    for (const TInterestRate& r : table.IntRates()) {
        TIntRateRec rec;
        r.ToRecord(rec);
        out.push_back(rec);
    }
    return out;
}

/// A row as an old file gives it: date, amount and rate, day count stale, nothing derived.
TInstalmentRec StaleRow(TDate date, TMoney amount, long double rate)
{
    TInstalmentRec rec;
    rec.Date = date;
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
    built.ApplySetup(setup);
    TQelTable table;
    table.SetSettings(built.Settings());
    TInstalmentRec start;
    start.Date = setup.StartDate;
    start.Balance = setup.PV;
    start.NominalRate = setup.NominalRate;
    table.AppendRecord(start);
    for (const auto& r : rows)
        table.AppendRecord(r);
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
        rows.push_back(StaleRow(r.Date, r.Amount, setup.NominalRate));
    }
    return TableOfRecords(setup, rows);
}

void ExpectSameRows(const TQelTable& got, const TQelTable& want, const char* what)
{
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
        table.Recalculate(table.Count() - 1);
        ExpectSameRows(table, built, "recalculated from the last row");
    }
}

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
    TInstalmentRec odd = StaleRow(Ymd(2021, 2, 1), Money(100), 10);
    odd.Days = 5;
    odd.Interest = 7;
    odd.IntToDate = 70;
    odd.Balance = Money(5000);
    odd.IntFactor = 0.5L;
    TInstalmentRec odd2 = odd;
    odd2.Date = Ymd(2021, 3, 1);
    TQelTable table = TableOfRecords(setup, {odd, odd2, StaleRow(Ymd(2021, 4, 1), Money(100), 10)});
    table.Recalculate(3);
    EXPECT_EQ(table.Instalments(1).ToRecord(), odd);
    EXPECT_EQ(table.Instalments(2).ToRecord(), odd2);
    const TInstalment& last = table.Instalments(3);
    EXPECT_EQ(last.Days, 31);
    EXPECT_EQ(last.IntFactor, PeriodicRate(10, 12, 365.0L / 31));
    EXPECT_EQ(last.Interest, table.PeriodInterest(last.IntFactor, Money(5000)));
    EXPECT_EQ(last.Balance, Money(5000) - (Money(100) - last.Interest));
    EXPECT_EQ(last.IntToDate, 70 + last.Interest);
}

TEST(Recalculate, AZeroDayRowTakesThePreviousRateAndNoInterest)
{
    const TTableSetup setup = DefaultLoanSetup();
    TQelTable table = TableOfRecords(setup, {StaleRow(Ymd(2021, 2, 1), Money(322.67L), 10),
                                             StaleRow(Ymd(2021, 2, 1), Money(100), 12),
                                             StaleRow(Ymd(2021, 3, 1), Money(322.67L), 10)});
    table.Recalculate(1);
    const TInstalment& zero = table.Instalments(2);
    EXPECT_EQ(zero.Days, 0);
    EXPECT_EQ(zero.NominalRate, 10);
    EXPECT_EQ(zero.IntFactor, 0);
    EXPECT_EQ(zero.Interest, 0);
    EXPECT_EQ(zero.Balance, table.Instalments(1).Balance - Money(100));
    EXPECT_EQ(table.Instalments(3).Days, 28);
    EXPECT_EQ(table.IntRates().size(), 1u);
    ExpectConsistent(table, "zero-day row");
}

TEST(Recalculate, ARowDatedBeforeItsPredecessorEarnsNoInterest)
{
    const TTableSetup setup = DefaultLoanSetup();
    TQelTable table = TableOfRecords(setup, {StaleRow(Ymd(2020, 12, 20), Money(100), 12),
                                             StaleRow(Ymd(2021, 1, 20), Money(100), 12)});
    table.Recalculate(1);
    const TInstalment& early = table.Instalments(1);
    EXPECT_EQ(early.Days, -12);
    EXPECT_EQ(early.IntFactor, 0);
    EXPECT_EQ(early.Interest, 0);
    EXPECT_EQ(early.NominalRate, 12);
    EXPECT_EQ(early.Balance, Money(9900));
    EXPECT_EQ(table.Instalments(2).Days, 31);
    EXPECT_EQ(table.Instalments(2).IntFactor, PeriodicRate(12, 12, 365.0L / 31));
}

TEST(Recalculate, RebuildsTheRateHistory)
{
    const TTableSetup setup = DefaultLoanSetup();
    std::vector<TInstalmentRec> rows;
    const long double rates[] = {10, 10, 12, 12, 9};
    for (int i = 0; i < 5; ++i)
        rows.push_back(StaleRow(Ymd(2021, 2 + i, 1), Money(322.67L), rates[i]));
    TQelTable table = TableOfRecords(setup, rows);
    table.Recalculate(1);
    using R = std::vector<TIntRateRec>;
    EXPECT_EQ(RateRecords(table),
              (R{{Ymd(2021, 1, 1), 10}, {Ymd(2021, 3, 1), 12}, {Ymd(2021, 5, 1), 9}}));
    EXPECT_EQ(table.Instalments(3).IntFactor, PeriodicRate(12, 12, 365.0L / 31));

    // From row 4 (predecessor dated 1 April): the entry of 1 May goes and comes back.
    table.Recalculate(4);
    EXPECT_EQ(RateRecords(table),
              (R{{Ymd(2021, 1, 1), 10}, {Ymd(2021, 3, 1), 12}, {Ymd(2021, 5, 1), 9}}));
    // From Count: only trims the entries dated on or after the last row.
    TQelTable trimmed = table;
    trimmed.Recalculate(trimmed.Count());
    EXPECT_EQ(RateRecords(trimmed), RateRecords(table));
    TQelTable cut = table;
    cut.AppendIntRate(TInterestRate{Ymd(2021, 6, 1), 5});
    cut.AppendIntRate(TInterestRate{Ymd(2021, 7, 1), 6});
    cut.Recalculate(cut.Count());
    EXPECT_EQ(RateRecords(cut), RateRecords(table));
    ExpectSameRows(cut, table, "trimmed only");

    // A change on row 1 replaces the rate of the entry dated on row 0's date.
    TQelTable first = TableOfRecords(setup, {StaleRow(Ymd(2021, 2, 1), Money(322.67L), 11)});
    first.Recalculate(1);
    EXPECT_EQ(RateRecords(first), (R{{Ymd(2021, 1, 1), 11}}));
}

TEST(Recalculate, OutsideOneToCountIsAProgrammingError)
{
    TQelTable table;
    table.BuildFromSetup(DefaultLoanSetup());
    const auto before = Records(table);
    EXPECT_THROW(table.Recalculate(0), std::logic_error);
    EXPECT_THROW(table.Recalculate(38), std::logic_error);
    EXPECT_NO_THROW(table.Recalculate(37));
    EXPECT_EQ(Records(table), before);
}

} // namespace
