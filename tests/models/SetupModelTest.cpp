/*
 * Exercises TSetupModel, which solves a loan for one unknown and derives rates, totals and
 * instalment dates, through a fixture that opens it on built-in defaults with a scripted prompter
 * and an in-memory preference. The tests solve for each unknown and compare the results with
 * closed-form annuity formulas, check which input changes move the derived rates and the compute
 * flag, derive due dates around month ends, validate semi-monthly pairs when a page is left, and
 * round-trip setup files and the default setup. Reopen rebuilds only the model, so the prompter
 * and preference, with their recorded messages and file questions, carry across cases unless a
 * test clears them.
 */
#include "models/SetupModel.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"
#include "engine/Errors.h"
#include "persistence/SetupFile.h"

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// Answers every message with OK and file dialogs from a script; every file dialog asks for a
/// setup file.
class ScriptedPrompter : public TAnsweringPrompter
{
public:
    // Refills Answers with a single OK before every message, so any number of messages in one test
    // gets an answer, then defers to the base prompter, whose Shown list the tests inspect.
    TMessageAnswer ShowMessage(const std::string& text, TMessageType type,
                               TMessageButtons buttons) override
    {
        Answers = {TMessageAnswer::OK};
        return TAnsweringPrompter::ShowMessage(text, type, buttons);
    }
    // Checks the filter on every open dialog, then lets the base prompter answer from FileAnswers;
    // the tests read its FileQuestions count to see whether a dialog was shown.
    std::vector<std::string> AskOpenFileNames(const TFileDialogOptions& options) override
    {
        ExpectSetupFilter(options);
        return TAnsweringPrompter::AskOpenFileNames(options);
    }
    std::optional<std::string> AskSaveFileName(const TFileDialogOptions& options) override
    {
        ExpectSetupFilter(options);
        return TAnsweringPrompter::AskSaveFileName(options);
    }

private:
    // EXPECT_EQ rather than ASSERT_EQ: a wrong filter fails the running test but still lets the
    // dialog return its scripted answer, so the model's flow continues.
    static void ExpectSetupFilter(const TFileDialogOptions& options)
    {
        EXPECT_EQ(options.Filter, "QEL Table Setup (*.qts)|*.qts|All files (*.*)|*.*");
        EXPECT_EQ(options.DefaultExt, "qts");
    }
};

// Keeps the remembered default-setup path in memory; an empty optional means no default file is
// remembered. Path is public so tests can set and check it directly.
class FakePreference : public TSetupPreference
{
public:
    [[nodiscard]] std::optional<std::string> TableSetup() const override { return Path; }
    void SetTableSetup(const std::string& path) override { Path = path; }
    void RemoveTableSetup() override { Path.reset(); }
    std::optional<std::string> Path;
};

/// A model opened on the built-in defaults (no default file exists) on a given day.
class SetupModelTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so Prompter exists before Model takes it. The
    // default file is placed in the empty temporary folder, where no such file exists, which is
    // why Open lands on the built-in values.
    SetupModelTest() : Model(Prompter)
    {
        Model.SetDefaultSetupFile(Folder / "default.qts");
        Model.Open(Preference, Today);
    }

    /// A fresh model with the values given, opened on `loanDate` (the frequency rules run).
    void Reopen(const TSetupValues& values, TDate loanDate)
    {
        // Destroys and rebuilds Model at the same address instead of assigning a new one, so the
        // fixture member stays bound to Prompter. The rebuilt model gets no default file and no
        // Open, only the values given and the load finish on loanDate.
        Model.~TSetupModel();
        new (&Model) TSetupModel(Prompter);
        Model.LoadSetup(values);
        Model.FinishLoad(loanDate);
    }

    // Declared first, so it is constructed before and destroyed after every other member,
    // including the model.
    FormatSettingsGuard Guard;
    TTempFolder Folder;
    ScriptedPrompter Prompter;
    FakePreference Preference;
    // The fixture's loan day; with the default monthly instalments it gives due dates of 15
    // February and 15 March, as the confirmation test shows.
    TDate Today = Ymd(2024, 1, 15);
    TSetupModel Model;
};

// ---- Solving for the unknown ----------------------------------------------------------------

TEST_F(SetupModelTest, TheDefaultLoanAndItsBackSolves)
{
    // Freshly opened defaults need no compute: 3 years of monthly instalments give 36 of them, and
    // a 10 % nominal rate compounded monthly gives a factor of 0.1 / 12.
    EXPECT_FALSE(Model.NeedsCompute());
    EXPECT_EQ(Model.InstalmentCountNow(), 36);
    EXPECT_NEAR(static_cast<double>(Model.IntFactor()), 0.1 / 12, 1e-18);

    // Worked numbers: 322.67 × 36 = 11,616.12 paid in total, and 11,616.12 − 10,000 = 1,616.12 of
    // interest.
    ASSERT_TRUE(Model.Compute());
    EXPECT_EQ(MoneyFromUnits(Model.InstalAmt()), MoneyFromUnits(322.67L));
    EXPECT_EQ(Model.Principal(), MoneyFromUnits(10000));
    EXPECT_EQ(Model.Total(), MoneyFromUnits(11616.12L));
    EXPECT_EQ(Model.Interest(), MoneyFromUnits(1616.12L));
    EXPECT_EQ(Model.TotalText(), "11,616.12");
    EXPECT_EQ(Model.InterestText(), "1,616.12");
    EXPECT_FALSE(Model.NeedsCompute());

    // The instalment was rounded to cents, so each other unknown comes back almost unchanged.
    struct Case
    {
        TUnknownValue Unknown;
        std::function<long double(const TSetupModel&)> Field;
        long double Expected;
        TDurationType Type;
    };
    // Each case re-solves the default loan, whose instalment is already the rounded 322.67.
    // Because that is a shade below the exact payment, the solved present value, rate and residual
    // future value come out slightly off (9,999.94, 9.9996 %, 0.08), while the durations round
    // back to whole values. The last column checks that the duration type follows the unknown
    // chosen.
    const Case cases[] = {
        {TUnknownValue::PresentValue, &TSetupModel::PV, 9999.94L, TDurationType::Years},
        {TUnknownValue::FutureValue, &TSetupModel::FV, 0.08L, TDurationType::Years},
        {TUnknownValue::NominalRate, &TSetupModel::NominalRate, 9.9996L, TDurationType::Years},
        {TUnknownValue::DurationInYears, &TSetupModel::Duration, 3, TDurationType::Years},
        {TUnknownValue::DurationInMonths, &TSetupModel::Duration, 36, TDurationType::Months},
        {TUnknownValue::NumberOfInstalments, &TSetupModel::Duration, 36,
         TDurationType::Instalments},
    };
    for (const auto& c : cases) {
        // Reopening for each case keeps one solve's result from feeding the next.
        Reopen(TSetupValues(), Today);
        Model.ChangeUnknownValue(c.Unknown);
        ASSERT_TRUE(Model.Compute()) << UnknownValueName(c.Unknown);
        EXPECT_EQ(c.Field(Model), c.Expected) << UnknownValueName(c.Unknown);
        EXPECT_EQ(Model.DurationType(), c.Type) << UnknownValueName(c.Unknown);
        EXPECT_FALSE(Model.NeedsCompute());
        // A solved rate is the rate shown, and both derived rates belong to it.
        EXPECT_EQ(Model.IntFactor(), PeriodicRate(Model.NominalRate(), 12, 12));
        EXPECT_EQ(Model.EffectiveRate(), EffectiveAnnualRate(12, Model.NominalRate()));
    }
}

TEST_F(SetupModelTest, EachUnknownAgreesWithTheClosedFormForEveryFrequency)
{
    // Casts each index to the enum, which relies on the frequencies being numbered contiguously
    // from 0 to kInstalFreqCount − 1.
    for (int f = 0; f < kInstalFreqCount; ++f) {
        const auto freq = static_cast<TInstalFreq>(f);
        TSetupValues v;
        v.InstalFreq = freq;
        v.CompoundFreq = TCompoundFreq::Monthly;
        v.DaysInYr = TDaysInYear::Days364;
        v.PV = 250000;
        v.FV = 1000;
        v.NominalRate = 7.25L;
        v.Duration = 20;
        Reopen(v, Today);
        // r is the periodic rate, n the instalment count, c = (1 + r)^n the growth over the loan
        // and a = (c − 1) / r the accumulated value of n unit payments. The loan balances when
        // PV·c = pmt·a + FV, and each solve below rearranges that one equation.
        const long double r = Model.IntFactor();
        const auto n = static_cast<long double>(Model.InstalmentCountNow());
        const long double c = std::pow(1 + r, n);
        const long double a = (c - 1) / r;

        Model.ChangeUnknownValue(TUnknownValue::InstalmentAmount);
        ASSERT_TRUE(Model.Compute());
        const long double pmt = Model.InstalAmt();
        // pmt = (PV·c − FV) / a, rounded to cents the way the model rounds its instalment.
        EXPECT_EQ(pmt, RoundDecimals(2, (250000 * c - 1000) / a)) << InstalFreqName(freq);

        Model.ChangeUnknownValue(TUnknownValue::PresentValue);
        ASSERT_TRUE(Model.Compute());
        // PV is solved from the rounded pmt, not the exact one. Rounding moves pmt by at most half
        // a cent and a / c never exceeds n, so PV can drift by at most 0.005·n, which the
        // tolerance of n cents covers.
        EXPECT_EQ(Model.PV(), RoundDecimals(2, (pmt * a + 1000) / c)) << InstalFreqName(freq);
        EXPECT_NEAR(static_cast<double>(Model.PV()), 250000, static_cast<double>(n) * 0.01);
        // Restores the original present value (and below, the future value) so each later solve
        // starts from the same inputs; the instalment stays at the rounded pmt.
        Model.ChangePV(250000);

        Model.ChangeUnknownValue(TUnknownValue::FutureValue);
        ASSERT_TRUE(Model.Compute());
        EXPECT_EQ(Model.FV(), RoundDecimals(2, 250000 * c - pmt * a)) << InstalFreqName(freq);
        Model.ChangeFV(1000);

        Model.ChangeUnknownValue(TUnknownValue::NumberOfInstalments);
        ASSERT_TRUE(Model.Compute());
        // The count solved from the rounded pmt still rounds back to the n instalments the setup
        // scheduled.
        EXPECT_EQ(Model.Duration(), n) << InstalFreqName(freq);

        Model.ChangeUnknownValue(TUnknownValue::NominalRate);
        ASSERT_TRUE(Model.Compute());
        // Tolerance of a thousandth of a percentage point, since the rate comes back from a
        // rounded instalment.
        EXPECT_NEAR(static_cast<double>(Model.NominalRate()), 7.25, 0.001) << InstalFreqName(freq);
    }
}

TEST_F(SetupModelTest, ZeroRateAndRoundingOfTheDuration)
{
    struct Case
    {
        long double PV, InstalAmt;
        TUnknownValue Unknown;
        long double Expected;
    };
    // With no interest the results are plain division: 10,000 / 36 = 277.78, 10,000 / 250 = 40,
    // 1,000 / 80 = 12.5 → 12 and 1,400 / 400 = 3.5 → 4 (ties go to the even neighbour), and 35,940
    // / 100 = 359.4 instalments, which is 359.4 / 12 = 29.95 years.
    const Case cases[] = {
        {10000, 0, TUnknownValue::InstalmentAmount, 277.78L}, // 10000 / 36
        {10000, 250, TUnknownValue::NumberOfInstalments, 40},
        {1000, 80, TUnknownValue::NumberOfInstalments, 12},   // 12.5, ties to even
        {1400, 400, TUnknownValue::NumberOfInstalments, 4},   // 3.5, ties to even
        {35940, 100, TUnknownValue::DurationInYears, 29.95L}, // 359.4 instalments
        {10000, 250, TUnknownValue::DurationInMonths, 40},
    };
    for (const auto& c : cases) {
        TSetupValues v;
        v.NominalRate = 0;
        v.PV = c.PV;
        v.InstalAmt = c.InstalAmt;
        v.UnknownValue = c.Unknown;
        Reopen(v, Today);
        // A zero nominal rate gives a zero factor, where the annuity factor (c − 1) / r would
        // divide by zero, so these expectations come from simple division instead.
        EXPECT_EQ(Model.IntFactor(), 0);
        ASSERT_TRUE(Model.Compute()) << c.PV << " / " << c.InstalAmt;
        const long double got =
            c.Unknown == TUnknownValue::InstalmentAmount ? Model.InstalAmt() : Model.Duration();
        EXPECT_EQ(got, RoundDecimals(2, c.Expected)) << c.PV << " / " << c.InstalAmt;
    }
    // 29.95 years of monthly instalments schedule 359 of them.
    EXPECT_EQ(Model.InstalmentCountNow(), 40);
    EXPECT_EQ(InstalmentCount(TDurationType::Years, TInstalFreq::Monthly, 365, 29.95L), 359);
}

TEST_F(SetupModelTest, SolvedRatesAreClampedToTheField)
{
    // Payments below the principal need a negative rate: the field shows 0.
    TSetupValues v;
    // 36 payments of 100 come to 3,600 against a 10,000 principal, which only a negative rate
    // could balance.
    v.InstalAmt = 100;
    v.UnknownValue = TUnknownValue::NominalRate;
    Reopen(v, Today);
    ASSERT_TRUE(Model.Compute());
    EXPECT_EQ(Model.NominalRate(), 0);
    EXPECT_EQ(Model.IntFactor(), 0);
    EXPECT_EQ(Model.EffectiveRate(), 0);

    // Huge payments need a rate above 999 %.
    v.InstalAmt = 10000;
    Reopen(v, Today);
    ASSERT_TRUE(Model.Compute());
    EXPECT_EQ(Model.NominalRate(), 999);
    EXPECT_EQ(Model.IntFactor(), PeriodicRate(999, 12, 12));

    // A present value of 0 searches with a cent instead: without that cash flow no rate
    // balances the instalments, with it only an enormous one does.
    v.PV = 0;
    v.InstalAmt = 322.67L;
    Reopen(v, Today);
    ASSERT_TRUE(Model.Compute());
    // Even with the cent standing in for the present value, the search ends at the field's 999 %
    // ceiling.
    EXPECT_EQ(Model.NominalRate(), 999);
}

TEST_F(SetupModelTest, FailuresRaiseTheirTextAndChangeNoField)
{
    struct Case
    {
        const char* Name;
        TSetupValues Values;
        std::string Error;
        bool Finance;
    };
    // One month of annual instalments schedules none, so c = 1 and a = 0 in the annuity equation.
    TSetupValues noPeriods; // one month of annual instalments: N = 0
    noPeriods.InstalFreq = TInstalFreq::Annual;
    noPeriods.DurationType = TDurationType::Months;
    noPeriods.Duration = 1;
    TSetupValues payment = noPeriods;
    TSetupValues invalid = noPeriods;
    // With FV equal to PV and c = 1, the payment's numerator PV·c − FV is zero as well as its
    // divisor, so the expected error is an invalid operation (0 / 0) instead of a division by
    // zero.
    invalid.FV = invalid.PV;
    TSetupValues rate = noPeriods;
    rate.UnknownValue = TUnknownValue::NominalRate;
    TSetupValues noRate; // instalments received, not paid: no rate balances the loan
    noRate.InstalAmt = -500;
    noRate.UnknownValue = TUnknownValue::NominalRate;
    TSetupValues noDuration; // a deposit drawn down by less than its interest never runs out
    noDuration.PV = -1000;
    noDuration.InstalAmt = -5;
    noDuration.UnknownValue = TUnknownValue::NumberOfInstalments;
    // Finance failures carry the name of the quantity being solved; math failures carry the
    // standard division-by-zero or invalid-operation text.
    const Case cases[] = {
        {"payment, N = 0", payment, kDivisionByZero, false},
        {"payment, N = 0, PV = FV", invalid, kInvalidOperation, false},
        {"rate, N = 0", rate, "InterestRate", true},
        {"rate without a solution", noRate, "InterestRate", true},
        {"duration without a solution", noDuration, "NumberOfPeriods", true},
    };
    for (const auto& c : cases) {
        Reopen(c.Values, Today);
        // Forces the flag on so the test can check that a failed solve leaves it on.
        Model.SetNeedsCompute(true);
        // Snapshot taken after the reopen, so any field that differs afterwards was written by the
        // failing Compute.
        const TSetupValues before = Model.SetupValues();
        if (c.Finance)
            ExpectError<EFinanceError>([&] { Model.Compute(); }, c.Error);
        else
            ExpectError<EMathError>([&] { Model.Compute(); }, c.Error);
        const TSetupValues after = Model.SetupValues();
        EXPECT_EQ(after.PV, before.PV) << c.Name;
        EXPECT_EQ(after.InstalAmt, before.InstalAmt) << c.Name;
        EXPECT_EQ(after.NominalRate, before.NominalRate) << c.Name;
        EXPECT_EQ(after.Duration, before.Duration) << c.Name;
        EXPECT_EQ(after.DurationType, before.DurationType) << c.Name; // not set before the failure
        EXPECT_TRUE(Model.NeedsCompute()) << c.Name;
    }

    // With N = 0 the present value is simply the future value.
    TSetupValues pv = noPeriods;
    pv.FV = 123.45L;
    pv.UnknownValue = TUnknownValue::PresentValue;
    Reopen(pv, Today);
    ASSERT_TRUE(Model.Compute());
    EXPECT_EQ(Model.PV(), 123.45L);
}

TEST_F(SetupModelTest, InstalmentsThatNeverCatchUpGiveTheWarningAndNothingElse)
{
    struct Case
    {
        long double PV, FV, InstalAmt;
        bool Finite;
    };
    // 12 % a year monthly: one month's interest on 10,000 is 100.00.
    const Case cases[] = {
        {10000, 0, 100, false},     {10000, 0, 99.99L, false}, {10000, 0, 100.01L, true},
        {10000, 10000, 100, false}, {0, 1000, 10, false},      {0, 1000, -10, true},
    };
    for (const auto& c : cases) {
        TSetupValues v;
        v.NominalRate = 12;
        v.PV = c.PV;
        v.FV = c.FV;
        v.InstalAmt = c.InstalAmt;
        v.UnknownValue = TUnknownValue::DurationInMonths;
        Reopen(v, Today);
        // Reopen does not touch the prompter, so earlier messages are dropped here and only this
        // Compute's warning is counted.
        Prompter.Shown.clear();
        EXPECT_EQ(Model.Compute(), c.Finite) << c.PV << " " << c.FV << " " << c.InstalAmt;
        if (c.Finite) {
            EXPECT_TRUE(Prompter.Shown.empty());
            EXPECT_EQ(Model.DurationType(), TDurationType::Months);
            continue;
        }
        ASSERT_EQ(Prompter.Shown.size(), 1u);
        EXPECT_EQ(Prompter.Shown[0].Text,
                  "Current installment amount leads to infinite loan duration!\n"
                  "Please review and correct installment amount.");
        EXPECT_EQ(Prompter.Shown[0].Type, TMessageType::Warning);
        EXPECT_EQ(Prompter.Shown[0].Buttons, TMessageButtons::OK);
        // On the warning the duration keeps its default 3 years, the compute flag stays set and
        // the totals show the pending text, so nothing was half-solved.
        EXPECT_EQ(Model.Duration(), 3);
        EXPECT_EQ(Model.DurationType(), TDurationType::Years);
        EXPECT_TRUE(Model.NeedsCompute());
        EXPECT_EQ(Model.TotalText(), kSummaryPending);
    }
}

// ---- What changes which derived value -------------------------------------------------------

TEST_F(SetupModelTest, ChangesRecomputeOnlyWhatTheyAffect)
{
    struct Case
    {
        const char* Name;
        std::function<void(TSetupModel&)> Before; // brings the model to the starting setup
        std::function<void(TSetupModel&)> Change;
        bool Effective, Factor, NeedsCompute;
    };
    const auto none = [](TSetupModel&) {};
    // In each case the columns say whether the effective annual rate, the periodic factor and the
    // compute flag should change. The effective rate depends only on the nominal rate and the
    // compoundings per year, so instalment changes move it only when compounding follows them. A
    // day count matters only for frequencies counted in days, weekly instalments or daily
    // compounding. Choices that resolve to the current monthly setup, and a change of unknown,
    // alter nothing; a new present value or duration type alters no rate but still calls for a
    // compute.
    const Case cases[] = {
        {"rate", none, [](TSetupModel& m) { m.ChangeNominalRate(12); }, true, true, true},
        {"compounding", none,
         [](TSetupModel& m) { m.ChangeCompoundFreq(TCompoundFreq::Quarterly); }, true, true, true},
        {"compounding at the equal instalment frequency", none,
         [](TSetupModel& m) { m.ChangeCompoundFreq(TCompoundFreq::InstalmentFreq); }, false, false,
         false},
        {"instalments, explicit compounding", none,
         [](TSetupModel& m) { m.ChangeInstalFreq(TInstalFreq::Quarterly); }, false, true, true},
        {"instalments, compounding at their frequency",
         [](TSetupModel& m) { m.ChangeCompoundFreq(TCompoundFreq::InstalmentFreq); },
         [](TSetupModel& m) { m.ChangeInstalFreq(TInstalFreq::Quarterly); }, true, true, true},
        {"the same instalment frequency again", none,
         [](TSetupModel& m) { m.ChangeInstalFreq(TInstalFreq::Monthly); }, false, false, false},
        {"days, monthly periods", none,
         [](TSetupModel& m) { m.ChangeDaysInYr(TDaysInYear::Days360); }, false, false, false},
        {"days, weekly instalments",
         [](TSetupModel& m) { m.ChangeInstalFreq(TInstalFreq::Weekly); },
         [](TSetupModel& m) { m.ChangeDaysInYr(TDaysInYear::Days360); }, false, true, true},
        {"days, daily compounding",
         [](TSetupModel& m) { m.ChangeCompoundFreq(TCompoundFreq::Daily); },
         [](TSetupModel& m) { m.ChangeDaysInYr(TDaysInYear::Days360); }, true, true, true},
        {"Canadian mortgage", none,
         [](TSetupModel& m) { m.ChangeAmortType(TAmortType::CanadianMortgage); }, true, true, true},
        {"American mortgage keeping monthly compounding", none,
         [](TSetupModel& m) { m.ChangeAmortType(TAmortType::AmericanMortgage); }, false, false,
         false},
        {"present value", none, [](TSetupModel& m) { m.ChangePV(5000); }, false, false, true},
        {"duration type", none, [](TSetupModel& m) { m.ChangeDurationType(TDurationType::Months); },
         false, false, true},
        {"unknown value", none,
         [](TSetupModel& m) { m.ChangeUnknownValue(TUnknownValue::PresentValue); }, false, false,
         false},
    };
    for (const auto& c : cases) {
        Reopen(TSetupValues(), Today);
        c.Before(Model);
        // Computing the totals and clearing the flag gives a settled baseline, so a flag seen
        // after the change comes from that change alone.
        Model.UpdateTotals();
        Model.SetNeedsCompute(false);
        const long double effective = Model.EffectiveRate();
        const long double factor = Model.IntFactor();
        c.Change(Model);
        EXPECT_EQ(Model.EffectiveRate() != effective, c.Effective) << c.Name;
        EXPECT_EQ(Model.IntFactor() != factor, c.Factor) << c.Name;
        EXPECT_EQ(Model.NeedsCompute(), c.NeedsCompute) << c.Name;
        // Whatever changed, the rates shown belong to the current inputs.
        EXPECT_EQ(Model.IntFactor(), PeriodicRate(Model.NominalRate(), Model.CompoundingsPerYear(),
                                                  Model.InstalmentsPerYear()))
            << c.Name;
    }
}

TEST_F(SetupModelTest, TheKindImposesItsCompounding)
{
    // The quarterly choice is overruled by the mortgage: compounding follows the instalments,
    // shown as row 1 of the mortgage compounding list, while row 0 selects monthly.
    Model.ChangeCompoundFreq(TCompoundFreq::Quarterly);
    Model.ChangeAmortType(TAmortType::AmericanMortgage);
    EXPECT_EQ(Model.CompoundFreq(), TCompoundFreq::InstalmentFreq);
    EXPECT_TRUE(Model.MortgageCompounding());
    EXPECT_EQ(Model.MortgageCompoundingIndex(), 1);
    Model.ChangeMortgageCompounding(0);
    EXPECT_EQ(Model.CompoundFreq(), TCompoundFreq::Monthly);

    // The Canadian kind sets semi-annual compounding, and its list offers that single row.
    Model.ChangeAmortType(TAmortType::CanadianMortgage);
    EXPECT_EQ(Model.CompoundFreq(), TCompoundFreq::SemiAnnual);
    EXPECT_EQ(Model.MortgageCompoundingItems(),
              std::vector<TCompoundFreq>{TCompoundFreq::SemiAnnual});
    // The Canadian list's only row is semi-annual compounding, not the American first row.
    Model.ChangeMortgageCompounding(0);
    EXPECT_EQ(Model.CompoundFreq(), TCompoundFreq::SemiAnnual);
    // Monthly instalments compound semi-annually: a factor below j/1200.
    EXPECT_EQ(Model.IntFactor(), PeriodicRate(10, 2, 12));
    EXPECT_LT(Model.IntFactor(), 10.0L / 1200);

    // Going back to a custom loan keeps the semi-annual compounding but leaves the mortgage list,
    // whose index −1 means no row is selected.
    Model.ChangeAmortType(TAmortType::CustomLoan);
    EXPECT_EQ(Model.CompoundFreq(), TCompoundFreq::SemiAnnual);
    EXPECT_FALSE(Model.MortgageCompounding());
    EXPECT_EQ(Model.MortgageCompoundingIndex(), -1);
}

TEST_F(SetupModelTest, DaysCountedFrequenciesGiveUpTheConstantFactor)
{
    // Weekly instalments turn the constant factor off and disable it; a request to switch it on
    // while disabled is ignored, and returning to monthly re-enables the option without restoring
    // its earlier value.
    Model.ChangeConstantInt(true);
    EXPECT_TRUE(Model.ConstantInt());
    Model.ChangeInstalFreq(TInstalFreq::Weekly);
    EXPECT_FALSE(Model.ConstantInt());
    EXPECT_FALSE(Model.ConstantIntEnabled());
    Model.ChangeConstantInt(true);
    EXPECT_FALSE(Model.ConstantInt());
    Model.ChangeInstalFreq(TInstalFreq::Monthly);
    EXPECT_TRUE(Model.ConstantIntEnabled());
    EXPECT_FALSE(Model.ConstantInt());
    // 52 weeks of 7 days in a 364-day year, 52 1/7 in a 365-day one.
    Model.ChangeInstalFreq(TInstalFreq::Weekly);
    // 365 / 7 ≈ 52.14 weekly instalments a year; a 364-day year gives exactly 52, and 52 × 3 years
    // = 156.
    EXPECT_EQ(Model.InstalmentsPerYear(), 365.0L / 7);
    Model.ChangeDaysInYr(TDaysInYear::Days364);
    EXPECT_EQ(Model.InstalmentsPerYear(), 52);
    EXPECT_EQ(Model.InstalmentCountNow(), 156);
}

// ---- Instalment dates -----------------------------------------------------------------------

TEST_F(SetupModelTest, DerivesTheInstalmentDatesAroundMonthEnds)
{
    struct Case
    {
        TYmd Loan;
        TInstalFreq Freq;
        TYmd First, Second;
        bool MonthEndEnabled, MonthEnd;
    };
    // A loan on a month's last day ticks month-end and keeps the day at month ends (31 January →
    // 29 February → 31 March). A day that lands on a month end only by clipping, 30 January → 29
    // February, enables the option unticked, and the next date returns to the 30th. Semi-monthly
    // dates fall about 15 days apart. Weekly, biweekly and daily dates just add days and never
    // enable month-end.
    const Case cases[] = {
        {{2024, 1, 20}, TInstalFreq::SemiMonthly, {2024, 2, 5}, {2024, 2, 20}, false, false},
        {{2024, 1, 5}, TInstalFreq::SemiMonthly, {2024, 1, 20}, {2024, 2, 5}, false, false},
        {{2024, 1, 31}, TInstalFreq::SemiMonthly, {2024, 2, 15}, {2024, 2, 29}, true, false},
        {{2024, 1, 16}, TInstalFreq::SemiMonthly, {2024, 1, 31}, {2024, 2, 16}, false, true},
        {{2024, 1, 31}, TInstalFreq::Monthly, {2024, 2, 29}, {2024, 3, 31}, true, true},
        {{2024, 1, 30}, TInstalFreq::Monthly, {2024, 2, 29}, {2024, 3, 30}, true, false},
        {{2024, 1, 15}, TInstalFreq::Monthly, {2024, 2, 15}, {2024, 3, 15}, false, false},
        {{2023, 12, 31}, TInstalFreq::Quarterly, {2024, 3, 31}, {2024, 6, 30}, false, true},
        {{2023, 8, 31}, TInstalFreq::SemiAnnual, {2024, 2, 29}, {2024, 8, 31}, true, true},
        {{2024, 2, 29}, TInstalFreq::Annual, {2025, 2, 28}, {2026, 2, 28}, true, false},
        {{2024, 1, 31}, TInstalFreq::Weekly, {2024, 2, 7}, {2024, 2, 14}, false, false},
        {{2024, 1, 31}, TInstalFreq::BiWeekly, {2024, 2, 14}, {2024, 2, 28}, false, false},
        {{2024, 12, 31}, TInstalFreq::Daily, {2025, 1, 1}, {2025, 1, 2}, false, false},
    };
    for (const auto& c : cases) {
        TSetupValues v;
        v.InstalFreq = c.Freq;
        Reopen(v, Ymd(c.Loan.Year, c.Loan.Month, c.Loan.Day));
        const std::string what = std::string(InstalFreqName(c.Freq)) + " from " +
                                 DateText(Ymd(c.Loan.Year, c.Loan.Month, c.Loan.Day));
        EXPECT_EQ(DateText(Model.FirstDueDate()),
                  DateText(Ymd(c.First.Year, c.First.Month, c.First.Day)))
            << what;
        EXPECT_EQ(DateText(Model.SecondDueDate()),
                  DateText(Ymd(c.Second.Year, c.Second.Month, c.Second.Day)))
            << what;
        EXPECT_EQ(Model.MonthEndEnabled(), c.MonthEndEnabled) << what;
        EXPECT_EQ(Model.MonthEnd(), c.MonthEnd) << what;
        // Only semi-monthly instalments let the second date be edited.
        EXPECT_EQ(Model.SecondDueDateEnabled(), c.Freq == TInstalFreq::SemiMonthly) << what;
        EXPECT_FALSE(Model.FirstDueDateUserSet() || Model.SecondDueDateUserSet()) << what;
    }
}

TEST_F(SetupModelTest, UserSetDatesStayUntilTheRulesOverrule)
{
    // Monthly from 15 January: the user moves the first instalment to the month end.
    Model.ChangeFirstDueDate(Ymd(2024, 2, 29));
    EXPECT_EQ(Model.SecondDueDate(), Ymd(2024, 3, 29));
    EXPECT_TRUE(Model.MonthEndEnabled());
    EXPECT_FALSE(Model.MonthEnd());
    Model.ClickMonthEnd(true);
    EXPECT_EQ(Model.SecondDueDate(), Ymd(2024, 3, 31));
    Model.ClickMonthEnd(false);
    EXPECT_EQ(Model.SecondDueDate(), Ymd(2024, 3, 29));

    // A later loan date changes nothing until its caption is clicked.
    Model.ChangeStartDate(Ymd(2024, 2, 10));
    EXPECT_EQ(Model.FirstDueDate(), Ymd(2024, 2, 29));
    Model.ClickStartDateCaption();
    EXPECT_EQ(Model.FirstDueDate(), Ymd(2024, 2, 29)); // user-set and not before the loan
    // 29 February now falls before the 5 March loan, so the caption click rederives the first date
    // one month after the loan and drops the user-set flag.
    Model.ChangeStartDate(Ymd(2024, 3, 5));
    Model.ClickStartDateCaption();
    EXPECT_EQ(Model.FirstDueDate(), Ymd(2024, 4, 5));
    EXPECT_FALSE(Model.FirstDueDateUserSet());

    // Unticking month ends after a loan date on the 31st must not land on the month end again.
    Reopen(TSetupValues(), Ymd(2024, 1, 31));
    EXPECT_TRUE(Model.MonthEnd());
    Model.ClickMonthEnd(false);
    EXPECT_EQ(Model.SecondDueDate(), Ymd(2024, 3, 29));
}

TEST_F(SetupModelTest, SemiMonthlySecondDateKeptOnlyWhileHalfAMonthAway)
{
    TSetupValues v;
    v.InstalFreq = TInstalFreq::SemiMonthly;
    // The derived dates are 5 and 20 February; the user then moves the second to 21 February.
    Reopen(v, Ymd(2024, 1, 20)); // 5 and 20 February
    Model.ChangeSecondDueDate(Ymd(2024, 2, 21));
    EXPECT_TRUE(Model.SecondDueDateUserSet());
    Model.ChangeFirstDueDate(Ymd(2024, 2, 6)); // 15 days before: kept
    EXPECT_EQ(Model.SecondDueDate(), Ymd(2024, 2, 21));
    Model.ChangeFirstDueDate(Ymd(2024, 2, 1)); // 20 days before: derived from the first
    EXPECT_EQ(Model.SecondDueDate(), Ymd(2024, 2, 16));
    EXPECT_FALSE(Model.SecondDueDateUserSet());
}

TEST_F(SetupModelTest, ChecksSemiMonthlyPairsWhenTheScheduleDetailsAreLeft)
{
    struct Case
    {
        TYmd First, Second;
        bool Valid;
    };
    // In these pairs, gaps of 14 to 16 days pass, including 28 February to 14 March 2023 and 16
    // February to 1 March 2024 across short Februaries; gaps of 12, 17 and 20 days fail, and so
    // does a second date before the first.
    const Case cases[] = {
        {{2024, 3, 1}, {2024, 3, 16}, true},   {{2024, 3, 14}, {2024, 3, 31}, false},
        {{2023, 2, 28}, {2023, 3, 14}, true},  {{2024, 1, 31}, {2024, 2, 16}, true},
        {{2024, 2, 16}, {2024, 3, 1}, true},   {{2024, 1, 5}, {2024, 1, 17}, false},
        {{2024, 1, 10}, {2024, 1, 30}, false}, {{2024, 1, 20}, {2024, 2, 5}, true},
        {{2024, 3, 20}, {2024, 3, 5}, false},
    };
    TSetupValues v;
    v.InstalFreq = TInstalFreq::SemiMonthly;
    for (const auto& c : cases) {
        // The 2023 loan date puts every pair after the loan, so the first date is taken as given
        // rather than rederived.
        Reopen(v, Ymd(2023, 1, 1));
        Model.ChangeFirstDueDate(Ymd(c.First.Year, c.First.Month, c.First.Day));
        Model.ChangeSecondDueDate(Ymd(c.Second.Year, c.Second.Month, c.Second.Day));
        // Cleared after the dates are set, so only messages from leaving the pages are counted.
        Prompter.Shown.clear();
        const std::string what =
            DateText(Model.FirstDueDate()) + " and " + DateText(Model.SecondDueDate());
        EXPECT_TRUE(Model.LeavePage(TSetupPage::AmortDetails)) << what;
        EXPECT_EQ(Model.LeavePage(TSetupPage::ScheduleDetails), c.Valid) << what;
        if (c.Valid) {
            EXPECT_TRUE(Prompter.Shown.empty()) << what;
        } else {
            ASSERT_EQ(Prompter.Shown.size(), 1u) << what;
            EXPECT_EQ(Prompter.Shown[0].Text,
                      "Number of days between first and second Installment does not constitute "
                      "a valid semi-monthly period!");
            EXPECT_EQ(Prompter.Shown[0].Type, TMessageType::Error);
        }
    }
    // Monthly instalments have no second date to check, so the check passes at once.
    Reopen(TSetupValues(), Today); // monthly: no check
    EXPECT_TRUE(Model.CheckSemiMonthly());
}

// ---- Confirmation and the setup handed on ---------------------------------------------------

TEST_F(SetupModelTest, ConfirmationAndSetupShowTheCurrentValues)
{
    // Computing first fills the totals the confirmation shows.
    ASSERT_TRUE(Model.Compute());
    std::vector<TConfirmationLine> lines = Model.ConfirmationLines();
    ASSERT_EQ(lines.size(), 21u);
    // Captures lines by reference, so after lines is reassigned further down, the lookups read the
    // new list. A missing caption yields "(missing)", which fails as a text mismatch instead of an
    // exception.
    const auto text = [&lines](const std::string& caption) {
        for (const auto& line : lines) {
            if (line.Caption == caption)
                return line.Text;
        }
        return std::string("(missing)");
    };
    EXPECT_EQ(text("Kind of amortization"), "Custom Loan");
    EXPECT_EQ(text("Compounding"), "Monthly");
    EXPECT_EQ(text("Present Value"), "10,000.00");
    EXPECT_EQ(text("Installment amount"), "322.67");
    EXPECT_EQ(text("Nominal rate"), "10.0000%");
    EXPECT_EQ(text("Duration"), "3.00 Years");
    EXPECT_EQ(text("Start Date"), "2024-01-15");
    EXPECT_EQ(text("Second installment date"), "2024-03-15");
    EXPECT_EQ(text("Month-end installments"), "N/A");
    EXPECT_EQ(text("Interest rounding"), "Yes");
    EXPECT_EQ(text("Total"), "11,616.12");
    EXPECT_EQ(Model.EffectiveRateText(), GeneralText(Model.EffectiveRate()) + "%");
    // 10 % / 12 = 0.8333… % a month.
    EXPECT_EQ(Model.IntFactorText(), "0.833333333333333%");

    // Changing an input marks a compute as pending, so the summary lines fall back to the pending
    // text; negative amounts appear in parentheses.
    Model.ChangeFV(-12.5L);
    lines = Model.ConfirmationLines();
    EXPECT_EQ(text("Future Value"), "(12.50)");
    EXPECT_EQ(text("Principal"), kSummaryPending);

    // The setup handed on carries the current inputs even while a compute is pending, with the
    // derived rates copied from the model.
    TTableSetup setup;
    Model.GetSetup(setup);
    EXPECT_EQ(setup.PV, MoneyFromUnits(10000));
    EXPECT_EQ(setup.FV, MoneyFromUnits(-12.5L));
    EXPECT_EQ(setup.InstalAmt, MoneyFromUnits(322.67L));
    EXPECT_EQ(setup.StartDate, Today);
    EXPECT_EQ(setup.FirstDueDate, Ymd(2024, 2, 15));
    EXPECT_EQ(setup.IntFactor, Model.IntFactor());
    EXPECT_EQ(setup.EffectiveRate, Model.EffectiveRate());
    EXPECT_EQ(setup.CompoundFreq, TCompoundFreq::Monthly);

    // PageButtons is static, so the buttons depend only on the page.
    EXPECT_EQ(TSetupModel::PageButtons(TSetupPage::Comparisons).Back, false);
    EXPECT_EQ(TSetupModel::PageButtons(TSetupPage::Confirmation).Finish, true);
    EXPECT_EQ(TSetupModel::PageButtons(TSetupPage::Confirmation).Next, false);
    EXPECT_EQ(Model.ScheduleCaption(), "Monthly Installments");
}

TEST_F(SetupModelTest, FieldsClampRoundAndUpperCase)
{
    // The nominal rate is held to 0–999 and rounded to four decimals, and the duration to
    // 1–10,000. Present values round to cents with ties to even (100.125 → 100.12).
    Model.ChangeNominalRate(1500);
    EXPECT_EQ(Model.NominalRate(), 999);
    Model.ChangeNominalRate(-3);
    EXPECT_EQ(Model.NominalRate(), 0);
    Model.ChangeNominalRate(7.123456L);
    EXPECT_EQ(Model.NominalRate(), RoundDecimals(4, 7.1235L));
    Model.ChangeDuration(0.25L);
    EXPECT_EQ(Model.Duration(), 1);
    Model.ChangeDuration(20000);
    EXPECT_EQ(Model.Duration(), 10000);
    Model.ChangePV(100.125L); // half a cent: to even
    EXPECT_EQ(Model.PV(), RoundDecimals(2, 100.12L));
    // The description is upper-cased, accented letters included, and cut to 80 characters: the 5
    // characters of "CAFÉ " plus 75 X's. Counted in bytes the é would take two, so the cut is by
    // character.
    Model.ChangeShortDesc("caf\u00e9 " + std::string(100, 'x'));
    EXPECT_EQ(Model.ShortDesc(), "CAF\u00c9 " + std::string(75, 'X'));
}

// ---- Setup files ----------------------------------------------------------------------------

TEST_F(SetupModelTest, SavedSetupsComeBackComputedOnToday)
{
    Model.ChangeInstalFreq(TInstalFreq::Quarterly);
    Model.ChangeIntRounding(false);
    Model.ChangeNominalRate(8.5L);
    const std::string path = Folder / "mine.qts";
    Prompter.FileAnswers = {path};
    // Changing the rate left a compute pending, so the save is refused without even asking for a
    // file name.
    EXPECT_FALSE(Model.SaveSetupAs()); // needs computing: saving is not offered
    EXPECT_EQ(Prompter.FileQuestions, 0);
    ASSERT_TRUE(Model.Compute());
    ASSERT_TRUE(Model.SaveSetupAs());
    const TSetupValues saved = Model.SetupValues();

    // The model is reopened on a 2020 loan date, so the dates checked afterwards can only come
    // from the retrieval date.
    Reopen(TSetupValues(), Ymd(2020, 1, 1));
    Prompter.FileAnswers = {path};
    // Retrieval moves the loan to the day passed in: quarterly instalments from 1 June 2025 give a
    // first due date of 1 September. Rounding and rate come from the file, and the loaded setup
    // counts as computed.
    ASSERT_TRUE(Model.RetrieveSetup(Ymd(2025, 6, 1)));
    EXPECT_EQ(Model.InstalFreq(), TInstalFreq::Quarterly);
    EXPECT_EQ(Model.InstalAmt(), saved.InstalAmt);
    EXPECT_EQ(Model.NominalRate(), 8.5L);
    EXPECT_FALSE(Model.IntRounding());
    EXPECT_EQ(Model.StartDate(), Ymd(2025, 6, 1));
    EXPECT_EQ(Model.FirstDueDate(), Ymd(2025, 9, 1));
    EXPECT_FALSE(Model.NeedsCompute());
    EXPECT_EQ(Model.IntFactor(), PeriodicRate(8.5L, 12, 4));

    // A cancelled dialog retrieves nothing and returns false.
    Prompter.FileAnswers = {std::nullopt};
    EXPECT_FALSE(Model.RetrieveSetup(Today));
}

TEST_F(SetupModelTest, LoadingSetsTheFieldsWithTheirRulesAndDoesNotRecompute)
{
    const std::string path = Folder / "odd.qts";
    // Binary mode keeps the \r\n line ends exactly as written. Only the rate is given, so every
    // other field keeps its built-in value.
    std::ofstream(path, std::ios::binary) << "[Setup values]\r\n"
                                             "NominalRate=7.5\r\n";
    Model.SetSetupFileName(path);
    Model.Open(Preference, Today);
    EXPECT_EQ(Model.AmortType(), TAmortType::CustomLoan);
    EXPECT_EQ(Model.PV(), 10000);
    EXPECT_EQ(Model.InstalAmt(), 322.67L); // loading does not solve for the instalment
    EXPECT_EQ(Model.NominalRate(), 7.5L);
    EXPECT_EQ(Model.IntFactor(), PeriodicRate(7.5L, 12, 12));
    EXPECT_FALSE(Model.NeedsCompute());
    // 36 × 322.67 = 11,616.12: the total comes from the loaded instalment, not from a solve at 7.5
    // %.
    EXPECT_EQ(Model.Total(), MoneyFromUnits(11616.12L));

    // The same file is overwritten with values that have to pass through the field rules: the
    // present value rounds to cents, the rate clamps to 999, the half duration rises to 1, and the
    // description is upper-cased.
    std::ofstream(path, std::ios::binary) << "[Setup values]\r\n"
                                             "AmortType=0\r\n"
                                             "InstalFreq=1\r\n"
                                             "ConstantInt=1\r\n"
                                             "CompoundFreq=5\r\n"
                                             "PV=100.125\r\n"
                                             "NominalRate=1500\r\n"
                                             "Duration=0.5\r\n"
                                             "ShortDesc=small\r\n";
    Model.Open(Preference, Today);
    EXPECT_EQ(Model.CompoundFreq(), TCompoundFreq::InstalmentFreq); // the mortgage overrides
    EXPECT_FALSE(Model.ConstantInt());                              // not for weekly periods
    EXPECT_EQ(Model.PV(), RoundDecimals(2, 100.12L));
    EXPECT_EQ(Model.NominalRate(), 999);
    EXPECT_EQ(Model.Duration(), 1);
    EXPECT_EQ(Model.ShortDesc(), "SMALL");
    EXPECT_FALSE(Model.NeedsCompute());
}

TEST_F(SetupModelTest, TheDefaultSetupIsAskedForOnceAndForgottenWhenGone)
{
    // The first save as default asks for a path and stores it in the preference; later saves reuse
    // it without asking.
    const std::string path = Folder / "mydefault.qts";
    Model.ChangeNominalRate(6);
    ASSERT_TRUE(Model.Compute());
    Prompter.FileAnswers = {path};
    ASSERT_TRUE(Model.SaveAsDefault(Preference));
    EXPECT_EQ(Preference.Path, path);
    EXPECT_EQ(Prompter.FileQuestions, 1);

    Model.ChangeNominalRate(5);
    ASSERT_TRUE(Model.Compute());
    ASSERT_TRUE(Model.SaveAsDefault(Preference)); // no question the second time
    EXPECT_EQ(Prompter.FileQuestions, 1);

    Reopen(TSetupValues(), Today);
    // Reset reads the remembered file, so the last saved rate of 5 comes back.
    Model.ResetToDefault(Preference, Today);
    EXPECT_EQ(Model.NominalRate(), 5);

    fs::remove(path);
    // With the file gone, reset falls back to the built-in defaults and forgets the remembered
    // path.
    Model.ResetToDefault(Preference, Today);
    EXPECT_EQ(Model.NominalRate(), 10); // the built-in defaults
    EXPECT_EQ(Preference.Path, std::nullopt);

    // With no path remembered, the next save as default asks again; the cancelled answer writes no
    // file.
    Prompter.FileAnswers = {std::nullopt}; // asked again, and cancelled
    EXPECT_FALSE(Model.SaveAsDefault(Preference));
    EXPECT_EQ(Prompter.FileQuestions, 2);
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
