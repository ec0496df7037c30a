/*
 * Keeps the state of a new-instalment dialog. Each setter stores its value and reruns only the
 * steps that depend on it: DateChangeStep derives the month-end flags and the preferred day from
 * the date and the repeat unit, and UntilStep recomputes the until date from the duration while
 * "For" is chosen. The setters of the series fields also switch repeating on. Apply reruns
 * UntilStep and hands every value to the table.
 */
#include "models/NewInstalmentModel.h"

#include "engine/Utilities.h"
#include "models/EditFieldModel.h"

long double TNewInstalmentModel::ClampRate(long double rate)
{
    return ClampEditRate(rate);
}

void TNewInstalmentModel::Preset(TDate date, long double amount, long double rate)
{
    FAmount = amount;
    FRate = ClampRate(rate);
    FDate = date;
    // Starts the until date at the instalment date, so an "Until" series begins from the new date
    // and not from a stale one.
    FUntilDate = date;
    // The date step must come first: DurationUntilDate steps months with the preferred day that it
    // sets.
    DateChangeStep();
    UntilStep();
}

void TNewInstalmentModel::SetDate(TDate date)
{
    FDate = date;
    DateChangeStep();
    UntilStep();
}

void TNewInstalmentModel::SetEveryCount(int count)
{
    FEveryCount = ClampEditCount(count);
    FRepeat = true;
    UntilStep();
}

void TNewInstalmentModel::SetEveryType(TRepeatUnit unit)
{
    FEveryType = unit;
    FRepeat = true;
    // Month-end enabling depends on the unit being months, so changing the unit reruns the date
    // step.
    DateChangeStep();
    UntilStep();
}

void TNewInstalmentModel::SetDurationCount(int count)
{
    FDurationCount = ClampEditCount(count);
    FRepeat = true;
    UntilStep();
}

void TNewInstalmentModel::SetDurationType(TDurationUnit unit)
{
    FDurationType = unit;
    FRepeat = true;
    UntilStep();
}

void TNewInstalmentModel::SetUseFor(bool useFor)
{
    FUseFor = useFor;
    UntilStep();
}

void TNewInstalmentModel::SetUntilDate(TDate date)
{
    FUntilDate = date;
    // UntilStep is not run here; while "For" is chosen, the next UntilStep or Apply overwrites
    // this date.
    FRepeat = true;
}

void TNewInstalmentModel::SetMonthEnd(bool monthEnd)
{
    if (!FMonthEndEnabled)
        return;
    FMonthEnd = monthEnd;
    // Unticking falls back to the date's own day, e.g. 30 for 30 April.
    FPreferredDay = monthEnd ? 31 : DayOfDate(FDate);
    UntilStep();
}

void TNewInstalmentModel::DateChangeStep()
{
    const TYmd ymd = DecodeDate(FDate);
    const int day = int(ymd.Day);
    // A 31st is a month end in any month, so the box is ticked and cannot be unticked.
    if (day == 31) {
        FMonthEnd = true;
        FMonthEndEnabled = false;
    } else {
        // Enabled only on the last day of a shorter month with monthly repeats, e.g. 30 April or
        // 28 February in a non-leap year.
        FMonthEndEnabled =
            day == DaysInMonth(ymd.Year, int(ymd.Month)) && FEveryType == TRepeatUnit::Months;
        if (!FMonthEndEnabled)
            FMonthEnd = false;
    }
    // A ticked box means month ends whatever the day: a box left ticked while the date moves
    // from one month end to a shorter one must not step on that shorter day.
    FPreferredDay = FMonthEnd ? 31 : day;
}

TDate TNewInstalmentModel::DurationUntilDate() const
{
    int n = FDurationCount;
    TDurationUnit unit = FDurationType;
    if (unit == TDurationUnit::Occurrences) {
        // Occurrences count repeat steps, e.g. every 2 months for 3 occurrences gives 6 months.
        n = FEveryCount * FDurationCount;
        unit = TDurationUnit(FEveryType);
    }
    TDate until = FDate;
    switch (unit) {
    case TDurationUnit::Days:
        until = FDate + n;
        break;
    case TDurationUnit::Weeks:
        until = FDate + 7 * n;
        break;
    case TDurationUnit::Months:
        until = StepMonths(n, FPreferredDay, FDate);
        break;
    case TDurationUnit::Years:
    case TDurationUnit::Occurrences:
        until = StepMonths(12 * n, FPreferredDay, FDate);
        break;
    }
    // For 10 Days from 1 March the step gives 11 March, and the series ends on 10 March.
    return until - 1;
}

void TNewInstalmentModel::UntilStep()
{
    if (FUseFor)
        FUntilDate = DurationUntilDate();
}

std::optional<std::string> TNewInstalmentModel::Validate(TDate loanDate) const
{
    // A date equal to the loan date is accepted.
    if (FDate < loanDate)
        return std::string("Instalment date cannot be prior to loan date");
    return std::nullopt;
}

std::size_t TNewInstalmentModel::Apply(TQelTable& table)
{
    // Recomputes a "For" until date from the current values before inserting.
    UntilStep();
    return table.InsertInstalments(FRepeat, ClampEditCount(FEveryCount), FDate,
                                   MoneyFromUnits(FAmount), FRate, FEveryType, FUntilDate,
                                   FPreferredDay);
}
