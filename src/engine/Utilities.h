#pragma once

#include "engine/QelTypes.h"

#include <array>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------------------------
// Rounding and checked arithmetic

/// Round to the nearest integer, ties to even (2.5 gives 2, 3.5 gives 4).
[[nodiscard]] inline long double Round(long double x)
{
    // Below 2^62 the integer store rounds exactly as the round instruction would, faster.
    if (x > -4611686018427387904.0L && x < 4611686018427387904.0L)
        return static_cast<long double>(StoreRoundedInt64(x));
    return __builtin_rintl(x);
}

/// Round to `decimals` places, ties to even at the last kept place: Round(x * p) / p with
/// p = 10^decimals built by repeated multiplication.
[[nodiscard]] long double RoundDecimals(int decimals, long double x);

/// a / b, raising "Floating point division by zero" for b = 0 and the overflow or invalid
/// operation error when the quotient is not finite.
[[nodiscard]] long double CheckedDivide(long double a, long double b);

/// Raises the matching floating-point error when x is NaN or infinite; returns x otherwise.
long double CheckFinite(long double x);

/// A count rounded ties-to-even into an int64, range-checked first.
[[nodiscard]] std::int64_t RoundToInt64(long double x);

// ---------------------------------------------------------------------------------------------
// Dates: whole days since 30 December 1899. Years run from 1 without an upper bound in practice
// (a 10,000-year loan ends after the year 12,000).

/// Days from the civil epoch 1970-01-01 to a proleptic Gregorian date (any year, month 1..12).
[[nodiscard]] constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

/// Day 0 of the date scale, 30 December 1899, in days from the civil epoch.
inline constexpr std::int64_t kDateEpoch = DaysFromCivil(1899, 12, 30);
/// The earliest date accepted: 1 January of year 1.
inline constexpr TDate kMinDate{static_cast<double>(DaysFromCivil(1, 1, 1) - kDateEpoch)};
/// The latest date accepted: 31 December 999999.
inline constexpr TDate kMaxDate{static_cast<double>(DaysFromCivil(999999, 12, 31) - kDateEpoch)};

/// A calendar date.
struct TYmd
{
    std::int32_t Year = 1;
    std::int32_t Month = 1;
    std::int32_t Day = 1;
};

/// True for a Gregorian leap year.
[[nodiscard]] bool IsLeapYear(std::int32_t year);

/// The date of year-month-day; raises an error for an impossible date or one outside the range.
[[nodiscard]] TDate EncodeDate(std::int32_t year, std::int32_t month, std::int32_t day);

/// The calendar date of a date value (its whole days); raises an error for a date that is not
/// finite or outside 1 January 1 .. 31 December 999999.
[[nodiscard]] TYmd DecodeDate(TDate date);

/// Days in a month of the Gregorian calendar (month 1..12).
[[nodiscard]] int DaysInMonth(std::int32_t year, int month);

/// The day of the month of a date.
[[nodiscard]] int DayOfDate(TDate date);

/// True when the date is the last day of its month.
[[nodiscard]] bool IsMonthEnd(TDate date);

/// Steps a date by whole months (negative steps go back). The result's day is the larger of the
/// date's own day and the preferred day, cut to the length of the target month: a preferred day
/// of 31 always gives the month end, and restores it after a short month.
[[nodiscard]] TDate StepMonths(int months, int preferredDay, TDate date);
/// StepMonths from a date already split into year, month and day (a valid date).
[[nodiscard]] TDate StepMonthsFrom(int months, int preferredDay, const TYmd& date);
/// Raises the error of a date before the year 1 or after the year 999999.
[[noreturn]] void RaiseDateOutOfRange();

/// StepMonthsFrom's date split into year, month and day (the same rule, the same range error).
/// Inline, as a schedule takes a step for every row.
[[nodiscard]] inline TYmd StepMonthsYmd(int months, int preferredDay, const TYmd& ymd)
{
    // Integer division and remainder truncate toward zero; a remainder below 1 borrows a year.
    const std::int64_t t = static_cast<std::int64_t>(months) + ymd.Month;
    std::int64_t year = ymd.Year + t / 12;
    std::int64_t m = t % 12;
    if (m < 1) {
        m += 12;
        year -= 1;
    }
    if (year < 1 || year > 999999)
        RaiseDateOutOfRange();
    int day = ymd.Day;
    if (preferredDay > day)
        day = preferredDay;
    const int last = DaysInMonth(static_cast<std::int32_t>(year), static_cast<int>(m));
    if (day > last)
        day = last;
    return TYmd{static_cast<std::int32_t>(year), static_cast<std::int32_t>(m), day};
}

/// EncodeDate of a calendar date known to be valid (one a month step made), without the checks.
[[nodiscard]] constexpr TDate ValidYmdDate(const TYmd& ymd)
{
    return TDate(static_cast<double>(
        DaysFromCivil(ymd.Year, static_cast<unsigned>(ymd.Month), static_cast<unsigned>(ymd.Day)) -
        kDateEpoch));
}

/// DecodeDate of the dates a schedule steps from, remembered: a row's date is made by a month
/// step that already knows its year, month and day, and the next step starts from it (or, for
/// semi-monthly rows, from the row before it), so the last few dates made are kept with their
/// calendar dates. A date not kept is decoded as usual, errors included.
class TRecentDates
{
public:
    /// DecodeDate(date), from the kept dates when it is one of them.
    [[nodiscard]] TYmd Decode(TDate date)
    {
        for (std::size_t i = 0; i < FCount; ++i)
            if (FEntries[i].Date == date)
                return FEntries[i].Ymd;
        const TYmd ymd = DecodeDate(date);
        Keep(date, ymd);
        return ymd;
    }
    /// Keeps a date with its calendar date (which must be DecodeDate's answer for it).
    void Keep(TDate date, const TYmd& ymd)
    {
        // Field by field: a whole entry built aside and copied in one piece stalls the next
        // read of the stack (the copy reads 16 bytes that were written as 8 and 4).
        TEntry& entry = FEntries[FNext];
        entry.Date = date;
        entry.Ymd.Year = ymd.Year;
        entry.Ymd.Month = ymd.Month;
        entry.Ymd.Day = ymd.Day;
        FNext = (FNext + 1) % FEntries.size();
        if (FCount < FEntries.size())
            ++FCount;
    }

private:
    struct TEntry
    {
        TDate Date;
        TYmd Ymd;
    };
    std::array<TEntry, 4> FEntries{};
    std::size_t FNext = 0;
    std::size_t FCount = 0;
};

/// The next date of a semi-monthly chain: 15 days on when that stays on or after the 15th,
/// else 15 days before the same day of the next month.
[[nodiscard]] TDate NextSemiMonthlyDate(TDate date);

/// The date of the instalment after `date` for a frequency (months stepped with the preferred
/// day).
[[nodiscard]] TDate NextDueDate(TInstalFreq freq, int preferredDay, TDate date);

// ---------------------------------------------------------------------------------------------
// Periods and rates

/// Periods of a frequency in a year (frequency byte 0..8; 8 and unknown values give 1).
[[nodiscard]] long double PeriodsPerYear(int freq, int daysInYear);
[[nodiscard]] inline long double PeriodsPerYear(TInstalFreq freq, int daysInYear)
{
    return PeriodsPerYear(static_cast<int>(freq), daysInYear);
}
[[nodiscard]] inline long double PeriodsPerYear(TCompoundFreq freq, int daysInYear)
{
    return PeriodsPerYear(static_cast<int>(freq), daysInYear);
}

/// The frequency compounding follows: the instalment frequency for "Installment frequency"
/// (each period compounds once over its own length), else the compounding frequency itself.
[[nodiscard]] constexpr TCompoundFreq EffectiveCompounding(TCompoundFreq compound,
                                                           TInstalFreq instal)
{
    return compound == TCompoundFreq::InstalmentFreq ? static_cast<TCompoundFreq>(instal)
                                                     : compound;
}

/// Compounding periods a year that apply to one period of a schedule, a period being one n-th of
/// a year: n itself for "Installment frequency" (each period compounds once over its own
/// length, so a period of uneven length compounds by its own count), else `perYear`, the
/// periods of the fixed compounding frequency.
[[nodiscard]] constexpr long double PeriodCompounding(TCompoundFreq compound, long double perYear,
                                                      long double periodsPerYear)
{
    return compound == TCompoundFreq::InstalmentFreq ? periodsPerYear : perYear;
}

/// Compounding periods a year of a setup: the periods of its effective compounding frequency.
[[nodiscard]] inline long double CompoundingPerYear(TCompoundFreq compound, TInstalFreq instal,
                                                    int daysInYear)
{
    return PeriodsPerYear(EffectiveCompounding(compound, instal), daysInYear);
}

/// Number of instalments of a duration: the duration itself for "Installments", else the years
/// (months / 12) times the periods a year, rounded ties to even.
[[nodiscard]] std::int64_t InstalmentCount(TDurationType durationType, TInstalFreq freq,
                                           int daysInYear, long double duration);

/// Interest factor of one period: a nominal annual rate (percent) compounding m times a year,
/// over a period that is one n-th of a year: (1 + rate/100/m)^(m/n) - 1, evaluated exactly in
/// that order (stored tables depend on the literal formula). m or n of 0 divides by zero; a
/// rate at or below -100·m % is an invalid operation.
[[nodiscard]] long double PeriodicRate(long double nominalRate, long double compoundPerYear,
                                       long double periodsPerYear);

/// PeriodicRate with its last few answers kept: a schedule repeats a handful of (rate,
/// compounding, period) triples row after row, and the power is most of a row's cost. Answers
/// are the very values PeriodicRate returns (the key compares exactly), so a schedule built with
/// the cache is bit for bit the one built without. Failures are not kept: they raise every time.
class TPeriodicRateCache
{
public:
    /// PeriodicRate(nominalRate, compoundPerYear, periodsPerYear), from the cache when asked
    /// before.
    [[nodiscard]] long double Get(long double nominalRate, long double compoundPerYear,
                                  long double periodsPerYear)
    {
        for (const TEntry& e : FEntries)
            if (e.Used && e.Rate == nominalRate && e.Compound == compoundPerYear &&
                e.Periods == periodsPerYear)
                return e.Factor;
        const long double factor = PeriodicRate(nominalRate, compoundPerYear, periodsPerYear);
        FEntries[FNext] = TEntry{nominalRate, compoundPerYear, periodsPerYear, factor, true};
        FNext = (FNext + 1) % FEntries.size();
        return factor;
    }

private:
    struct TEntry
    {
        long double Rate = 0;
        long double Compound = 0;
        long double Periods = 0;
        long double Factor = 0;
        bool Used = false;
    };
    // Months of 28 to 31 days, and a semi-monthly table's halves, fit with room to spare.
    std::array<TEntry, 8> FEntries{};
    std::size_t FNext = 0;
};

/// Effective annual rate in percent: ((1 + rate/100/m)^m - 1) * 100.
[[nodiscard]] long double EffectiveAnnualRate(long double compoundPerYear, long double nominalRate);

/// Derives a setup's interest factor of one regular period and its effective annual rate from
/// its nominal rate, compounding, instalment frequency and day count, as the setup dialog does.
void DeriveSetupRates(TTableSetup& setup);

/// The folder of the running program, with a trailing separator.
[[nodiscard]] std::string ApplicationFolder();

// ---------------------------------------------------------------------------------------------
// Display texts. The separators and the short date format come from the user's locale, set once
// at start (tests set them explicitly).

/// Number and date format settings. The date pattern uses d and dd (the day), ddd and dddd (the
/// weekday's short and long name), M and MM (the month), MMM and MMMM (its short and long name),
/// any run of y (the full year, five digits after 9999), text in single quotes as it stands
/// ('' for a quote) and any other character as a separator.
struct TFormatSettings
{
    std::string DecimalSeparator = ".";
    std::string ThousandSeparator = ",";
    std::string ShortDateFormat = "M/d/yyyy";
    /// January first.
    std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
    /// Monday first.
    std::array<std::string, 7> ShortDayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    std::array<std::string, 7> LongDayNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                               "Friday", "Saturday", "Sunday"};
};

/// The settings the text accessors use.
[[nodiscard]] const TFormatSettings& FormatSettings();
/// Replaces the settings (once at start; tests restore what they change).
void SetFormatSettings(const TFormatSettings& settings);

/// Money as "#,###,##0.00": the count / 10000 with thousands separators and two decimals
/// (a half cent rounds away from zero, as the display format does).
[[nodiscard]] std::string MoneyText(TMoney amount);
/// A value already in percent as "#0.000%" (10 gives "10.000%").
[[nodiscard]] std::string RateText(long double percent);
/// The general number format: shortest form with at most 15 significant digits, no thousands
/// separator, the locale's decimal separator; exponents as "1E-5".
[[nodiscard]] std::string GeneralText(long double value);
/// A number with a fixed count of decimals (rounded from the extended value, never through
/// double), no thousands separator and the locale's decimal separator: "1234.50".
[[nodiscard]] std::string FixedText(long double value, int decimals);
/// An interest factor (a fraction) as a percentage: factor * 100 in the general format followed
/// by "%" (0.00833… gives "0.833333333333333%").
[[nodiscard]] std::string FactorText(long double factor);
/// A date in the locale's short date format, four-digit years (or more), month and weekday names
/// where the format has them: the one text of a date in every window, page and report.
[[nodiscard]] std::string DateText(TDate date);
/// A date as ISO 8601 "yyyy-mm-dd" (five-digit years after 9999).
[[nodiscard]] std::string IsoDateText(TDate date);
