#pragma once

#include "engine/Date.h"
#include "engine/Money.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

// The engine's figures depend on the x87 80-bit extended type: every rate and factor is an
// extended value and the schedules are reproducible only with 64 mantissa bits.
static_assert(std::numeric_limits<long double>::digits == 64,
              "Tallyrate needs the x87 80-bit long double (amd64)");

/// Kind of amortization. A label: no schedule computation branches on it; the setup
/// restricts the compounding by it.
enum class TAmortType : std::uint8_t
{
    AmericanMortgage,
    CanadianMortgage,
    PersonalLoan,
    CarLoan,
    CustomLoan
};

/// Instalment frequency. `FreqStep` gives the step: days for the first three, months otherwise.
enum class TInstalFreq : std::uint8_t
{
    Daily,
    Weekly,
    BiWeekly,
    SemiMonthly,
    Monthly,
    Quarterly,
    SemiAnnual,
    Annual
};

/// Compounding frequency: the instalment frequencies plus "Installment frequency", which makes
/// compounding follow the instalment periods.
enum class TCompoundFreq : std::uint8_t
{
    Daily,
    Weekly,
    BiWeekly,
    SemiMonthly,
    Monthly,
    Quarterly,
    SemiAnnual,
    Annual,
    InstalmentFreq
};

/// Day-count convention: 360, 364 or 365 days in a year.
enum class TDaysInYear : std::uint8_t
{
    Days360,
    Days364,
    Days365
};

/// Unit of a loan's duration.
enum class TDurationType : std::uint8_t
{
    Years,
    Months,
    Instalments
};

/// The value the setup solves for.
enum class TUnknownValue : std::uint8_t
{
    PresentValue,
    FutureValue,
    InstalmentAmount,
    NominalRate,
    DurationInYears,
    DurationInMonths,
    NumberOfInstalments
};

/// Accumulation period; 1-based, as the accumulation lists store it.
enum class TControlBreak : std::uint8_t
{
    Month = 1,
    Quarter,
    HalfYear,
    Year,
    Final
};

inline constexpr int kAmortTypeCount = 5;
inline constexpr int kInstalFreqCount = 8;
inline constexpr int kCompoundFreqCount = 9;
inline constexpr int kDaysInYearCount = 3;
inline constexpr int kDurationTypeCount = 3;
inline constexpr int kUnknownValueCount = 7;

/// The longest title a table keeps, in characters (a table file holds 80 bytes of Windows-1252).
inline constexpr std::size_t kMaxDescriptionLength = 80;
/// The longest password a table keeps, in characters.
inline constexpr std::size_t kMaxPasswordLength = 8;

/// The table file version this program writes.
inline constexpr std::uint16_t kQelVersion = 491;
/// Days between 1 January of year 1 (day 1 of the old file format) and 30 December 1899.
inline constexpr int kOldDateOffset = 693594;

/// Step between instalments by frequency: days for Daily, Weekly, Bi-Weekly; months otherwise.
inline constexpr std::array<std::uint8_t, kInstalFreqCount> FreqStep = {1, 7, 14, 1, 1, 3, 6, 12};
/// Day counts of the three conventions.
inline constexpr std::array<std::int32_t, kDaysInYearCount> DaysInYearValues = {360, 364, 365};

inline constexpr std::array<const char*, kAmortTypeCount> AmortTypeNames = {
    "American Mortgage", "Canadian Mortgage", "Personal Loan", "Car Loan", "Custom Loan"};
inline constexpr std::array<const char*, kCompoundFreqCount> FreqNames = {
    "Daily",     "Weekly",      "Bi-Weekly", "Semi-Monthly",         "Monthly",
    "Quarterly", "Semi-Annual", "Annual",    "Installment frequency"};
inline constexpr std::array<const char*, kDaysInYearCount> DaysInYearNames = {
    "360 (30 days/month)", "364 (52 weeks/year)", "365 (Standard year)"};
inline constexpr std::array<const char*, kDurationTypeCount> DurationTypeNames = {"Years", "Months",
                                                                                  "Installments"};
inline constexpr std::array<const char*, kUnknownValueCount> UnknownValueNames = {
    "Present Value",     "Future Value",       "Installment Amount",    "Nominal Rate",
    "Duration in Years", "Duration in Months", "Number of Installments"};
/// Accumulation period names, indexed by TControlBreak - 1.
inline constexpr std::array<const char*, 5> ControlBreakNames = {"Month", "Quarter", "Half-year",
                                                                 "Year", "Final"};
/// The five notes of a table; also the value names of the default notes in the settings.
inline constexpr std::array<const char*, 5> NoteNames = {"Lender", "Borrower", "Personal",
                                                         "Printable", "Disclaimer"};

[[nodiscard]] inline const char* AmortTypeName(TAmortType v)
{
    return AmortTypeNames[static_cast<int>(v)];
}
[[nodiscard]] inline const char* InstalFreqName(TInstalFreq v)
{
    return FreqNames[static_cast<int>(v)];
}
[[nodiscard]] inline const char* CompoundFreqName(TCompoundFreq v)
{
    return FreqNames[static_cast<int>(v)];
}
[[nodiscard]] inline const char* DaysInYearName(TDaysInYear v)
{
    return DaysInYearNames[static_cast<int>(v)];
}
[[nodiscard]] inline const char* DurationTypeName(TDurationType v)
{
    return DurationTypeNames[static_cast<int>(v)];
}
[[nodiscard]] inline const char* UnknownValueName(TUnknownValue v)
{
    return UnknownValueNames[static_cast<int>(v)];
}
[[nodiscard]] inline const char* ControlBreakName(TControlBreak v)
{
    return ControlBreakNames[static_cast<int>(v) - 1];
}
/// The day count of a convention: 360, 364 or 365.
[[nodiscard]] inline std::int32_t DaysInYearValue(TDaysInYear v)
{
    return DaysInYearValues[static_cast<int>(v)];
}

/// One loan setup as the setup dialog delivers it to the schedule builder. In memory only.
struct TTableSetup
{
    std::string ShortDesc = "CUSTOM LOAN"; ///< title; the table keeps kMaxDescriptionLength
    TAmortType AmortType = TAmortType::CustomLoan;
    TMoney PV{100000000};         ///< present value: the balance at StartDate
    TMoney FV;                    ///< balance wanted after the last instalment
    TDate StartDate;              ///< the loan date (row 0)
    long double NominalRate = 10; ///< nominal annual rate, percent
    TCompoundFreq CompoundFreq = TCompoundFreq::Monthly;
    long double Duration = 3; ///< in units of DurationType
    TDurationType DurationType = TDurationType::Years;
    TMoney InstalAmt{3226700}; ///< every regular instalment (interest + principal)
    TInstalFreq InstalFreq = TInstalFreq::Monthly;
    TDate FirstDueDate;       ///< date of the first instalment
    TDate SecondDueDate;      ///< second instalment; for Semi-Monthly the second day of the pair
    bool ConstantInt = false; ///< whole and half months use a fixed factor, not a day count
    bool MonthEnd = false;    ///< the later day of each month is the month end
    bool IntRounding = true;  ///< each instalment's interest is rounded to cents
    bool AdjustLast = true;   ///< the last instalment brings the balance to FV
    long double EffectiveRate = 0; ///< effective annual rate, percent
    long double IntFactor = 0;     ///< interest factor of one regular period, a fraction
    TDaysInYear DaysInYr = TDaysInYear::Days365;
    TUnknownValue UnknownValue = TUnknownValue::InstalmentAmount;
};
