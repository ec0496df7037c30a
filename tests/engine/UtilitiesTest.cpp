/*
 * Checks the engine's date, rounding, rate and text helpers against fixed expected values. Date
 * tests step months with a preferred day, step semi-monthly and by instalment frequency, and
 * round-trip serial day numbers across the whole range from kMinDate to kMaxDate. Rounding tests
 * pin ties-to-even behaviour and the EMathError codes raised for money beyond the 64-bit count,
 * for bad divisions and for impossible rate arguments. Text tests format money, rates and dates
 * under default settings and under TFormatSettings installed through FormatSettingsGuard or
 * SetFormatSettings.
 */
#include "engine/Utilities.h"
#include "TestSupport.h"
#include "engine/Errors.h"

#include <cmath>
#include <limits>
#include <random>

namespace {

// One month-stepping case: the number of months to step, the preferred day of month, the start
// date and the date the step must give.
struct StepCase
{
    int months, preferred;
    TYmd from, expected;
};

TEST(StepMonths, KeepsTheLargerDayCutToTheMonth)
{
    // Worked cases: from 2021-01-31 by one month with preferred day 1, the larger day 31 is kept
    // and cut to February's 28; from 2021-02-28 with preferred 31 the step reaches 2021-03-31; the
    // last case shows a step can go past year 9999 into 10000.
    const StepCase cases[] = {
        {1, 1, {2021, 1, 31}, {2021, 2, 28}},   {1, 31, {2021, 2, 28}, {2021, 3, 31}},
        {1, 1, {2021, 2, 28}, {2021, 3, 28}},   {12, 1, {2024, 2, 29}, {2025, 2, 28}},
        {-1, 1, {2021, 1, 15}, {2020, 12, 15}}, {-13, 1, {2021, 1, 15}, {2019, 12, 15}},
        {-12, 1, {2021, 1, 15}, {2020, 1, 15}}, {11, 1, {2021, 1, 15}, {2021, 12, 15}},
        {1, 1, {2021, 12, 15}, {2022, 1, 15}},  {1, 31, {2024, 1, 31}, {2024, 2, 29}},
        {1, 30, {2021, 1, 30}, {2021, 2, 28}},  {1, 30, {2021, 2, 28}, {2021, 3, 30}},
        {3, 31, {2021, 11, 30}, {2022, 2, 28}}, {-24, 1, {2021, 3, 10}, {2019, 3, 10}},
        {1, 1, {9999, 12, 31}, {10000, 1, 31}},
    };
    for (const auto& c : cases) {
        // The result is decoded and compared field by field so the failure message can print both
        // the start and the got date.
        const TYmd got = DecodeDate(
            StepMonths(c.months, c.preferred, Ymd(c.from.Year, c.from.Month, c.from.Day)));
        EXPECT_TRUE(got.Year == c.expected.Year && got.Month == c.expected.Month &&
                    got.Day == c.expected.Day)
            << "StepMonths(" << c.months << ", " << c.preferred << ", " << c.from.Year << "-"
            << c.from.Month << "-" << c.from.Day << ") gave " << got.Year << "-" << got.Month << "-"
            << got.Day;
    }
}

// The split-up step is the step decoded, on every day of four years (a leap year among them)
// and in both directions; the remembered decoding gives DecodeDate's answers, also after its
// entries have been reused.
TEST(StepMonths, SplitUpAndRememberedDatesAgreeWithDecoding)
{
    // Filled by Keep with every stepped date below, then read back through Decode.
    TRecentDates recent;
    // Runs over 2023 to 2026, so the leap day 2024-02-29 is among the start dates.
    for (TDate date = Ymd(2023, 1, 1); date <= Ymd(2026, 12, 31); date += 1) {
        const TYmd from = DecodeDate(date);
        for (const int months : {-13, -1, 1, 3, 6, 12, 25}) {
            for (const int preferred : {1, 28, 29, 30, 31}) {
                // StepMonthsYmd works on decoded fields while StepMonths works on the serial; the
                // assert requires both to name the same day.
                const TYmd got = StepMonthsYmd(months, preferred, from);
                const TDate stepped = StepMonths(months, preferred, date);
                const TYmd expected = DecodeDate(stepped);
                ASSERT_TRUE(got.Year == expected.Year && got.Month == expected.Month &&
                            got.Day == expected.Day)
                    << date.DayNumber() << " by " << months << " months, day " << preferred;
                // Keeps the serial together with the fields StepMonthsYmd gave, which the assert
                // has just proved equal to DecodeDate's.
                recent.Keep(stepped, got);
            }
        }
        // The date itself, a month later and 400 days earlier: Decode must match DecodeDate
        // whether or not the serial was kept.
        for (const TDate again : {date, date + 31, date - 400}) {
            const TYmd got = recent.Decode(again);
            const TYmd expected = DecodeDate(again);
            ASSERT_TRUE(got.Year == expected.Year && got.Month == expected.Month &&
                        got.Day == expected.Day)
                << again.DayNumber();
        }
    }
    // Year 999999 is the year of kMaxDate, so a month past its December leaves the date range.
    EXPECT_THROW((void)StepMonthsYmd(1, 1, TYmd{999999, 12, 1}), EQelError);
    // A serial beyond kMaxDate throws instead of being answered from the kept entries.
    EXPECT_THROW((void)recent.Decode(kMaxDate + 1), EQelError);
}

TEST(NextSemiMonthlyDate, AlternatesAroundTheFifteenth)
{
    // For example 1-05 goes to 1-20 and 1-20 to the 5th of February, while a February 15th lands
    // on the month's last day: the 28th in 2021, the 29th in 2024.
    const std::pair<TYmd, TYmd> cases[] = {
        {{2021, 1, 5}, {2021, 1, 20}},  {{2021, 1, 20}, {2021, 2, 5}},
        {{2021, 1, 31}, {2021, 2, 15}}, {{2021, 2, 15}, {2021, 2, 28}},
        {{2021, 3, 16}, {2021, 3, 31}}, {{2021, 3, 17}, {2021, 4, 2}},
        {{2021, 3, 1}, {2021, 3, 16}},  {{2021, 2, 16}, {2021, 3, 1}},
        {{2024, 2, 14}, {2024, 2, 29}}, {{2024, 2, 15}, {2024, 2, 29}},
        {{2021, 12, 20}, {2022, 1, 5}},
    };
    for (const auto& [from, expected] : cases) {
        const TYmd got = DecodeDate(NextSemiMonthlyDate(Ymd(from.Year, from.Month, from.Day)));
        EXPECT_TRUE(got.Year == expected.Year && got.Month == expected.Month &&
                    got.Day == expected.Day)
            << from.Year << "-" << from.Month << "-" << from.Day << " gave " << got.Year << "-"
            << got.Month << "-" << got.Day;
    }
}

TEST(NextDueDate, StepsByFrequency)
{
    // From 31 January, the day-based frequencies add 1, 7 or 14 days, and the month-based ones
    // keep the preferred day 31 cut to the target month, giving 28 February and 30 April.
    const TDate d = Ymd(2021, 1, 31);
    EXPECT_EQ(NextDueDate(TInstalFreq::Daily, 1, d), d + 1);
    EXPECT_EQ(NextDueDate(TInstalFreq::Weekly, 1, d), d + 7);
    EXPECT_EQ(NextDueDate(TInstalFreq::BiWeekly, 1, d), d + 14);
    EXPECT_EQ(NextDueDate(TInstalFreq::SemiMonthly, 1, d), Ymd(2021, 2, 15));
    EXPECT_EQ(NextDueDate(TInstalFreq::Monthly, 31, d), Ymd(2021, 2, 28));
    EXPECT_EQ(NextDueDate(TInstalFreq::Quarterly, 31, d), Ymd(2021, 4, 30));
    EXPECT_EQ(NextDueDate(TInstalFreq::SemiAnnual, 31, d), Ymd(2021, 7, 31));
    EXPECT_EQ(NextDueDate(TInstalFreq::Annual, 31, d), Ymd(2022, 1, 31));
}

TEST(Calendar, MonthLengthsAndMonthEnds)
{
    // 1900 is divisible by 100 but not by 400, so its February has 28 days; 2000 is divisible by
    // 400 and has 29.
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_TRUE(IsMonthEnd(Ymd(2024, 2, 29)));
    EXPECT_FALSE(IsMonthEnd(Ymd(2024, 2, 28)));
    EXPECT_TRUE(IsMonthEnd(Ymd(2023, 2, 28)));
    EXPECT_EQ(DayOfDate(Ymd(2021, 3, 17)), 17);
}

TEST(Dates, EpochAndKnownSerials)
{
    // Day 0 is 1899-12-30, so 1900-01-01 is serial 2 and earlier dates are negative.
    EXPECT_EQ(Ymd(1899, 12, 30), TDate());
    EXPECT_EQ(Ymd(1900, 1, 1), TDate(2));
    EXPECT_EQ(Ymd(2021, 1, 1), TDate(44197));
    EXPECT_EQ(Ymd(1, 1, 1), TDate(-693593));
    // kMinDate is 0001-01-01, the same serial as the line above.
    EXPECT_EQ(kMinDate, TDate(-693593));
}

TEST(Dates, RoundTripOverTheWholeRange)
{
    // Every day of the first and last years, every 97th day in between, and random days.
    auto check = [](TDate d) {
        const TYmd ymd = DecodeDate(d);
        ASSERT_EQ(EncodeDate(ymd.Year, ymd.Month, ymd.Day), d) << "date " << d;
    };
    // Covers the edges of the range, where an off-by-one in the year or leap count would show
    // first.
    for (TDate d = kMinDate; d < kMinDate + 800; d += 1)
        check(d);
    for (TDate d = kMaxDate - 800; d <= kMaxDate; d += 1)
        check(d);
    for (TDate d = kMinDate; d <= kMaxDate; d += 97)
        check(d);
    // A fixed seed makes the random days the same on every run.
    std::mt19937_64 rng(42);
    // Day numbers are drawn as whole integers and converted to double, so each TDate is a whole
    // day.
    std::uniform_int_distribution<std::int64_t> pick(
        static_cast<std::int64_t>(kMinDate.DayNumber()),
        static_cast<std::int64_t>(kMaxDate.DayNumber()));
    for (int i = 0; i < 100000; ++i)
        check(TDate(static_cast<double>(pick(rng))));
    // kMaxDate decodes to 31 December of year 999999.
    const TYmd last = DecodeDate(kMaxDate);
    EXPECT_EQ(last.Year, 999999);
    EXPECT_EQ(last.Month, 12);
    EXPECT_EQ(last.Day, 31);
}

TEST(Dates, RefusesImpossibleDates)
{
    // 2021 is not a leap year, and year 0 lies before kMinDate's year 1.
    EXPECT_THROW((void)EncodeDate(2021, 2, 29), EQelError);
    EXPECT_THROW((void)EncodeDate(2021, 13, 1), EQelError);
    EXPECT_THROW((void)EncodeDate(0, 12, 31), EQelError);
    EXPECT_THROW((void)DecodeDate(kMinDate - 1), EQelError);
    EXPECT_THROW((void)DecodeDate(TDate(std::numeric_limits<double>::quiet_NaN())), EQelError);
    EXPECT_THROW((void)DecodeDate(TDate(std::numeric_limits<double>::infinity())), EQelError);
    // One month back from 0001-01-15 would fall before kMinDate.
    EXPECT_THROW((void)StepMonths(-1, 1, Ymd(1, 1, 15)), EQelError);
}

TEST(Rounding, HalfToEvenEverywhere)
{
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
    EXPECT_EQ(Round(2.5L), 2);
    EXPECT_EQ(Round(3.5L), 4);
    EXPECT_EQ(Round(-2.5L), -2);
    EXPECT_EQ(RoundDecimals(0, 2.5L), 2);
    EXPECT_EQ(RoundDecimals(0, 3.5L), 4);
    // The stored values of these decimals lie beside the tie, which decides.
    EXPECT_EQ(RoundDecimals(2, 0.125L), 0.12L);
    EXPECT_EQ(RoundDecimals(2, 0.135L), 0.14L);
    EXPECT_EQ(RoundDecimals(2, 1.005L), 1.0L);
    EXPECT_EQ(RoundMoney(12.5L), TMoney(12));
    EXPECT_EQ(RoundMoney(13.5L), TMoney(14));
    EXPECT_EQ(RoundMoney(-12.5L), TMoney(-12));
}

TEST(Rounding, MoneyOutsideTheCountIsAnInvalidOperation)
{
    // 1e19 is beyond the 64-bit count, whose largest value is about 9.22e18.
    ExpectError<EMathError>([] { (void)RoundMoney(1e19L); }, kInvalidOperation);
    ExpectError<EMathError>([] { (void)RoundMoney(-1e19L); }, kInvalidOperation);
    ExpectError<EMathError>([] { (void)RoundMoney(std::numeric_limits<long double>::quiet_NaN()); },
                            kInvalidOperation);
    ExpectError<EMathError>([] { (void)RoundMoney(std::numeric_limits<long double>::infinity()); },
                            kInvalidOperation);
    // 2^63 - 0.5 lies exactly between 2^63 - 1 and 2^63 and rounds to the even one, too large.
    ExpectError<EMathError>([] { (void)RoundMoney(9223372036854775807.5L); }, kInvalidOperation);
    EXPECT_EQ(RoundMoney(9223372036854775807.0L), TMoney(std::numeric_limits<std::int64_t>::max()));
    // -2^63 - 0.5 lies between -2^63 and -2^63 - 1 and rounds to the even -2^63, which still fits.
    EXPECT_EQ(RoundMoney(-9223372036854775807.5L),
              TMoney(std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(RoundMoney(-9223372036854775808.0L),
              TMoney(std::numeric_limits<std::int64_t>::min()));
    // 2^62 - 0.5 rounds to the even neighbour 2^62.
    EXPECT_EQ(Round(4611686018427387903.5L), 4611686018427387904.0L);
    EXPECT_EQ(Round(-0.5L), 0);
    // Round has no money range: 1e30 is already whole and comes back unchanged.
    EXPECT_EQ(Round(1e30L), 1e30L);
}

TEST(Rounding, CheckedDivisionRaisesTheFault)
{
    // A nonzero number over zero is a division by zero, zero over zero is invalid, and 1e4000 over
    // 1e-4000 exceeds long double range.
    ExpectError<EMathError>([] { (void)CheckedDivide(365, 0); }, kDivisionByZero);
    ExpectError<EMathError>([] { (void)CheckedDivide(0, 0); }, kInvalidOperation);
    ExpectError<EMathError>([] { (void)CheckedDivide(1e4000L, 1e-4000L); }, kOverflow);
    EXPECT_EQ(CheckedDivide(365, 5), 73);
}

struct CountCase
{
    TDurationType type;
    TInstalFreq freq;
    int days;
    long double duration;
    std::int64_t expected;
};

TEST(InstalmentCount, ByDurationAndFrequency)
{
    // The counts fit rounding to the nearest whole with ties to even: 1.5 instalments give 2 and
    // 0.5 give 0, 2.5 annual years give 2, and 360 / 7 weeks, about 51.4, give 51.
    const CountCase cases[] = {
        {TDurationType::Months, TInstalFreq::Monthly, 365, 30, 30},
        {TDurationType::Years, TInstalFreq::BiWeekly, 364, 1, 26},
        {TDurationType::Years, TInstalFreq::Daily, 360, 0.5L, 180},
        {TDurationType::Years, TInstalFreq::Monthly, 365, 3, 36},
        {TDurationType::Years, TInstalFreq::Weekly, 365, 1, 52},
        {TDurationType::Years, TInstalFreq::SemiAnnual, 365, 2.5L, 5},
        {TDurationType::Instalments, TInstalFreq::Monthly, 365, 0.5L, 0},
        {TDurationType::Instalments, TInstalFreq::Monthly, 365, 1.5L, 2},
        {TDurationType::Years, TInstalFreq::SemiMonthly, 365, 1, 24},
        {TDurationType::Years, TInstalFreq::Quarterly, 365, 1.75L, 7},
        {TDurationType::Years, TInstalFreq::Annual, 365, 2.5L, 2},
        {TDurationType::Months, TInstalFreq::Quarterly, 365, 18, 6},
        {TDurationType::Years, TInstalFreq::Daily, 365, 10000, 3650000},
        {TDurationType::Years, TInstalFreq::Weekly, 360, 1, 51},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstalmentCount(c.type, c.freq, c.days, c.duration), c.expected)
            << DurationTypeName(c.type) << " " << InstalFreqName(c.freq) << " " << c.days << " "
            << static_cast<double>(c.duration);
}

TEST(PeriodsPerYear, ByFrequency)
{
    EXPECT_EQ(PeriodsPerYear(TInstalFreq::Daily, 365), 365);
    EXPECT_EQ(PeriodsPerYear(TInstalFreq::Weekly, 364), 52);
    // With 364 days a year holds exactly 52 weeks; with 365 the weekly count stays fractional at
    // 365 / 7.
    EXPECT_EQ(PeriodsPerYear(TInstalFreq::Weekly, 365), 365.0L / 7);
    EXPECT_EQ(PeriodsPerYear(TInstalFreq::BiWeekly, 360), 360.0L / 14);
    EXPECT_EQ(PeriodsPerYear(TInstalFreq::SemiMonthly, 365), 24);
    EXPECT_EQ(PeriodsPerYear(TInstalFreq::Monthly, 365), 12);
    EXPECT_EQ(PeriodsPerYear(TInstalFreq::Quarterly, 365), 4);
    EXPECT_EQ(PeriodsPerYear(TInstalFreq::SemiAnnual, 365), 2);
    EXPECT_EQ(PeriodsPerYear(TInstalFreq::Annual, 365), 1);
    EXPECT_EQ(PeriodsPerYear(TCompoundFreq::InstalmentFreq, 365), 1);
}

// Relative distance from the reference b in units of long double epsilon; b is the expected value
// and must not be zero.
long double UlpsApart(long double a, long double b)
{
    return std::fabs(a - b) / (std::numeric_limits<long double>::epsilon() * std::fabs(b));
}

TEST(PeriodicRate, FollowsTheLiteralFormula)
{
    // The factor is the formula evaluated in its own order; equal compounding and periods give
    // rate / 100 / n to within a few ulps, not exactly.
    const long double f = PeriodicRate(10, 12, 12);
    // With 12 compoundings and 12 periods the factor is (1 + 10 / 100 / 12)^(12 / 12) - 1.
    EXPECT_EQ(f, std::pow(1 + 10.0L / 100 / 12, 12.0L / 12) - 1);
    EXPECT_LT(UlpsApart(f, 0.1L / 12), 64);
    EXPECT_LT(UlpsApart(PeriodicRate(12, 12, 12), 0.01L), 64);
    // 10% compounded twice a year over 12 periods: 1.05^(2 / 12) - 1, about 0.0081648.
    EXPECT_EQ(PeriodicRate(10, 2, 12), std::pow(1.05L, 2.0L / 12) - 1);
    EXPECT_NEAR(static_cast<double>(PeriodicRate(10, 2, 12)), 0.0081648, 1e-7);
    EXPECT_EQ(PeriodicRate(10, 12, 365.0L / 31),
              std::pow(1 + 10.0L / 100 / 12, 12 / (365.0L / 31)) - 1);
    EXPECT_EQ(PeriodicRate(0, 12, 12), 0);
}

TEST(PeriodicRate, RaisesOnImpossibleArguments)
{
    ExpectError<EMathError>([] { (void)PeriodicRate(10, 0, 12); }, kDivisionByZero);
    ExpectError<EMathError>([] { (void)PeriodicRate(10, 12, 0); }, kDivisionByZero);
    // Zero rate over zero compoundings is 0 / 0, hence invalid rather than division by zero.
    ExpectError<EMathError>([] { (void)PeriodicRate(0, 0, 12); }, kInvalidOperation);
    // At -1200% over 12 compoundings the base 1 + rate / 100 / 12 is zero, and at -2400% it is
    // negative.
    ExpectError<EMathError>([] { (void)PeriodicRate(-1200, 12, 12); }, kInvalidOperation);
    ExpectError<EMathError>([] { (void)PeriodicRate(-2400, 12, 12); }, kInvalidOperation);
    // An exponent of 1 / 1e-10 on a huge base exceeds long double range.
    ExpectError<EMathError>([] { (void)PeriodicRate(1e30L, 1, 1e-10L); }, kOverflow);
}

TEST(EffectiveAnnualRate, CompoundsTheNominalRate)
{
    // 10% compounded monthly is (1 + 0.1 / 12)^12 - 1, about 10.4713%; twice a year it is 1.05^2 -
    // 1, 10.25%.
    EXPECT_NEAR(static_cast<double>(EffectiveAnnualRate(12, 10)), 10.4713067441297, 1e-12);
    EXPECT_LT(UlpsApart(EffectiveAnnualRate(2, 10), 10.25L), 64);
    ExpectError<EMathError>([] { (void)EffectiveAnnualRate(0, 10); }, kDivisionByZero);
}

TEST(Texts, MoneyRatesFactorsAndDates)
{
    FormatSettingsGuard guard;
    // The raw count carries four decimals shown rounded to two: 976786 is 97.6786 and prints
    // 97.68, and -49 prints 0.00 without a minus sign.
    EXPECT_EQ(MoneyText(TMoney(12345600)), "1,234.56");
    EXPECT_EQ(MoneyText(TMoney()), "0.00");
    EXPECT_EQ(MoneyText(TMoney(-976786000)), "-97,678.60");
    EXPECT_EQ(MoneyText(TMoney(976786)), "97.68");
    EXPECT_EQ(MoneyText(TMoney(1000000000000)), "100,000,000.00");
    EXPECT_EQ(MoneyText(TMoney(-49)), "0.00");
    EXPECT_EQ(MoneyText(TMoney(50)), "0.01");
    // The most negative count, -922,337,203,685,477.5808, prints with two decimals as .58.
    EXPECT_EQ(MoneyText(TMoney(std::numeric_limits<std::int64_t>::min())),
              "-922,337,203,685,477.58");
    EXPECT_EQ(RateText(10), "10.000%");
    EXPECT_EQ(RateText(7.1234L), "7.123%");
    EXPECT_EQ(RateText(0), "0.000%");
    // 10 / 12 in percent prints to 15 significant digits.
    EXPECT_EQ(GeneralText(PeriodicRate(10, 12, 12) * 100), "0.833333333333333");
    EXPECT_EQ(GeneralText(0), "0");
    // Small and large values switch to exponent form with a capital E.
    EXPECT_EQ(GeneralText(0.00001L), "1E-5");
    EXPECT_EQ(GeneralText(10.25L), "10.25");
    EXPECT_EQ(GeneralText(1e20L), "1E20");
    EXPECT_EQ(DateText(Ymd(2021, 3, 7)), "2021-03-07");
    EXPECT_EQ(IsoDateText(Ymd(12014, 5, 13)), "12014-05-13");
    // IsoDateText pads the year to four digits and leaves longer years whole.
    EXPECT_EQ(IsoDateText(Ymd(2, 5, 13)), "0002-05-13");
}

TEST(Texts, FollowTheLocaleSettings)
{
    TFormatSettings german;
    german.DecimalSeparator = ",";
    german.ThousandSeparator = ".";
    german.ShortDateFormat = "dd.MM.yyyy";
    FormatSettingsGuard guard(german);
    EXPECT_EQ(MoneyText(TMoney(12345678900)), "1.234.567,89");
    EXPECT_EQ(RateText(10), "10,000%");
    EXPECT_EQ(GeneralText(10.25L), "10,25");
    EXPECT_EQ(DateText(Ymd(2021, 3, 7)), "07.03.2021");
    // A five-digit year is printed whole under yyyy.
    EXPECT_EQ(DateText(Ymd(12014, 5, 13)), "13.05.12014");

    // Default settings apart from the date pattern.
    TFormatSettings us;
    us.ShortDateFormat = "M/d/yy";
    SetFormatSettings(us);
    // Here yy still prints the full year 2021.
    EXPECT_EQ(DateText(Ymd(2021, 3, 7)), "3/7/2021");
}

TEST(Texts, DatesNameMonthsAndWeekdaysWhereTheFormatDoes)
{
    // Weekdays from the calendar: 1 January 2027 is a Friday, so the 12th is a Tuesday; 1 January
    // 1800 was a Wednesday and 30 December 1899, day 0, a Saturday.
    TFormatSettings french;
    // Index 0 is January; the day name at index 1 is Tuesday, the weekday of 2027-01-12.
    french.ShortMonthNames[0] = "janv.";
    french.LongMonthNames[0] = "janvier";
    french.ShortDayNames[1] = "mar.";
    french.LongDayNames[1] = "mardi";
    // Quoted text is copied literally, two apostrophes give one apostrophe, and a single y prints
    // the whole year.
    const struct
    {
        const char* Pattern;
        TDate Date;
        bool French;
        const char* Expected;
    } cases[] = {
        {"dd MMM yyyy", Ymd(2027, 1, 12), false, "12 Jan 2027"},
        {"d MMMM yy", Ymd(2027, 12, 1), false, "1 December 2027"},
        {"ddd d.M.yyyy", Ymd(2027, 1, 12), false, "Tue 12.1.2027"},
        {"dddd", Ymd(1800, 1, 1), false, "Wednesday"},
        {"ddd", Ymd(1899, 12, 30), false, "Sat"},
        {"dddd d MMMM yyyy", Ymd(2027, 1, 12), true, "mardi 12 janvier 2027"},
        {"d MMM yyyy", Ymd(2027, 1, 12), true, "12 janv. 2027"},
        {"d 'de' MMMM 'de' y", Ymd(2027, 1, 12), true, "12 de janvier de 2027"},
        {"d''MM''yyyy", Ymd(2027, 1, 12), false, "12'01'2027"},
        {"'dd' dd", Ymd(2027, 1, 12), false, "dd 12"},
    };
    for (const auto& c : cases) {
        // Each case starts over from the defaults or from the French copy, so patterns do not
        // carry from case to case.
        TFormatSettings settings = c.French ? french : TFormatSettings{};
        settings.ShortDateFormat = c.Pattern;
        FormatSettingsGuard guard(settings);
        EXPECT_EQ(DateText(c.Date), c.Expected) << c.Pattern;
    }
}

} // namespace
