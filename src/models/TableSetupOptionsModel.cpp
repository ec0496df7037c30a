/*
 * Keeps the working values of the table properties dialog and writes them into a table. Fill loads
 * them, usually from FromTable, and clears the changed flag. Each setter stores a value, clamps it
 * to its range and sets the flag, and SetAmortType also forces the compounding that the
 * amortization kind allows. FLastKind, FLastCompound and FLastDays hold the last values seen, so
 * choosing the same kind, compounding or day count again marks nothing changed. Apply writes every
 * value into the table and reports whether anything changed and whether the table needs
 * recalculating.
 */
#include "models/TableSetupOptionsModel.h"

#include "models/EditFieldModel.h"

#include <algorithm>

void TTableSetupOptionsModel::Fill(const TTableOptions& values,
                                   std::optional<TDate> firstInstalmentDate)
{
    // Resetting FLastKind makes SetAmortType below apply the kind's compounding rules even when
    // the kind is unchanged.
    FLastKind.reset();
    FValues = values;
    FLastCompound = values.CompoundFreq;
    FLastDays = values.DaysInYr;
    // Order matters: the amortization kind may overwrite the compounding just stored, and
    // SemiMonthDay1 must come before SemiMonthDay2 because it sets the second day's allowed range
    // and overwrites the second day.
    SetAmortType(values.AmortType);
    SetConstantInt(values.ConstantInt);
    SetMonthEndDay(values.MonthEndDay);
    SetSemiMonthDay1(values.SemiMonthDay1);
    SetSemiMonthDay2(values.SemiMonthDay2);
    FFirstInstalmentDate = firstInstalmentDate;
    // Each setter above sets the flag, so it is cleared only after all of them have run.
    FChanged = false;
}

TTableOptions TTableSetupOptionsModel::FromTable(const TQelTable& table)
{
    TTableOptions values;
    values.AmortType = table.AmortType();
    values.CompoundFreq = table.CompoundFreq();
    values.DaysInYr = table.DaysInYr();
    values.PresentValue = MoneyToUnits(table.PV());
    values.StartDate = table.StartDate();
    values.ConstantInt = table.ConstantInt();
    // The table keeps the month-end day as an offset from 28: an offset of 3 gives day 31, and
    // Apply subtracts 28 again.
    values.MonthEndDay = table.MonthEndOffset() + 28;
    values.SemiMonthDay1 = table.SemiMonthDay1();
    values.SemiMonthDay2 = table.SemiMonthDay2();
    values.IntRounding = table.IntRounding();
    return values;
}

void TTableSetupOptionsModel::SetAmortType(TAmortType kind)
{
    // Choosing the kind already chosen leaves the values and the changed flag as they were.
    if (FLastKind && *FLastKind == kind)
        return;
    FLastKind = kind;
    FValues.AmortType = kind;
    ApplyKindRules();
    FChanged = true;
}

void TTableSetupOptionsModel::ApplyKindRules()
{
    TCompoundFreq& freq = FValues.CompoundFreq;
    // An American mortgage keeps monthly compounding and otherwise compounds at the instalment
    // frequency; a Canadian one always compounds semi-annually; other kinds keep their
    // compounding.
    if (FValues.AmortType == TAmortType::AmericanMortgage) {
        if (freq != TCompoundFreq::Monthly)
            freq = TCompoundFreq::InstalmentFreq;
    } else if (FValues.AmortType == TAmortType::CanadianMortgage) {
        freq = TCompoundFreq::SemiAnnual;
    }
    if (freq != FLastCompound) {
        FLastCompound = freq;
        FChanged = true;
    }
}

void TTableSetupOptionsModel::SetCompoundFreq(TCompoundFreq freq)
{
    FValues.CompoundFreq = freq;
    if (freq != FLastCompound) {
        FLastCompound = freq;
        FChanged = true;
    }
}

void TTableSetupOptionsModel::SetCompound2Index(int index)
{
    // Any kind but the American mortgage maps to semi-annual, the only item listed for a Canadian
    // mortgage; for an American one index 0 is monthly and 1 the instalment frequency, matching
    // Compound2Items.
    TCompoundFreq freq = TCompoundFreq::SemiAnnual;
    if (FValues.AmortType == TAmortType::AmericanMortgage)
        freq = index == 0 ? TCompoundFreq::Monthly : TCompoundFreq::InstalmentFreq;
    SetCompoundFreq(freq);
}

bool TTableSetupOptionsModel::Compound2Shown() const
{
    return FValues.AmortType == TAmortType::AmericanMortgage ||
           FValues.AmortType == TAmortType::CanadianMortgage;
}

std::vector<std::string> TTableSetupOptionsModel::Compound2Items() const
{
    if (FValues.AmortType == TAmortType::CanadianMortgage)
        return {"Semi-Annual"};
    return {"Monthly", "Installment frequency"};
}

int TTableSetupOptionsModel::Compound2Index() const
{
    if (FValues.AmortType == TAmortType::AmericanMortgage)
        return FValues.CompoundFreq == TCompoundFreq::Monthly ? 0 : 1;
    return 0;
}

void TTableSetupOptionsModel::SetDaysInYr(TDaysInYear days)
{
    FValues.DaysInYr = days;
    if (days != FLastDays) {
        FLastDays = days;
        FChanged = true;
    }
}

void TTableSetupOptionsModel::SetPresentValue(long double units)
{
    FValues.PresentValue = units;
    FChanged = true;
}

void TTableSetupOptionsModel::SetStartDate(TDate date)
{
    FValues.StartDate = date;
    FChanged = true;
}

void TTableSetupOptionsModel::SetIntRounding(bool on)
{
    FValues.IntRounding = on;
    FChanged = true;
}

void TTableSetupOptionsModel::SetConstantInt(bool on)
{
    FValues.ConstantInt = on;
    FChanged = true;
}

void TTableSetupOptionsModel::SetMonthEndDay(int day)
{
    FValues.MonthEndDay = std::clamp(day, 28, 31);
    FChanged = true;
}

void TTableSetupOptionsModel::SetSemiMonthDay1(int day)
{
    // The second day follows the first: a first day of 5 allows 18 to 21 and defaults to 20, while
    // a first day of 16 fixes the second at 31.
    day = std::clamp(day, 1, 16);
    FValues.SemiMonthDay1 = day;
    if (day > 15) {
        FDay2Min = FDay2Max = 31;
    } else {
        FDay2Min = day + 13;
        FDay2Max = day + 16;
    }
    FValues.SemiMonthDay2 = day == 16 ? 31 : day + 15;
    FChanged = true;
}

void TTableSetupOptionsModel::SetSemiMonthDay2(int day)
{
    // Clamped to the range SetSemiMonthDay1 last set, so that setter must run first.
    FValues.SemiMonthDay2 = std::clamp(day, FDay2Min, FDay2Max);
    FChanged = true;
}

std::optional<std::string> TTableSetupOptionsModel::Validate() const
{
    // A negative loan runs the schedule into a negative final balance; the setup wizard refuses
    // it too.
    if (FValues.PresentValue < 0)
        return std::string("Present value cannot be negative!");
    // The start date is checked only when a first instalment date was given to Fill.
    if (FFirstInstalmentDate && FValues.StartDate > *FFirstInstalmentDate)
        return std::string("Start date cannot be later than first installment date!");
    return std::nullopt;
}

TTableSetupOptionsModel::TResult TTableSetupOptionsModel::Apply(TQelTable& table) const
{
    // Read before the setters below write, so the comparison sees the table's old values.
    const TTableOptions before = FromTable(table);
    // The present value is compared as money, after conversion from units, rather than as the
    // floating value the dialog holds.
    const TMoney pv = MoneyFromUnits(FValues.PresentValue);
    const bool differs =
        before.AmortType != FValues.AmortType || before.CompoundFreq != FValues.CompoundFreq ||
        before.DaysInYr != FValues.DaysInYr || table.PV() != pv ||
        before.StartDate != FValues.StartDate || before.ConstantInt != FValues.ConstantInt ||
        before.MonthEndDay != FValues.MonthEndDay ||
        before.SemiMonthDay1 != FValues.SemiMonthDay1 ||
        before.SemiMonthDay2 != FValues.SemiMonthDay2 || before.IntRounding != FValues.IntRounding;
    table.SetAmortType(FValues.AmortType);
    table.SetCompoundFreq(FValues.CompoundFreq);
    table.SetDaysInYr(FValues.DaysInYr);
    table.SetPV(pv);
    table.SetStartDate(FValues.StartDate);
    table.SetConstantInt(FValues.ConstantInt);
    table.SetMonthEndOffset(FValues.MonthEndDay - 28);
    table.SetSemiMonthDay1(FValues.SemiMonthDay1);
    table.SetSemiMonthDay2(FValues.SemiMonthDay2);
    table.SetIntRounding(FValues.IntRounding);
    // Changed when the dialog touched a value or any value differs from the table's; the second
    // part reports whether the written values leave the table needing a recalculation.
    return {FChanged || differs, table.NeedsRecalc()};
}
