// Money and dates as types of their own, and the compounding rule every setup shares.

#include "TestSupport.h"

#include "engine/Errors.h"
#include "engine/TableClass.h"
#include "engine/Utilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

// -- What the compiler refuses --------------------------------------------------------------

// Free of run-time cost: the same eight bytes as the raw values, copied as bytes.
static_assert(sizeof(TMoney) == 8 && std::is_trivially_copyable_v<TMoney>);
static_assert(sizeof(TDate) == 8 && std::is_trivially_copyable_v<TDate>);

// No silent conversion either way, nor between the two.
static_assert(!std::is_convertible_v<std::int64_t, TMoney>);
static_assert(!std::is_convertible_v<int, TMoney>);
static_assert(!std::is_convertible_v<TMoney, std::int64_t>);
static_assert(!std::is_convertible_v<double, TDate>);
static_assert(!std::is_convertible_v<TDate, double>);
static_assert(!std::is_convertible_v<TDate, TMoney>);
static_assert(!std::is_convertible_v<TMoney, TDate>);
// `is_convertible` only rules out implicit conversion, so these two lines also forbid an explicit
// cast from a date to money and from money to a date.
static_assert(!std::is_constructible_v<TMoney, TDate>);
static_assert(!std::is_constructible_v<TDate, TMoney>);

// Arithmetic only where it means something: money with money, a date with a day count.
template <typename A, typename B>
concept Addable = requires(A a, B b)
{
    // The concept holds only when the expression compiles, so a negated `static_assert` below
    // proves that no such operator, and no conversion leading to one, exists.
    a + b;
};
template <typename A, typename B>
concept Subtractable = requires(A a, B b)
{
    a - b;
};
static_assert(Addable<TMoney, TMoney> && Subtractable<TMoney, TMoney>);
// Rejecting `TMoney + int` also proves that no implicit constructor lets a raw count slip in on
// either side.
static_assert(!Addable<TMoney, int> && !Addable<int, TMoney> && !Subtractable<TMoney, int>);
static_assert(!Addable<TMoney, TDate> && !Addable<TDate, TMoney>);
static_assert(Addable<TDate, int> && Subtractable<TDate, int> && Subtractable<TDate, TDate>);
static_assert(!Addable<TDate, TDate>);
// The difference of two dates is a `double` day count, not an `int`; the checks on `Ymd(2021, 3,
// 1) - start` compare it with whole numbers.
static_assert(std::is_same_v<decltype(TDate() - TDate()), double>);

// The calls whose arguments used to swap silently.
using TInsert = decltype(&TQelTable::InsertInstalment);
// A member-function pointer is invoked with the table as its first argument; the accepted order is
// row index, date, money, rate.
static_assert(std::is_invocable_v<TInsert, TQelTable&, std::size_t, TDate, TMoney, long double>);
static_assert(!std::is_invocable_v<TInsert, TQelTable&, std::size_t, TMoney, TDate, long double>);
// Raw numbers are refused as well, so a caller must wrap a day number and a count in their types
// before the call compiles.
static_assert(
    !std::is_invocable_v<TInsert, TQelTable&, std::size_t, double, std::int64_t, long double>);
static_assert(!std::is_invocable_v<TInsert, TQelTable&, std::size_t, TDate, long double, TMoney>);

using TStep = decltype(&StepMonths);
// Of the three arguments only the last takes a date, and a raw `double` day number cannot stand in
// for it.
static_assert(std::is_invocable_v<TStep, int, int, TDate>);
static_assert(!std::is_invocable_v<TStep, TDate, int, int>);
static_assert(!std::is_invocable_v<TStep, int, TDate, int>);
static_assert(!std::is_invocable_v<TStep, int, int, double>);

// Balances and as-of dates are refused in raw form too: a bare `int64_t` count and a bare `double`
// day number.
static_assert(
    !std::is_invocable_v<decltype(&TQelTable::SetBalance), TQelTable&, std::size_t, std::int64_t>);
static_assert(!std::is_invocable_v<decltype(&TQelTable::BalanceAsOf), const TQelTable&, double>);

// -- Money ----------------------------------------------------------------------------------

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int64_t>::max();
// The range is asymmetric: the minimum has no positive counterpart, which is why `-min` and `0 -
// min` overflow while `-max` does not.
constexpr std::int64_t kMinCount = std::numeric_limits<std::int64_t>::min();

TEST(Money, SumsAreExactAndLeavingTheCountIsAnInvalidOperation)
{
    EXPECT_EQ(TMoney(3226700) + TMoney(-26700), TMoney(3200000));
    EXPECT_EQ(TMoney(kMaxCount) - TMoney(kMaxCount), TMoney());
    // Reaching the minimum exactly through subtraction is allowed; only stepping past it fails.
    EXPECT_EQ(TMoney(kMinCount + 1) - TMoney(1), TMoney(kMinCount));
    EXPECT_EQ(-TMoney(kMaxCount), TMoney(kMinCount + 1));
    TMoney sum(5);
    sum += TMoney(7);
    sum -= TMoney(2);
    EXPECT_EQ(sum, TMoney(10));

    // The lambdas capture nothing, so each converts to the plain function pointer `op`.
    const struct
    {
        const char* what;
        TMoney (*op)();
    } overflows[] = {
        {"max + 1", [] { return TMoney(kMaxCount) + TMoney(1); }},
        {"min - 1", [] { return TMoney(kMinCount) - TMoney(1); }},
        {"0 - min", [] { return TMoney() - TMoney(kMinCount); }},
        {"-min", [] { return -TMoney(kMinCount); }},
        {"min + min", [] { return TMoney(kMinCount) + TMoney(kMinCount); }},
    };
    // Each operation must throw `EMathError` with `kInvalidOperation`; the `(void)` discards a
    // result that is never produced.
    for (const auto& c : overflows)
        ExpectError<EMathError>([&] { (void)c.op(); }, kInvalidOperation);
}

TEST(Money, UnitsConvertByTenThousandthsRoundingHalfToEven)
{
    const struct
    {
        long double units;
        std::int64_t count;
    } cases[] = {
        {322.67L, 3226700},   {-322.67L, -3226700},
        {0.00005L, 0},        {0.00015L, 2},
        {0.000149L, 1},       {1e-9L, 0},
        {100000, 1000000000}, {922337203685477.5807L, kMaxCount},
    };
    // Units are scaled by 10 000, and halves go to the even count: 0.00005 gives 0.5 and so 0,
    // 0.00015 gives 1.5 and so 2, while 0.000149 gives 1.49 and so 1; 922337203685477.5807 is
    // exactly `kMaxCount`.
    for (const auto& c : cases)
        EXPECT_EQ(MoneyFromUnits(c.units), TMoney(c.count)) << static_cast<double>(c.units);
    EXPECT_EQ(MoneyToUnits(TMoney(3226700)), 322.67L);
    EXPECT_EQ(MoneyToUnits(TMoney(-5)), -0.0005L);
    // 1e15 units is 1e19 ten-thousandths, above `kMaxCount`, so the conversion throws instead of
    // wrapping.
    ExpectError<EMathError>([] { (void)MoneyFromUnits(1e15L); }, kInvalidOperation);
    // The magnitude is unsigned because 2^63, the size of the minimum, does not fit in `int64_t`.
    EXPECT_EQ(MoneyMagnitude(TMoney(kMinCount)), std::uint64_t{1} << 63);
}

// -- Dates ----------------------------------------------------------------------------------

TEST(Date, DaysMoveADateAndSeparateTwo)
{
    const TDate start = Ymd(2021, 1, 31);
    EXPECT_EQ(start + 1, Ymd(2021, 2, 1));
    // Thirty-one days back from 31 January lands on 31 December of the year before.
    EXPECT_EQ(start - 31, Ymd(2020, 12, 31));
    // February 2021 has 28 days, so 31 January to 1 March is 29 days, and the reverse order gives
    // -29.
    EXPECT_EQ(Ymd(2021, 3, 1) - start, 29);
    EXPECT_EQ(start - Ymd(2021, 3, 1), -29);
    EXPECT_LT(start, Ymd(2021, 2, 1));
    // A default date is day zero, 30 December 1899, and `DayNumber` counts from it.
    EXPECT_EQ(TDate(), Ymd(1899, 12, 30));
    EXPECT_EQ(Ymd(2021, 1, 1).DayNumber(), 44197); // the day number table files store
}

// -- Compounding ----------------------------------------------------------------------------

TEST(Compounding, InstalmentFrequencyCompoundsOncePerPeriod)
{
    using C = TCompoundFreq;
    using I = TInstalFreq;
    const struct
    {
        C compound;
        I instal;
        int days;
        C effective;
        long double perYear;
    } cases[] = {
        {C::InstalmentFreq, I::Monthly, 365, C::Monthly, 12},
        {C::InstalmentFreq, I::SemiMonthly, 365, C::SemiMonthly, 24},
        {C::InstalmentFreq, I::Weekly, 364, C::Weekly, 52},
        {C::InstalmentFreq, I::Daily, 360, C::Daily, 360},
        {C::InstalmentFreq, I::Annual, 365, C::Annual, 1},
        {C::Monthly, I::Weekly, 365, C::Monthly, 12},
        {C::SemiAnnual, I::Monthly, 365, C::SemiAnnual, 2},
        {C::Daily, I::Monthly, 364, C::Daily, 364},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(CompoundFreqName(c.compound)) + " / " + InstalFreqName(c.instal) +
                     " / " + std::to_string(c.days));
        // `InstalmentFreq` takes on the instalment's own frequency, and any other setting wins
        // over the instalments. Daily compounding counts per year by the days setting, so 360 or
        // 364 rather than 365.
        EXPECT_EQ(EffectiveCompounding(c.compound, c.instal), c.effective);
        EXPECT_EQ(CompoundingPerYear(c.compound, c.instal, c.days), c.perYear);
    }
    // Within a schedule a period of its own length compounds by its own count.
    EXPECT_EQ(PeriodCompounding(C::InstalmentFreq, 12, 365.0L / 31), 365.0L / 31);
    EXPECT_EQ(PeriodCompounding(C::Monthly, 12, 365.0L / 31), 12);
}

TEST(Compounding, SetupRatesMatchFiguresWorkedAtFiftyDigits)
{
    // Expected figures from (1 + r/m)^(m/n) - 1 and ((1 + r/m)^m - 1) * 100 evaluated with
    // 50-digit decimals.
    const struct
    {
        const char* what;
        long double rate;
        TCompoundFreq compound;
        TInstalFreq instal;
        TDaysInYear days;
        long double factor;
        long double effective;
    } cases[] = {
        {"12 % monthly, compounding with the instalments", 12, TCompoundFreq::InstalmentFreq,
         TInstalFreq::Monthly, TDaysInYear::Days365, 0.01L, 12.682503013196972066120100L},
        {"6 % compounded half-yearly, monthly instalments", 6, TCompoundFreq::SemiAnnual,
         TInstalFreq::Monthly, TDaysInYear::Days365, 0.0049386220311969784108341660882852L, 6.09L},
        {"10 % weekly on 365 days, compounding with the instalments", 10,
         TCompoundFreq::InstalmentFreq, TInstalFreq::Weekly, TDaysInYear::Days365,
         0.0019178082191780821917808219178082L, 10.506508314894990954750774447401L},
    };
    for (const auto& c : cases) {
        TTableSetup s;
        s.NominalRate = c.rate;
        s.CompoundFreq = c.compound;
        s.InstalFreq = c.instal;
        s.DaysInYr = c.days;
        // Fills `IntFactor` and `EffectiveRate` from the four fields set above. For example, 12 %
        // monthly gives 0.12/12 = 0.01 and (1.01^12 - 1) × 100 ≈ 12.6825, while 6 % half-yearly
        // gives 1.03^(1/6) - 1 and (1.03^2 - 1) × 100 = 6.09.
        DeriveSetupRates(s);
        // Both sides are compared as `double`, so the 1e-17 tolerance on a factor near 0.01 asks
        // for agreement to about the last bit of a `double`.
        EXPECT_NEAR(static_cast<double>(s.IntFactor), static_cast<double>(c.factor), 1e-17)
            << c.what;
        EXPECT_NEAR(static_cast<double>(s.EffectiveRate), static_cast<double>(c.effective), 1e-13)
            << c.what;
    }
}

} // namespace
