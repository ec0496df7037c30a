/*
 * Keeps the table-properties values and enforces their rules: each kind's compounding rule, the
 * clamping of the month-end and semi-monthly days, the changed flag and the start-date check. The
 * FLast fields record the last kind, compounding and day count handled. This lets a setter tell a
 * real change from a repeat, and the first value set from a later one.
 */
#include "TableSetupOptionsModel.h"

#include <algorithm>

void TTableSetupOptionsModel::SetAmortType(TAmortType kind)
{
    // The kind is stored even when it repeats, but the rule runs and the flag is set only for a
    // new kind. FLastAmortType starts empty, so the first call always applies the rule and also
    // sets the flag.
    FAmortType = kind;
    if (FLastAmortType == kind)
        return;
    FLastAmortType = kind;
    ApplyAmortType();
    FChanged = true;
}

void TTableSetupOptionsModel::ApplyAmortType()
{
    // An American mortgage keeps Monthly and turns any other compounding into InstalmentFreq. A
    // Canadian mortgage forces SemiAnnual, and every other kind leaves the compounding alone.
    switch (FAmortType) {
    case TAmortType::AmericanMortgage:
        if (FCompoundFreq != TCompoundFreq::Monthly)
            FCompoundFreq = TCompoundFreq::InstalmentFreq;
        break;
    case TAmortType::CanadianMortgage:
        FCompoundFreq = TCompoundFreq::SemiAnnual;
        break;
    default:
        break;
    }
    // A change counts only against a compounding already recorded, so the first time the rule runs
    // nothing is flagged here.
    if (FLastCompoundFreq && FLastCompoundFreq != FCompoundFreq)
        FChanged = true;
    FLastCompoundFreq = FCompoundFreq;
}

void TTableSetupOptionsModel::SetCompoundFreq(TCompoundFreq freq)
{
    FCompoundFreq = freq;
    if (FLastCompoundFreq != freq)
        FChanged = true;
    FLastCompoundFreq = freq;
    // The kind's rule runs after the user's choice. Under a Canadian mortgage, picking Quarterly
    // ends as SemiAnnual, and both steps mark a change.
    ApplyAmortType();
}

void TTableSetupOptionsModel::ChangeMortgageCompounding(int index)
{
    const auto items = MortgageCompoundingItems();
    // Indexes outside the list are ignored, and that includes every index for a kind whose list is
    // empty.
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    SetCompoundFreq(items[static_cast<std::size_t>(index)]);
}

void TTableSetupOptionsModel::SetDaysInYr(TDaysInYear days)
{
    FDaysInYr = days;
    // As with compounding, the first day count set is not counted as a change.
    if (FLastDaysInYr && FLastDaysInYr != days)
        FChanged = true;
    FLastDaysInYr = days;
}

void TTableSetupOptionsModel::SetPV(TMoney pv)
{
    FPV = pv;
    FChanged = true;
}

void TTableSetupOptionsModel::SetStartDate(TDate date)
{
    FStartDate = date;
    FChanged = true;
}

void TTableSetupOptionsModel::SetIntRounding(bool on)
{
    FIntRounding = on;
    FChanged = true;
}

void TTableSetupOptionsModel::SetConstantInt(bool on)
{
    FConstantInt = on;
    FChanged = true;
}

void TTableSetupOptionsModel::SetMonthEndDay(int day)
{
    FMonthEndDay = std::clamp(day, 28, 31);
    FChanged = true;
}

void TTableSetupOptionsModel::SetSMDay1(int day)
{
    FSMDay1 = std::clamp(day, 1, 16);
    // Day 2 is reset from Day 1: a Day 1 of 10 gives 25, and 16 gives 31.
    FSMDay2 = FSMDay1 > 15 ? 31 : FSMDay1 + 15;
    FChanged = true;
}

void TTableSetupOptionsModel::SetSMDay2(int day)
{
    // The allowed range follows Day 1: a Day 1 of 10 allows 23 to 26, and a Day 1 of 16 allows
    // only 31.
    FSMDay2 = std::clamp(day, SMDay2Min(), SMDay2Max());
    FChanged = true;
}

bool TTableSetupOptionsModel::MortgageCompounding() const
{
    return FAmortType == TAmortType::AmericanMortgage || FAmortType == TAmortType::CanadianMortgage;
}

std::vector<TCompoundFreq> TTableSetupOptionsModel::MortgageCompoundingItems() const
{
    switch (FAmortType) {
    case TAmortType::AmericanMortgage:
        return {TCompoundFreq::Monthly, TCompoundFreq::InstalmentFreq};
    case TAmortType::CanadianMortgage:
        return {TCompoundFreq::SemiAnnual};
    default:
        return {};
    }
}

int TTableSetupOptionsModel::MortgageCompoundingIndex() const
{
    const auto items = MortgageCompoundingItems();
    const auto it = std::find(items.begin(), items.end(), FCompoundFreq);
    // Returns -1 when the current compounding is not in the kind's list, as for any compounding
    // under a non-mortgage kind.
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

bool TTableSetupOptionsModel::CheckOK()
{
    // The same day is fine: a first instalment may fall due on the day the loan starts.
    if (FStartDate <= FFirstInstalmentDate)
        return true;
    // Any later start date shows the error through the prompter and refuses OK.
    FPrompter.ShowMessage(kStartAfterFirstMessage, TMessageType::Error, TMessageButtons::OK);
    return false;
}
