#include "TestSupport.h"
#include "engine/Errors.h"
#include "engine/TableClass.h"

#include <cstdlib>
#include <string>

namespace {

TMoney Units(long double units)
{
    return MoneyFromUnits(units);
}

/// The small loan (1,000.00 at 1 % a month, three instalments of 340.02) with 700.00 paid on
/// row 1 instead, so that row 2 overpays.
TQelTable OverpaidSmallLoan()
{
    TQelTable t;
    t.BuildFromSetup(SmallLoanSetup());
    t.SetAmount(1, Units(700));
    t.Recalculate(1);
    return t;
}

// Worked by hand at 1 % a month, interest rounded to cents:
//   row 1: interest 1,000.00 x 1 % = 10.00; balance 1,000.00 + 10.00 - 700.00 = 310.00
//   row 2: interest 310.00 x 1 % = 3.10; balance 310.00 + 3.10 - 340.02 = -26.92 (paid off)
// Paying off on row 2 takes 310.00 + 3.10 = 313.10; interest in all 13.10, paid 1,013.10.
TEST(PayOffTest, PaidOffRowBecomesTheLastAndPaysExactly)
{
    TQelTable t = OverpaidSmallLoan();
    ASSERT_EQ(t.GetBalance(2), Units(-26.92L));
    ASSERT_EQ(t.PaidOffRow(TMoney()), std::optional<std::size_t>(2));

    EXPECT_EQ(t.PayOffEarly(TMoney()), 2U);
    ASSERT_EQ(t.Count(), 3U);
    EXPECT_EQ(t.GetAmount(2), Units(313.10L));
    EXPECT_EQ(t.GetInterest(2), Units(3.10L));
    EXPECT_EQ(t.GetBalance(2), TMoney());
    EXPECT_EQ(t.TotalInterest(), Units(13.10L));
    EXPECT_EQ(t.TotalPrincipal(), Units(1000));
    EXPECT_EQ(t.TotalPaid(), Units(1013.10L));
}

// A present value changed without recalculating leaves the balances stale: the paid-off row is
// found on the balances as they now are. With 900.00: row 1 interest 9.00, balance
// 900.00 + 9.00 - 700.00 = 209.00; row 2 interest 2.09, paid off with 209.00 + 2.09 = 211.09.
TEST(PayOffTest, StaleBalancesAreRecalculatedFirst)
{
    TQelTable t = OverpaidSmallLoan();
    t.SetPV(Units(900));
    ASSERT_TRUE(t.NeedsRecalc());
    EXPECT_EQ(t.PayOffEarly(TMoney()), 2U);
    EXPECT_FALSE(t.NeedsRecalc());
    EXPECT_EQ(t.GetBalance(1), Units(209));
    EXPECT_EQ(t.GetAmount(2), Units(211.09L));
    EXPECT_EQ(t.FinalBalance(), TMoney());
}

TEST(PayOffTest, BalanceThatNeverGetsThereIsRefusedUntouched)
{
    TQelTable t;
    t.BuildFromSetup(SmallLoanSetup());
    t.SetAmount(3, Units(300)); // leaves about 36.64 owing
    t.Recalculate(3);
    EXPECT_EQ(t.PaidOffRow(TMoney()), std::nullopt);
    const TQelTable before = t;
    ExpectError<EQelError>([&] { (void)t.PayOffEarly(TMoney()); },
                           "The balance never reaches the final value of 0.00: no installment "
                           "pays the loan off");
    ExpectSameTable(before, t, "refused payoff");

    // A final value the balance only reaches from below is not reached by a falling balance.
    EXPECT_EQ(t.PaidOffRow(Units(-1)), std::nullopt);
    // Balances 669.98 (1,000.00 + 10.00 - 340.02) and 336.66 (669.98 + 6.70 - 340.02): a final
    // value of 400.00 is first passed on row 2.
    EXPECT_EQ(t.PaidOffRow(Units(400)), std::optional<std::size_t>(2));
    EXPECT_EQ(t.PaidOffRow(Units(336.66L)), std::optional<std::size_t>(2));
    EXPECT_EQ(t.PaidOffRow(Units(336.65L)), std::optional<std::size_t>(3));
}

struct TRecastCase
{
    const char* Name;
    TTableSetup Setup;
    bool Rounding;
    std::size_t Instalments; ///< the n of the expected figure
    TMoney Expected;
};

// Every row is a whole period at one rate, so recasting from row 0 must give the ordinary
// level payment P = PV r / (1 - (1 + r)^-n) on 10,000.00 at 10 % compounded monthly, rounded
// to the cent. Figures from Python's decimal module at 50 digits:
//   monthly, r = 0.1 / 12, n = 36: 322.671871938374865966...
//   weekly (7-day periods, 365-day year), r = (1 + 0.1/12)^(12 x 7 / 365) - 1
//     = 0.001911686416713687617..., n = 156: 74.196185269400263823...
//   semi-monthly on the 1st and 16th with the constant factor, r = (1 + 0.1/12)^(1/2) - 1
//     = 0.004158022092804541337..., n = 72: 161.001212669563249773...
TEST(RecastTest, WholePeriodsGiveTheLevelPayment)
{
    const TRecastCase cases[] = {
        {"monthly constant, rounding", DefaultLoanSetup(true), true, 36, Units(322.67L)},
        {"monthly constant, no rounding", DefaultLoanSetup(true), false, 36, Units(322.67L)},
        {"weekly, rounding",
         LoanSetup(10000, 10, 80, 3, TInstalFreq::Weekly, Ymd(2021, 1, 1), Ymd(2021, 1, 8),
                   Ymd(2021, 1, 15)),
         true, 156, Units(74.20L)},
        {"weekly constant, no rounding",
         LoanSetup(10000, 10, 80, 3, TInstalFreq::Weekly, Ymd(2021, 1, 1), Ymd(2021, 1, 8),
                   Ymd(2021, 1, 15), TCompoundFreq::Monthly, true),
         false, 156, Units(74.20L)},
        {"semi-monthly constant, rounding",
         LoanSetup(10000, 10, 170, 3, TInstalFreq::SemiMonthly, Ymd(2021, 1, 1), Ymd(2021, 1, 16),
                   Ymd(2021, 2, 1), TCompoundFreq::Monthly, true),
         true, 72, Units(161.00L)},
    };
    for (const TRecastCase& c : cases) {
        TTableSetup setup = c.Setup;
        setup.IntRounding = c.Rounding;
        TQelTable t;
        t.BuildFromSetup(setup);
        // Start far from the answer: every row pays 500.00.
        for (std::size_t i = 1; i < t.Count(); ++i)
            t.SetAmount(i, Units(500));
        t.Recalculate(1);
        const std::size_t rows = t.Count();
        ASSERT_EQ(rows, c.Instalments + 1) << c.Name;

        EXPECT_EQ(t.RecastFrom(0, TMoney()), c.Expected) << c.Name;
        ASSERT_EQ(t.Count(), rows) << c.Name;
        for (std::size_t i = 1; i + 1 < t.Count(); ++i)
            ASSERT_EQ(t.GetAmount(i), c.Expected) << c.Name << ", row " << i;
        EXPECT_EQ(t.FinalBalance(), TMoney()) << c.Name;
        EXPECT_LE(std::llabs((t.GetAmount(t.Count() - 1) - c.Expected).Count()), 100 * 100)
            << c.Name << ": the last row absorbs only rounding";
    }
}

// An extra payment between two instalments leaves a short period after it: the level amount
// is then found over the rows as they fall, and the last row differs from it by the rounding of
// the amount and of each period's interest only.
TEST(RecastTest, AfterAnExtraPaymentBetweenInstalments)
{
    for (const bool constant : {false, true})
        for (const bool rounding : {false, true}) {
            const std::string what = std::string(constant ? "constant" : "by days") +
                                     (rounding ? ", rounding" : ", no rounding");
            TTableSetup setup = DefaultLoanSetup(constant);
            setup.IntRounding = rounding;
            TQelTable t;
            t.BuildFromSetup(setup);
            const std::size_t from =
                t.InsertInstalments(false, 1, Ymd(2021, 6, 15), Units(3000), 10, TRepeatUnit::Days,
                                    Ymd(2021, 6, 15), 15);
            t.Recalculate(from);
            ASSERT_EQ(t.GetDate(from), Ymd(2021, 6, 15)) << what;
            const TMoney before = t.GetAmount(from + 1);

            const TMoney level = t.RecastFrom(from, TMoney());
            EXPECT_LT(level, before) << what;
            EXPECT_EQ(level.Count() % 100, 0) << what << ": whole cents";
            for (std::size_t i = from + 1; i + 1 < t.Count(); ++i)
                ASSERT_EQ(t.GetAmount(i), level) << what << ", row " << i;
            EXPECT_EQ(t.FinalBalance(), TMoney()) << what;
            // 31 rows after the payment: at most half a cent of amount and half a cent of
            // interest each, grown by at most 10 % a year for under three years.
            EXPECT_LE(std::llabs((t.GetAmount(t.Count() - 1) - level).Count()), 31 * 100 * 12 / 10)
                << what;
        }
}

TEST(RecastTest, NothingToRecastIsRefused)
{
    TQelTable t;
    t.BuildFromSetup(SmallLoanSetup());
    ExpectError<EQelError>([&] { (void)t.RecastFrom(3, TMoney()); },
                           "No installment follows row 3 to recast");
    ExpectError<EQelError>([&] { (void)t.RecastFrom(4, TMoney()); }, "Row 4 does not exist");
}

} // namespace
