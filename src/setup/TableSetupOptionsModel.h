#pragma once

#include "QelTypes.h"
#include "setup/Prompter.h"

#include <optional>
#include <vector>

// The table properties dialog without its widgets: the settings of an open table that can change
// without building it anew, the kind's compounding rule, the semi-monthly day ranges, the
// changed flag and the start-date check. The table window fills it from the table with the
// setters, clears the changed flag, shows the dialog and on OK reads the values back.

/// The error when the loan would start after its first instalment.
inline constexpr const char* kStartAfterFirstMessage =
    "Start date cannot be later than first installment date!";

class TTableSetupOptionsModel
{
public:
    /// A model that asks through `prompter`, which must outlive it.
    explicit TTableSetupOptionsModel(TPrompter& prompter) : FPrompter(prompter) {}

    // ---- Values, set by the caller while filling and by the user's changes ----------------------

    /// A kind chosen: its compounding rule applies (an American mortgage compounds monthly or
    /// with the instalments, a Canadian one semi-annually). The first kind set always applies.
    void SetAmortType(TAmortType kind);
    /// The full list's compounding, then the kind's rule; a compounding other than the one
    /// last handled marks a change.
    void SetCompoundFreq(TCompoundFreq freq);
    /// A row of the mortgage compounding list: Monthly or "Installment frequency".
    void ChangeMortgageCompounding(int index);
    void SetDaysInYr(TDaysInYear days);
    /// Present value as a money count.
    void SetPV(TMoney pv);
    void SetStartDate(TDate date);
    void SetIntRounding(bool on);
    /// Checking the constant factor offers its month-end and semi-monthly days.
    void SetConstantInt(bool on);
    /// The default month-end day, 28 to 31 (the table keeps day - 28).
    void SetMonthEndDay(int day);
    /// Day 1 of semi-monthly instalments, 1 to 16: Day 2 may then lie 13 to 16 days later (the
    /// 31st alone after the 16th, the 31st standing for the month's last day) and is proposed
    /// 15 days later.
    void SetSMDay1(int day);
    /// Day 2, clamped to the range Day 1 allows.
    void SetSMDay2(int day);
    /// The date of the table's first instalment (row 1), for the start-date check.
    void SetFirstInstalmentDate(TDate date) { FFirstInstalmentDate = date; }
    void ClearChanged() { FChanged = false; }

    [[nodiscard]] TAmortType AmortType() const { return FAmortType; }
    /// The selection of the full compounding list.
    [[nodiscard]] TCompoundFreq CompoundFreq() const { return FCompoundFreq; }
    [[nodiscard]] TDaysInYear DaysInYr() const { return FDaysInYr; }
    [[nodiscard]] TMoney PV() const { return FPV; }
    [[nodiscard]] TDate StartDate() const { return FStartDate; }
    [[nodiscard]] bool IntRounding() const { return FIntRounding; }
    [[nodiscard]] bool ConstantInt() const { return FConstantInt; }
    [[nodiscard]] int MonthEndDay() const { return FMonthEndDay; }
    /// The table's month-end offset: day - 28, 0 to 3.
    [[nodiscard]] int MonthEndOffset() const { return FMonthEndDay - 28; }
    [[nodiscard]] int SMDay1() const { return FSMDay1; }
    [[nodiscard]] int SMDay2() const { return FSMDay2; }
    [[nodiscard]] int SMDay2Min() const { return FSMDay1 > 15 ? 31 : FSMDay1 + 13; }
    [[nodiscard]] int SMDay2Max() const { return FSMDay1 > 15 ? 31 : FSMDay1 + 16; }
    /// True once anything was changed since the last ClearChanged.
    [[nodiscard]] bool Changed() const { return FChanged; }

    /// The month-end and semi-monthly days are offered only with the constant factor.
    [[nodiscard]] bool ConstantIntDaysEnabled() const { return FConstantInt; }
    [[nodiscard]] bool MortgageCompounding() const;
    [[nodiscard]] std::vector<TCompoundFreq> MortgageCompoundingItems() const;
    [[nodiscard]] int MortgageCompoundingIndex() const;

    /// OK: refused with the error when the start date is later than the first instalment.
    [[nodiscard]] bool CheckOK();

private:
    void ApplyAmortType();

    TPrompter& FPrompter;
    TAmortType FAmortType = TAmortType::CustomLoan;
    TCompoundFreq FCompoundFreq = TCompoundFreq::Monthly;
    TDaysInYear FDaysInYr = TDaysInYear::Days365;
    TMoney FPV = 0;
    TDate FStartDate = 0;
    TDate FFirstInstalmentDate = 0;
    bool FIntRounding = true;
    bool FConstantInt = false;
    int FMonthEndDay = 31;
    int FSMDay1 = 1;
    int FSMDay2 = 16;
    bool FChanged = false;
    std::optional<TAmortType> FLastAmortType;
    std::optional<TCompoundFreq> FLastCompoundFreq;
    std::optional<TDaysInYear> FLastDaysInYr;
};
