/*
 * Provides date arithmetic, checked maths, interest-rate conversions and the number and date texts
 * shown to the user. Dates are day numbers counted from kDateEpoch: EncodeDate goes from year,
 * month and day to a day number through DaysFromCivil, and DecodeDate goes back through
 * CivilFromDays. The rate functions route every division and power through CheckedDivide,
 * CheckFinite and CompoundBase, so an impossible or overflowing result raises EMathError instead
 * of returning NaN or infinity. Every text function reads one process-wide TFormatSettings, and
 * SetFormatSettings replaces it for all texts made afterwards.
 */
#include "engine/Utilities.h"

#include "engine/Errors.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

[[noreturn]] void RaiseNotFinite(long double x)
{
    // NaN is reported as an invalid operation and an infinity as an overflow.
    throw EMathError(std::isnan(x) ? kInvalidOperation : kOverflow);
}

constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Inverse of DaysFromCivil (days since 1970-01-01 to a proleptic Gregorian date).
TYmd CivilFromDays(std::int64_t z)
{
    // Shifts the count so that 0 falls on a 1 March and the leap day ends each year. Trace for z =
    // 0, the 1970 epoch: z = 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, d 1, m 1, so the
    // year is 1969 + 1 = 1970.
    z += 719468;
    // Subtracting 146096 first makes the division round toward minus infinity for negative z, so
    // each era is exactly 146097 days.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return TYmd{static_cast<std::int32_t>(y + (m <= 2)), static_cast<std::int32_t>(m),
                static_cast<std::int32_t>(d)};
}

TFormatSettings& MutableFormatSettings()
{
    // A function-local static gives one shared instance, built on first use.
    static TFormatSettings settings;
    return settings;
}

// Only the first '.' is replaced. The separator may be longer than one character.
std::string ReplaceDecimalPoint(std::string text)
{
    const auto& separator = FormatSettings().DecimalSeparator;
    if (separator == ".")
        return text;
    const auto pos = text.find('.');
    if (pos != std::string::npos)
        text.replace(pos, 1, separator);
    return text;
}

// Pads the magnitude with zeros to minDigits after the sign, so -5 with minDigits 2 gives "-05".
void AppendNumber(std::string& out, std::int64_t value, int minDigits)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value < 0 ? -value : value);
    const auto digits = static_cast<int>(res.ptr - buf);
    if (value < 0)
        out += '-';
    for (int i = digits; i < minDigits; ++i)
        out += '0';
    out.append(buf, res.ptr);
}

} // namespace

long double RoundDecimals(int decimals, long double x)
{
    // A negative decimals value skips the loop and leaves p = 1, so it rounds to whole units. Ties
    // follow Round's rule.
    if (decimals == 0)
        return Round(x);
    long double p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    return Round(x * p) / p;
}

void RaiseInvalidOperation()
{
    throw EMathError(kInvalidOperation);
}

std::int64_t RoundToInt64(long double x)
{
    return RoundMoney(x).Count();
}

long double CheckedDivide(long double a, long double b)
{
    // 0/0 and NaN/0 count as invalid operations, and any other x/0 as division by zero. A nonzero
    // divisor still has its quotient checked for overflow.
    if (b == 0)
        throw EMathError(a == 0 || std::isnan(a) ? kInvalidOperation : kDivisionByZero);
    return CheckFinite(a / b);
}

long double CheckFinite(long double x)
{
    if (!std::isfinite(x))
        RaiseNotFinite(x);
    return x;
}

bool IsLeapYear(std::int32_t year)
{
    // Gregorian rule: 1900 is not a leap year and 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(std::int32_t year, int month)
{
    if (month == 2 && IsLeapYear(year))
        return 29;
    // The month must be 1..12, because it indexes the table directly; EncodeDate checks it before
    // calling.
    return kMonthDays[static_cast<std::size_t>(month - 1)];
}

TDate EncodeDate(std::int32_t year, std::int32_t month, std::int32_t day)
{
    // The day is checked against the real month length, so 29 February of a common year raises
    // here.
    if (year < 1 || year > 999999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        throw EQelError("Invalid date " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                        std::to_string(day));
    return TDate(static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
        kDateEpoch));
}

TYmd DecodeDate(TDate date)
{
    // NaN or infinity raises before the range check. The upper bound kMaxDate + 1 is exclusive, so
    // any time within the last day is accepted, and floor drops the time of day.
    if (!std::isfinite(date.DayNumber()))
        throw EQelError("Invalid date");
    if (date < kMinDate || date >= kMaxDate + 1)
        RaiseDateOutOfRange();
    return CivilFromDays(static_cast<std::int64_t>(std::floor(date.DayNumber())) + kDateEpoch);
}

int DayOfDate(TDate date)
{
    return DecodeDate(date).Day;
}

bool IsMonthEnd(TDate date)
{
    const TYmd ymd = DecodeDate(date);
    return ymd.Day == DaysInMonth(ymd.Year, ymd.Month);
}

TDate StepMonths(int months, int preferredDay, TDate date)
{
    return StepMonthsFrom(months, preferredDay, DecodeDate(date));
}

TDate StepMonthsFrom(int months, int preferredDay, const TYmd& ymd)
{
    const TYmd stepped = StepMonthsYmd(months, preferredDay, ymd);
    return EncodeDate(stepped.Year, stepped.Month, stepped.Day);
}

void RaiseDateOutOfRange()
{
    throw EQelError("Date out of range (before the year 1 or after the year 999999)");
}

TDate NextSemiMonthlyDate(TDate date)
{
    const TDate a = date + 15;
    // Adding 15 days that lands on day 15 or later stays in the same month (day 1 gives day 16).
    // Otherwise the step crossed a month end, and the date comes from stepping one month with
    // preferred day 1 and going back 15 days.
    if (DayOfDate(a) >= 15)
        return a;
    return StepMonths(1, 1, date) - 15;
}

TDate NextDueDate(TInstalFreq freq, int preferredDay, TDate date)
{
    switch (freq) {
    case TInstalFreq::Daily:
        return date + 1;
    case TInstalFreq::Weekly:
        return date + 7;
    case TInstalFreq::BiWeekly:
        return date + 14;
    case TInstalFreq::SemiMonthly:
        return NextSemiMonthlyDate(date);
    case TInstalFreq::Monthly:
        return StepMonths(1, preferredDay, date);
    case TInstalFreq::Quarterly:
        return StepMonths(3, preferredDay, date);
    case TInstalFreq::SemiAnnual:
        return StepMonths(6, preferredDay, date);
    case TInstalFreq::Annual:
        break;
    }
    // Annual falls through to here, and so would any value outside the listed cases.
    return StepMonths(12, preferredDay, date);
}

long double PeriodsPerYear(int freq, int daysInYear)
{
    const long double days = daysInYear;
    // The cases follow the per-frequency counts InstalmentCount uses (daily, weekly, bi-weekly,
    // semi-monthly, monthly, quarterly, semi-annual). Any other value means one period a year.
    switch (freq) {
    case 0:
        return days;
    case 1:
        return days / 7;
    case 2:
        return days / 14;
    case 3:
        return 24;
    case 4:
        return 12;
    case 5:
        return 4;
    case 6:
        return 2;
    default:
        return 1;
    }
}

std::int64_t InstalmentCount(TDurationType durationType, TInstalFreq freq, int daysInYear,
                             long double duration)
{
    // A duration given in instalments is taken as the count itself. Months become years first, so
    // 18 months semi-monthly gives 1.5 × 24 = 36 and 30 years monthly gives 360.
    if (durationType == TDurationType::Instalments)
        return RoundToInt64(duration);
    long double years = duration;
    if (durationType == TDurationType::Months)
        years = years / 12;
    const long double days = daysInYear;
    switch (freq) {
    case TInstalFreq::Daily:
        return RoundToInt64(years * days);
    case TInstalFreq::Weekly:
        return RoundToInt64(years * days / 7);
    case TInstalFreq::BiWeekly:
        return RoundToInt64(years * days / 14);
    case TInstalFreq::SemiMonthly:
        return RoundToInt64(years * 24);
    case TInstalFreq::Monthly:
        return RoundToInt64(years * 12);
    case TInstalFreq::Quarterly:
        return RoundToInt64(years * 4);
    case TInstalFreq::SemiAnnual:
        return RoundToInt64(years * 2);
    case TInstalFreq::Annual:
        break;
    }
    return RoundToInt64(years);
}

namespace {

// 1 + rate/100/m, the per-compounding-period growth; it must be positive for a real power.
long double CompoundBase(long double nominalRate, long double compoundPerYear)
{
    // For 6% with monthly compounding, the base is 1 + 0.06 / 12 = 1.005. A rate of -100% × m or
    // lower, or NaN, fails the base > 0 test, because pow of a non-positive base has no real
    // value.
    const long double base = 1 + CheckedDivide(CheckFinite(nominalRate) / 100, compoundPerYear);
    if (!(base > 0))
        throw EMathError(kInvalidOperation);
    return base;
}

} // namespace

long double PeriodicRate(long double nominalRate, long double compoundPerYear,
                         long double periodsPerYear)
{
    // The base is raised to compoundings per instalment period. At 6% compounded monthly with
    // monthly instalments, the exponent is 1 and the rate 0.005. With daily compounding over 360
    // days and 30-day periods, it is 1.000166…^30 - 1.
    const long double base = CompoundBase(nominalRate, compoundPerYear);
    const long double exponent = CheckedDivide(compoundPerYear, periodsPerYear);
    return CheckFinite(std::pow(base, exponent)) - 1;
}

long double EffectiveAnnualRate(long double compoundPerYear, long double nominalRate)
{
    // For 6% compounded monthly: (1.005^12 - 1) × 100 ≈ 6.1678.
    const long double base = CompoundBase(nominalRate, compoundPerYear);
    return CheckFinite((CheckFinite(std::pow(base, compoundPerYear)) - 1) * 100);
}

void DeriveSetupRates(TTableSetup& setup)
{
    // Fills the setup's per-instalment factor and effective annual rate from its nominal rate,
    // compounding and frequency, both at the setup's days in a year.
    const int days = DaysInYearValue(setup.DaysInYr);
    const long double m = CompoundingPerYear(setup.CompoundFreq, setup.InstalFreq, days);
    setup.IntFactor = PeriodicRate(setup.NominalRate, m, PeriodsPerYear(setup.InstalFreq, days));
    setup.EffectiveRate = EffectiveAnnualRate(m, setup.NominalRate);
}

std::string ApplicationFolder()
{
    std::error_code ec;
    // Resolves the running executable through Linux's /proc. Any failure falls back to "./". The
    // result always ends in '/'.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "./";
    auto folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

const TFormatSettings& FormatSettings()
{
    return MutableFormatSettings();
}

void SetFormatSettings(const TFormatSettings& settings)
{
    MutableFormatSettings() = settings;
}

std::string MoneyText(TMoney amount)
{
    // The magnitude is in ten-thousandths: dividing by 100 gives cents, rounding half away from
    // zero. For example, 123456750 gives 1234568 cents, shown as "12,345.68" with a comma
    // separator.
    const bool negative = amount < TMoney();
    const std::uint64_t magnitude = MoneyMagnitude(amount);
    std::uint64_t cents = magnitude / 100;
    if (magnitude % 100 >= 50)
        ++cents;
    const std::uint64_t units = cents / 100;
    const auto fraction = static_cast<unsigned>(cents % 100);

    char digits[24];
    const auto res = std::to_chars(digits, digits + sizeof digits, units);
    const auto count = static_cast<int>(res.ptr - digits);
    std::string text;
    // The sign depends on the rounded cents, so -0.0040 shows as "0.00" rather than "-0.00".
    if (negative && cents != 0)
        text += '-';
    const auto& thousands = FormatSettings().ThousandSeparator;
    for (int i = 0; i < count; ++i) {
        // A separator goes before every group of three digits counted from the right: "1234567"
        // gets one before indices 1 and 4.
        if (i > 0 && (count - i) % 3 == 0)
            text += thousands;
        text += digits[i];
    }
    text += FormatSettings().DecimalSeparator;
    text += static_cast<char>('0' + fraction / 10);
    text += static_cast<char>('0' + fraction % 10);
    return text;
}

std::string RateText(long double percent)
{
    char buf[128];
    // Three fixed decimals. A conversion failure shows as "?%".
    const auto res = std::to_chars(buf, buf + sizeof buf, percent, std::chars_format::fixed, 3);
    if (res.ec != std::errc())
        return "?%";
    std::string text(buf, res.ptr);
    // A negative value that rounds to zero loses its sign.
    if (text.rfind("-0.000", 0) == 0 && text.size() == 6)
        text.erase(0, 1);
    return ReplaceDecimalPoint(std::move(text)) + "%";
}

std::string GeneralText(long double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    char buf[64];
    // Up to 15 significant digits. An exponent form is then rewritten with an uppercase E, no '+',
    // and no leading zeros.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string text(buf, res.ptr);
    if (text == "-0")
        text = "0";
    // "1.5e-05" becomes "1.5E-5", "1e+20" becomes "1E20".
    const auto e = text.find('e');
    if (e != std::string::npos) {
        std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        std::string sign;
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            if (exponent[0] == '-')
                sign = "-";
            exponent.erase(0, 1);
        }
        // When the exponent is all zeros, find_first_not_of gives npos, and the min with size - 1
        // keeps one digit, so "00" becomes "0".
        exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
        text = mantissa + "E" + sign + exponent;
    }
    return ReplaceDecimalPoint(std::move(text));
}

std::string FixedText(long double value, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*Lf", decimals, value);
    std::string text(buf);
    const auto point = text.find('.');
    // Only the first point is replaced, as in ReplaceDecimalPoint.
    if (point != std::string::npos)
        text.replace(point, 1, FormatSettings().DecimalSeparator);
    return text;
}

std::string FactorText(long double factor)
{
    // Shows a factor as a percentage, so 0.005 gives "0.5%".
    return GeneralText(factor * 100) + "%";
}

std::string DateText(TDate date)
{
    const TYmd ymd = DecodeDate(date);
    const TFormatSettings& format = FormatSettings();
    const std::string& pattern = format.ShortDateFormat;
    std::string text;
    // One or two letters are the number, three the short name, four or more the long name.
    const auto field = [&text](std::size_t run, std::int32_t number, const std::string& shortName,
                               const std::string& longName) {
        if (run >= 4)
            text += longName;
        else if (run == 3)
            text += shortName;
        else
            AppendNumber(text, number, static_cast<int>(run));
    };
    // Walks the locale's short date pattern, taking each run of one repeated letter as a single
    // field.
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            // Quoted text stands as it is; two quotes in a row are one quote.
            const std::size_t end = pattern.find('\'', i + 1);
            // A closed pair of quotes with nothing between gives one literal quote. A quote that
            // is never closed takes the rest of the pattern as text.
            if (end == i + 1)
                text += '\'';
            else
                text.append(pattern, i + 1,
                            (end == std::string::npos ? pattern.size() : end) - i - 1);
            i = end == std::string::npos ? pattern.size() : end + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        if (c == 'y') {
            // Years always show in full (four digits at least), whatever the locale's pattern.
            AppendNumber(text, ymd.Year, 4);
        } else if (c == 'M') {
            const auto month = static_cast<std::size_t>(ymd.Month - 1);
            field(run, ymd.Month, format.ShortMonthNames[month], format.LongMonthNames[month]);
        } else if (c == 'd') {
            // Day 0 (30 December 1899) was a Saturday, the sixth day of a week from Monday.
            const auto weekday = static_cast<std::size_t>(
                ((static_cast<std::int64_t>(date.DayNumber()) + 5) % 7 + 7) % 7);
            // The double modulo above keeps the weekday in 0..6 even for day numbers before day 0,
            // as the name arrays index from Monday.
            field(run, ymd.Day, format.ShortDayNames[weekday], format.LongDayNames[weekday]);
        } else {
            // Any other character is copied through, as many times as it repeats.
            text.append(run, c);
        }
        i += run;
    }
    return text;
}

std::string IsoDateText(TDate date)
{
    // Same form whatever the format settings: a year of at least four digits (year 5 gives "0005")
    // and a two-digit month and day.
    const TYmd ymd = DecodeDate(date);
    std::string text;
    AppendNumber(text, ymd.Year, 4);
    text += '-';
    AppendNumber(text, ymd.Month, 2);
    text += '-';
    AppendNumber(text, ymd.Day, 2);
    return text;
}
