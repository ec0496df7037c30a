#pragma once

#include "engine/QelTypes.h"
#include "models/Prompter.h"
#include "persistence/SetupFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The table setup wizard without its widgets: every value of its four pages, the values it
// derives (interest factor, effective rate, the summary), the instalment-date rules, the
// computation of the unknown value and the setup files. The form shows these values, forwards
// the user's changes to the Change... methods and shows what the model asks through its prompter.
//
// Periods and rates. With d days in a year (360, 364, 365), the instalment frequency has p
// periods a year and the compounding m (Daily d, Weekly d/7, Bi-Weekly d/14, Semi-Monthly 24,
// Monthly 12, Quarterly 4, Semi-Annual 2, Annual 1; "Installment frequency" makes m = p). The
// interest factor of one instalment period is (1 + rate/100/m)^(m/p) - 1 and the effective annual
// rate ((1 + rate/100/m)^m - 1) * 100. The number of instalments N is the duration in its unit
// turned into periods and rounded half to even; it is never stored.
//
// Computed state. Once the unknown value has been computed (or a setup loaded) the values are
// consistent and the summary holds real totals; any change of a value that enters the
// computation makes the setup need computing again, and only a computed setup may be saved or
// compared.

/// The wizard's pages, in tab order.
enum class TSetupPage : std::uint8_t
{
    Comparisons,
    AmortDetails,
    ScheduleDetails,
    Confirmation
};

/// The navigation buttons shown on a page.
struct TPageButtons
{
    bool Back = false;
    bool Next = false;
    bool Finish = false;
};

/// One line of the confirmation page: the caption and the value as text.
struct TConfirmationLine
{
    std::string Caption;
    std::string Text;
};

/// The text the summary shows while the setup needs computing.
inline constexpr const char* kSummaryPending = "__________";
/// The warning when no instalment count can pay the loan off.
inline constexpr const char* kInfiniteDurationMessage =
    "Current installment amount leads to infinite loan duration!\n"
    "Please review and correct installment amount.";
/// The error when a semi-monthly pair of dates is not half a month apart.
inline constexpr const char* kSemiMonthlyMessage =
    "Number of days between first and second Installment does not constitute a valid "
    "semi-monthly period!";

class TSetupModel
{
public:
    /// A model that asks its questions through `prompter`, which must outlive it. It starts
    /// with the built-in default values; Open brings it to the state the wizard opens in.
    explicit TSetupModel(TPrompter& prompter);

    // ---- Values ------------------------------------------------------------------------------

    [[nodiscard]] const std::string& ShortDesc() const { return FShortDesc; }
    [[nodiscard]] TAmortType AmortType() const { return FAmortType; }
    [[nodiscard]] TInstalFreq InstalFreq() const { return FInstalFreq; }
    /// The selection of the full compounding list (also while a mortgage shows its own list).
    [[nodiscard]] TCompoundFreq CompoundFreq() const { return FCompoundFreq; }
    [[nodiscard]] TDaysInYear DaysInYr() const { return FDaysInYr; }
    /// Present value in currency units, two decimals.
    [[nodiscard]] long double PV() const { return FPV; }
    /// Future value (the balance wanted after the last instalment), currency units.
    [[nodiscard]] long double FV() const { return FFV; }
    /// Instalment amount, currency units.
    [[nodiscard]] long double InstalAmt() const { return FInstalAmt; }
    /// Nominal annual rate in percent, 0 to 999, four decimals.
    [[nodiscard]] long double NominalRate() const { return FNominalRate; }
    /// Duration in units of DurationType, 1 to 10000, two decimals.
    [[nodiscard]] long double Duration() const { return FDuration; }
    [[nodiscard]] TDurationType DurationType() const { return FDurationType; }
    [[nodiscard]] TUnknownValue UnknownValue() const { return FUnknownValue; }
    [[nodiscard]] TDate StartDate() const { return FStartDate; }
    [[nodiscard]] TDate FirstDueDate() const { return FFirstDueDate; }
    [[nodiscard]] TDate SecondDueDate() const { return FSecondDueDate; }
    [[nodiscard]] bool FirstDueDateUserSet() const { return FFirstUserSet; }
    [[nodiscard]] bool SecondDueDateUserSet() const { return FSecondUserSet; }
    [[nodiscard]] bool ConstantInt() const { return FConstantInt; }
    [[nodiscard]] bool MonthEnd() const { return FMonthEnd; }
    [[nodiscard]] bool IntRounding() const { return FIntRounding; }
    [[nodiscard]] bool AdjustLast() const { return FAdjustLast; }
    /// Effective annual rate, percent.
    [[nodiscard]] long double EffectiveRate() const { return FEffectiveRate; }
    /// Interest factor of one instalment period, a fraction.
    [[nodiscard]] long double IntFactor() const { return FIntFactor; }
    /// Principal, interest and total of the summary, as money counts (valid when computed).
    [[nodiscard]] TMoney Principal() const { return FPrincipal; }
    [[nodiscard]] TMoney Interest() const { return FInterest; }
    [[nodiscard]] TMoney Total() const { return FTotal; }
    [[nodiscard]] bool NeedsCompute() const { return FNeedsCompute; }

    /// Periods a year of the instalment frequency (p).
    [[nodiscard]] long double InstalmentsPerYear() const;
    /// Compounding periods a year (m), "Installment frequency" giving p.
    [[nodiscard]] long double CompoundingsPerYear() const;
    /// The number of instalments N of the current duration.
    [[nodiscard]] std::int64_t InstalmentCountNow() const;

    // ---- What the form shows enabled, visible or listed ----------------------------------------

    /// "Constant interest factor" is offered for semi-monthly and longer periods only.
    [[nodiscard]] bool ConstantIntEnabled() const { return FConstantIntEnabled; }
    /// The second instalment date is chosen only for semi-monthly instalments.
    [[nodiscard]] bool SecondDueDateEnabled() const { return FSecondDueDateEnabled; }
    [[nodiscard]] bool MonthEndEnabled() const { return FMonthEndEnabled; }
    /// True for the mortgage kinds, which show their own short compounding list.
    [[nodiscard]] bool MortgageCompounding() const;
    /// The items of the mortgage compounding list: Monthly and "Installment frequency" for an
    /// American mortgage, Semi-Annual alone for a Canadian one, none otherwise.
    [[nodiscard]] std::vector<TCompoundFreq> MortgageCompoundingItems() const;
    /// The selected row of the mortgage compounding list, or -1.
    [[nodiscard]] int MortgageCompoundingIndex() const;
    /// "&Unknown Value" and "Co&mpute unknown" are enabled while the setup needs computing;
    /// saving, saving as default and comparing only when it is computed.
    [[nodiscard]] bool ComputeEnabled() const { return FNeedsCompute; }
    [[nodiscard]] bool SaveEnabled() const { return !FNeedsCompute; }

    // ---- The user's changes --------------------------------------------------------------------

    /// The short description: upper case, at most 80 characters.
    void ChangeShortDesc(const std::string& text);
    /// A kind of amortization chosen: its compounding rule applies; the effective rate is
    /// recomputed, and when the compounding it imposes changes the compounding frequency, the
    /// interest factor too and the setup needs computing.
    void ChangeAmortType(TAmortType kind);
    /// An instalment frequency chosen: constant-factor availability, both dates re-derived,
    /// interest factor (and effective rate under "Installment frequency"), needs computing.
    void ChangeInstalFreq(TInstalFreq freq);
    /// A compounding chosen in the full list. Only a change of the compounding frequency itself
    /// ("Installment frequency" counts as the instalment frequency) changes the rates and makes
    /// the setup need computing.
    void ChangeCompoundFreq(TCompoundFreq freq);
    /// A row of the mortgage compounding list chosen; it sets the full list's compounding.
    void ChangeMortgageCompounding(int index);
    /// Days in a year chosen: rates change only when a period is counted in days (Daily, Weekly
    /// or Bi-Weekly instalments or compounding).
    void ChangeDaysInYr(TDaysInYear days);
    /// Money typed into a field, rounded to two decimals; the setup needs computing.
    void ChangePV(long double value);
    void ChangeFV(long double value);
    void ChangeInstalAmt(long double value);
    /// The nominal rate (percent), clamped to 0..999 and rounded to four decimals; both rates
    /// are recomputed from it and the setup needs computing. An empty field counts as 0.
    void ChangeNominalRate(long double percent);
    /// The duration, clamped to 1..10000 and rounded to two decimals; needs computing.
    void ChangeDuration(long double value);
    void ChangeDurationType(TDurationType type);
    void ChangeUnknownValue(TUnknownValue unknown);
    /// The loan date. Nothing is re-derived until the caption is clicked or the frequency changes.
    void ChangeStartDate(TDate date);
    /// Clicking the caption "Loan date": the instalment dates are derived again.
    void ClickStartDateCaption();
    /// The user sets the first instalment date: it stays user-set; the second follows it.
    void ChangeFirstDueDate(TDate date);
    /// The user sets the second instalment date: it stays user-set.
    void ChangeSecondDueDate(TDate date);
    /// The user ticks or clears "Month-end installments"; for other than semi-monthly
    /// instalments the second date is derived again with the month end (or the loan date's day).
    void ClickMonthEnd(bool checked);
    void ChangeConstantInt(bool checked);
    void ChangeIntRounding(bool checked);
    void ChangeAdjustLast(bool checked);

    // ---- Rules ---------------------------------------------------------------------------------

    /// The compounding the kind imposes: an American mortgage compounds monthly or at the
    /// instalment frequency (anything other than Monthly becomes "Installment frequency"), a
    /// Canadian mortgage semi-annually; the loans keep the chosen compounding.
    void ApplyAmortType();
    /// A first instalment date set by the user on or after the loan date stays; otherwise it is
    /// the next due date after the loan date and the second date is derived after it.
    void DeriveFirstDueDate();
    /// The second instalment date from the first (see the source for the rule of each
    /// frequency), then the month-end option.
    void DeriveSecondDueDate();
    /// Enables and ticks "Month-end installments" from the instalment dates.
    void UpdateMonthEndOption();
    /// For semi-monthly instalments, checks that the two dates are half a month apart: 15 days,
    /// or 12 to 18 days with days of the month 13 to 16 apart (the earlier at most the 15th), or
    /// the 16th and the 31st. Otherwise shows the error and returns false.
    [[nodiscard]] bool CheckSemiMonthly();

    /// The effective rate from the nominal rate and the compounding.
    void UpdateEffectiveRate();
    /// The interest factor from the nominal rate, the compounding and the instalment frequency.
    void UpdateIntFactor();
    /// The summary: principal = PV - FV, total = N instalments (rounded to cents), interest =
    /// total - principal.
    void UpdateTotals();
    void SetNeedsCompute(bool needsCompute);

    /// Solves for the unknown value and writes it into its field (which makes the setup need
    /// computing, and for the rate recomputes both derived rates from the rounded rate). Returns
    /// false, after the warning, when no finite duration exists. A failing financial
    /// computation raises EFinanceError (named after it) or EMathError; on every failure no field
    /// changes.
    [[nodiscard]] bool ComputeUnknown();
    /// "Co&mpute unknown": ComputeUnknown, then the summary, then the computed state.
    bool Compute();

    // ---- Pages ---------------------------------------------------------------------------------

    /// The buttons shown on a page.
    [[nodiscard]] static TPageButtons PageButtons(TSetupPage page);
    /// Asked before any page change (Next, Back or a tab): leaving the schedule details runs
    /// CheckSemiMonthly; false keeps the page.
    [[nodiscard]] bool LeavePage(TSetupPage page);
    /// The caption above the dates: "<frequency> Installments".
    [[nodiscard]] std::string ScheduleCaption() const;

    // ---- Texts ---------------------------------------------------------------------------------

    /// The effective rate in the general format followed by "%".
    [[nodiscard]] std::string EffectiveRateText() const;
    /// The interest factor times 100 in the general format followed by "%".
    [[nodiscard]] std::string IntFactorText() const;
    /// The summary amounts as ",0.00;(,0.00)", or underscores while the setup needs computing.
    [[nodiscard]] std::string PrincipalText() const;
    [[nodiscard]] std::string InterestText() const;
    [[nodiscard]] std::string TotalText() const;
    /// The money fields as they show: present value ",0.00", the others ",0.00;(,0.00)".
    [[nodiscard]] std::string PVText() const;
    [[nodiscard]] std::string FVText() const;
    [[nodiscard]] std::string InstalAmtText() const;
    /// The rate with four decimals, the duration with two.
    [[nodiscard]] std::string NominalRateText() const;
    [[nodiscard]] std::string DurationText() const;
    /// The confirmation page: 21 captions with their texts.
    [[nodiscard]] std::vector<TConfirmationLine> ConfirmationLines() const;

    // ---- The result ----------------------------------------------------------------------------

    /// The setup handed to the schedule builder: money as counts (Round(value * 10000)), the
    /// compounding of the full list, the rates as they are now (computed or not).
    void GetSetup(TTableSetup& setup) const;

    // ---- Setup files ---------------------------------------------------------------------------

    /// The values a setup file keeps.
    [[nodiscard]] TSetupValues SetupValues() const;
    /// Puts loaded values into the fields, in the order a file is read, without the change
    /// handling of the amounts (so loading alone does not mark the setup as needing computing);
    /// the kind's compounding rule runs after the compounding is set, so a mortgage overrides it.
    void LoadSetup(const TSetupValues& values);
    /// After a load: the loan date becomes `today`, both rates are recomputed, the frequency
    /// rules run when the frequency differs from the one last handled, the summary is computed
    /// and the state becomes computed (only computed setups are ever saved).
    void FinishLoad(TDate today);
    /// The setup file to open with (empty: the default setup).
    void SetSetupFileName(const std::string& path) { FSetupFileName = path; }
    /// The file read when no default setup is remembered (default.qts in the data folder).
    void SetDefaultSetupFile(const std::string& path) { FDefaultSetupFile = path; }
    /// The wizard opening: the setup file given, else the default setup, then FinishLoad.
    void Open(TSetupPreference& preference, TDate today);
    /// "Save current setup as...": asks for a file and saves; false when cancelled or when the
    /// setup needs computing. Raises EQelError when the file cannot be written.
    bool SaveSetupAs();
    /// "Retrieve setup...": asks for a file, loads it and finishes the load; false when
    /// cancelled.
    bool RetrieveSetup(TDate today);
    /// "Save as default": writes to the remembered default file without asking, or asks for a
    /// file and remembers it. False when cancelled or when the setup needs computing.
    bool SaveAsDefault(TSetupPreference& preference);
    /// "Reset to default": loads the default setup (the remembered file, forgotten when it is
    /// gone, else the default file) and finishes the load.
    void ResetToDefault(TSetupPreference& preference, TDate today);

private:
    void ApplyInstalFreqRules();
    [[nodiscard]] bool DayCountedFrequency() const;
    [[nodiscard]] bool SolveNominalRate();
    [[nodiscard]] bool SolveDuration();
    [[nodiscard]] static TFileDialogOptions SetupFileDialog();

    TPrompter& FPrompter;

    std::string FShortDesc = "CUSTOM LOAN";
    TAmortType FAmortType = TAmortType::CustomLoan;
    TInstalFreq FInstalFreq = TInstalFreq::Monthly;
    TCompoundFreq FCompoundFreq = TCompoundFreq::Monthly;
    TDaysInYear FDaysInYr = TDaysInYear::Days365;
    long double FPV = 10000;
    long double FFV = 0;
    long double FInstalAmt = 322.67L;
    long double FNominalRate = 10;
    long double FDuration = 3;
    TDurationType FDurationType = TDurationType::Years;
    TUnknownValue FUnknownValue = TUnknownValue::InstalmentAmount;
    TDate FStartDate;
    TDate FFirstDueDate;
    TDate FSecondDueDate;
    bool FFirstUserSet = false;
    bool FSecondUserSet = false;
    bool FConstantInt = false;
    bool FConstantIntEnabled = true;
    bool FSecondDueDateEnabled = false;
    bool FMonthEnd = false;
    bool FMonthEndEnabled = false;
    bool FIntRounding = true;
    bool FAdjustLast = true;

    long double FEffectiveRate = 0;
    long double FIntFactor = 0;
    TMoney FPrincipal;
    TMoney FInterest;
    TMoney FTotal;
    bool FNeedsCompute = true;

    // The selection each list handled last: a handler acts only on a real change, and the first
    // handling always acts.
    std::optional<TAmortType> FLastAmortType;
    std::optional<TInstalFreq> FLastInstalFreq;
    std::optional<TCompoundFreq> FLastCompoundFreq;
    std::optional<TDaysInYear> FLastDaysInYr;

    std::string FSetupFileName;
    std::string FDefaultSetupFile;
};
