#pragma once

#include "engine/TableClass.h"

#include <optional>
#include <string>
#include <vector>

/// The values of the table properties dialog, as they are read from and written to a table.
struct TTableOptions
{
    TAmortType AmortType = TAmortType::PersonalLoan;
    TCompoundFreq CompoundFreq = TCompoundFreq::Monthly;
    TDaysInYear DaysInYr = TDaysInYear::Days365;
    long double PresentValue = 0; ///< currency units
    TDate StartDate;
    bool ConstantInt = false;
    int MonthEndDay = 31; ///< 28 ... 31
    int SemiMonthDay1 = 1;
    int SemiMonthDay2 = 16;
    bool IntRounding = false;
};

/// The state and rules of the "Table Properties" dialog: the settings of an open table that can
/// change without building it anew.
///
/// The mortgage kinds restrict the compounding: an American mortgage compounds monthly or at the
/// instalment frequency, a Canadian one semi-annually. The month-end day and the semi-monthly
/// days decide what counts as a whole or half month only with a constant interest factor, so
/// they can be changed only while it is on. The semi-monthly days pair a day from 1 to 15 with
/// one 13 to 16 days later, or 16 with the month's last day (31).
class TTableSetupOptionsModel
{
public:
    /// Fills the dialog from a table's values (the kind applies its compounding rules), with
    /// `firstInstalmentDate` the date of row 1 (none for a table without instalments). The
    /// changed flag is cleared afterwards.
    void Fill(const TTableOptions& values, std::optional<TDate> firstInstalmentDate);
    /// The values of a table, as Fill takes them.
    [[nodiscard]] static TTableOptions FromTable(const TQelTable& table);

    // What the user changes; each sets the changed flag as the dialog's rules say.
    void SetAmortType(TAmortType kind);
    /// A choice in the full compounding list.
    void SetCompoundFreq(TCompoundFreq freq);
    /// A choice in the short list the mortgage kinds show instead (index into Compound2Items).
    void SetCompound2Index(int index);
    void SetDaysInYr(TDaysInYear days);
    void SetPresentValue(long double units);
    void SetStartDate(TDate date);
    void SetIntRounding(bool on);
    void SetConstantInt(bool on);
    /// Brought to 28 ... 31.
    void SetMonthEndDay(int day);
    /// Brought to 1 ... 16; resets Day 2's range and proposes Day 2.
    void SetSemiMonthDay1(int day);
    /// Brought to Day 2's range.
    void SetSemiMonthDay2(int day);

    [[nodiscard]] const TTableOptions& Values() const { return FValues; }
    [[nodiscard]] bool Changed() const { return FChanged; }
    void ClearChanged() { FChanged = false; }
    /// Whether the short compounding list replaces the full one (the mortgage kinds).
    [[nodiscard]] bool Compound2Shown() const;
    /// The short list's items and its selection.
    [[nodiscard]] std::vector<std::string> Compound2Items() const;
    [[nodiscard]] int Compound2Index() const;
    /// The month-end day and semi-monthly fields are enabled only with the constant factor.
    [[nodiscard]] bool DaysEnabled() const { return FValues.ConstantInt; }
    [[nodiscard]] int Day2Min() const { return FDay2Min; }
    [[nodiscard]] int Day2Max() const { return FDay2Max; }

    /// "Present value cannot be negative!" for a negative present value; "Start date cannot be
    /// later than first installment date!" when it is.
    [[nodiscard]] std::optional<std::string> Validate() const;

    /// What writing the values back did.
    struct TResult
    {
        bool Modified = false; ///< the user changed something or the table's values changed
        bool NeedsRecalc = false;
    };
    /// Writes every value through the table's setters.
    TResult Apply(TQelTable& table) const;

    /// The compounding the kind imposes: an American mortgage compounds monthly or at the
    /// instalment frequency, a Canadian one semi-annually.
    void ApplyKindRules();

private:
    TTableOptions FValues;
    std::optional<TDate> FFirstInstalmentDate;
    std::optional<TAmortType> FLastKind;
    TCompoundFreq FLastCompound = TCompoundFreq::Monthly;
    TDaysInYear FLastDays = TDaysInYear::Days365;
    int FDay2Min = 14;
    int FDay2Max = 17;
    bool FChanged = false;
};
