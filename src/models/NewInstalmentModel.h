#pragma once

#include "engine/TableClass.h"

#include <optional>
#include <string>

/// Unit of the duration of a series: the repeat units and "Occurrence(s)".
enum class TDurationUnit : std::uint8_t
{
    Days,
    Weeks,
    Months,
    Years,
    Occurrences
};

/// The state and rules of the "New Installments" dialog: one instalment, or a series every so
/// many days, weeks, months or years for a duration or until a date.
///
/// Months and years step from the previous date with a preferred day of the month, so a series
/// started on a month end keeps to month ends when asked to (preferred day 31), and one started
/// on the 30th stays on the 30th where the month has one. The until date of a duration is the
/// day before the step that ends it, so "For 3 Month(s)" from 31 January ends on 29 April.
class TNewInstalmentModel
{
public:
    /// Presets the date, amount (currency units) and rate from a reference row, then runs the
    /// date-change step.
    void Preset(TDate date, long double amount, long double rate);

    // What the user changes. Each runs the rules the dialog applies to that change.
    void SetDate(TDate date);
    void SetAmount(long double amount) { FAmount = amount; }
    /// Brought to 0 ... 100.
    void SetRate(long double rate) { FRate = ClampRate(rate); }
    void SetRepeat(bool repeat) { FRepeat = repeat; }
    void SetEveryCount(int count);
    void SetEveryType(TRepeatUnit unit);
    void SetDurationCount(int count);
    void SetDurationType(TDurationUnit unit);
    /// "For" (true) or "Until" (false).
    void SetUseFor(bool useFor);
    void SetUntilDate(TDate date);
    /// Ticks or unticks "Month-end installments" (only while it is enabled).
    void SetMonthEnd(bool monthEnd);

    [[nodiscard]] TDate Date() const { return FDate; }
    [[nodiscard]] long double Amount() const { return FAmount; }
    [[nodiscard]] long double Rate() const { return FRate; }
    [[nodiscard]] bool Repeat() const { return FRepeat; }
    [[nodiscard]] int EveryCount() const { return FEveryCount; }
    [[nodiscard]] TRepeatUnit EveryType() const { return FEveryType; }
    [[nodiscard]] int DurationCount() const { return FDurationCount; }
    [[nodiscard]] TDurationUnit DurationType() const { return FDurationType; }
    [[nodiscard]] bool UseFor() const { return FUseFor; }
    [[nodiscard]] TDate UntilDate() const { return FUntilDate; }
    [[nodiscard]] bool MonthEnd() const { return FMonthEnd; }
    [[nodiscard]] bool MonthEndEnabled() const { return FMonthEndEnabled; }
    [[nodiscard]] int PreferredDay() const { return FPreferredDay; }

    /// The until date a "For" duration gives, from the date, the counts, the units and the
    /// preferred day.
    [[nodiscard]] TDate DurationUntilDate() const;
    /// The refusal OK shows, if any: a date before the loan date (row 0 must stay first).
    [[nodiscard]] std::optional<std::string> Validate(TDate loanDate) const;
    /// Inserts the instalments (the until date recomputed for "For"); returns the row to
    /// recalculate from.
    [[nodiscard]] std::size_t Apply(TQelTable& table);

    static long double ClampRate(long double rate);

private:
    void DateChangeStep();
    void UntilStep();

    TDate FDate;
    long double FAmount = 0;
    long double FRate = 0;
    bool FRepeat = false;
    int FEveryCount = 1;
    TRepeatUnit FEveryType = TRepeatUnit::Months;
    int FDurationCount = 1;
    TDurationUnit FDurationType = TDurationUnit::Months;
    bool FUseFor = true;
    TDate FUntilDate;
    bool FMonthEnd = false;
    bool FMonthEndEnabled = false;
    int FPreferredDay = 1;
};
