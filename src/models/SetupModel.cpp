#include "models/SetupModel.h"

#include "engine/Errors.h"
#include "engine/Finance.h"
#include "engine/Utilities.h"
#include "persistence/Cp1252.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr long double kMinNominalRate = 0;
constexpr long double kMaxNominalRate = 999;
constexpr long double kMinDuration = 1;
constexpr long double kMaxDuration = 10000;

/// Daily, weekly and bi-weekly periods are counted in days: their interest depends on the days
/// in a year, and a constant factor for whole and half months makes no sense for them.
bool DayCounted(TInstalFreq freq)
{
    return freq == TInstalFreq::Daily || freq == TInstalFreq::Weekly ||
           freq == TInstalFreq::BiWeekly;
}

/// The money fields hold two decimals.
long double MoneyField(long double value)
{
    return RoundDecimals(2, CheckFinite(value));
}

/// The rate field holds 0..999 with four decimals.
long double RateField(long double value)
{
    return RoundDecimals(4, std::clamp(CheckFinite(value), kMinNominalRate, kMaxNominalRate));
}

/// The duration field holds 1..10000 with two decimals.
long double DurationField(long double value)
{
    return RoundDecimals(2, std::clamp(CheckFinite(value), kMinDuration, kMaxDuration));
}

/// Upper case, at most 80 characters (UTF-8 characters, not bytes).
std::string ShortDescField(const std::string& text)
{
    std::string upper = UpperCaseCp1252(text);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        const auto byte = static_cast<unsigned char>(upper[i]);
        if ((byte & 0xC0) != 0x80 && ++characters > kMaxDescriptionLength) {
            upper.resize(i);
            break;
        }
    }
    return upper;
}

/// Money counts as ",0.00", or as ",0.00;(,0.00)" with parentheses instead of a minus sign.
std::string MoneyCountText(TMoney count, bool parentheses)
{
    std::string text = MoneyText(count);
    if (parentheses && !text.empty() && text.front() == '-') {
        text.front() = '(';
        text.push_back(')');
    }
    return text;
}

std::string MoneyFieldText(long double value, bool parentheses)
{
    const long double count = value * kMoneyScale;
    if (!(std::fabs(count) < 9.2e18L))
        return GeneralText(value);
    return MoneyCountText(RoundMoney(count), parentheses);
}

const char* YesNo(bool value)
{
    return value ? "Yes" : "No";
}

} // namespace

TSetupModel::TSetupModel(TPrompter& prompter)
    : FPrompter(prompter), FDefaultSetupFile(ProgramDataFolder() + kDefaultSetupFileName)
{
    UpdateEffectiveRate();
    UpdateIntFactor();
}

// ---- Periods --------------------------------------------------------------------------------

long double TSetupModel::InstalmentsPerYear() const
{
    return PeriodsPerYear(FInstalFreq, DaysInYearValue(FDaysInYr));
}

long double TSetupModel::CompoundingsPerYear() const
{
    return CompoundingPerYear(FCompoundFreq, FInstalFreq, DaysInYearValue(FDaysInYr));
}

std::int64_t TSetupModel::InstalmentCountNow() const
{
    return InstalmentCount(FDurationType, FInstalFreq, DaysInYearValue(FDaysInYr), FDuration);
}

bool TSetupModel::DayCountedFrequency() const
{
    const auto compounding = EffectiveCompounding(FCompoundFreq, FInstalFreq);
    return DayCounted(FInstalFreq) || compounding == TCompoundFreq::Daily ||
           compounding == TCompoundFreq::Weekly || compounding == TCompoundFreq::BiWeekly;
}

bool TSetupModel::MortgageCompounding() const
{
    return FAmortType == TAmortType::AmericanMortgage || FAmortType == TAmortType::CanadianMortgage;
}

std::vector<TCompoundFreq> TSetupModel::MortgageCompoundingItems() const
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

int TSetupModel::MortgageCompoundingIndex() const
{
    const auto items = MortgageCompoundingItems();
    const auto it = std::find(items.begin(), items.end(), FCompoundFreq);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// ---- The user's changes ---------------------------------------------------------------------

void TSetupModel::ChangeShortDesc(const std::string& text)
{
    FShortDesc = ShortDescField(text);
}

void TSetupModel::ChangeAmortType(TAmortType kind)
{
    FAmortType = kind;
    if (FLastAmortType == kind)
        return;
    FLastAmortType = kind;
    const TCompoundFreq before = EffectiveCompounding(FCompoundFreq, FInstalFreq);
    ApplyAmortType();
    UpdateEffectiveRate();
    if (EffectiveCompounding(FCompoundFreq, FInstalFreq) != before) {
        UpdateIntFactor();
        SetNeedsCompute(true);
    }
}

void TSetupModel::ChangeInstalFreq(TInstalFreq freq)
{
    FInstalFreq = freq;
    if (FLastInstalFreq == freq)
        return;
    FLastInstalFreq = freq;
    ApplyInstalFreqRules();
}

void TSetupModel::ApplyInstalFreqRules()
{
    FConstantIntEnabled = !DayCounted(FInstalFreq);
    if (!FConstantIntEnabled)
        FConstantInt = false;
    FFirstUserSet = false;
    FSecondUserSet = false;
    FSecondDueDateEnabled = FInstalFreq == TInstalFreq::SemiMonthly;
    DeriveFirstDueDate();
    if (FCompoundFreq == TCompoundFreq::InstalmentFreq)
        UpdateEffectiveRate();
    UpdateIntFactor();
    SetNeedsCompute(true);
}

void TSetupModel::ChangeCompoundFreq(TCompoundFreq freq)
{
    const auto last = FLastCompoundFreq;
    FCompoundFreq = freq;
    if (last == freq)
        return;
    FLastCompoundFreq = freq;
    // "Installment frequency" and the explicit frequency equal to it compound alike.
    if (!last ||
        EffectiveCompounding(*last, FInstalFreq) != EffectiveCompounding(freq, FInstalFreq)) {
        UpdateEffectiveRate();
        UpdateIntFactor();
        SetNeedsCompute(true);
    }
}

void TSetupModel::ChangeMortgageCompounding(int index)
{
    const auto items = MortgageCompoundingItems();
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    ChangeCompoundFreq(items[static_cast<std::size_t>(index)]);
}

void TSetupModel::ChangeDaysInYr(TDaysInYear days)
{
    FDaysInYr = days;
    if (FLastDaysInYr == days)
        return;
    FLastDaysInYr = days;
    if (DayCountedFrequency()) {
        UpdateEffectiveRate();
        UpdateIntFactor();
        SetNeedsCompute(true);
    }
}

void TSetupModel::ChangePV(long double value)
{
    FPV = MoneyField(value);
    SetNeedsCompute(true);
}

void TSetupModel::ChangeFV(long double value)
{
    FFV = MoneyField(value);
    SetNeedsCompute(true);
}

void TSetupModel::ChangeInstalAmt(long double value)
{
    FInstalAmt = MoneyField(value);
    SetNeedsCompute(true);
}

void TSetupModel::ChangeNominalRate(long double percent)
{
    FNominalRate = RateField(percent);
    UpdateEffectiveRate();
    UpdateIntFactor();
    SetNeedsCompute(true);
}

void TSetupModel::ChangeDuration(long double value)
{
    FDuration = DurationField(value);
    SetNeedsCompute(true);
}

void TSetupModel::ChangeDurationType(TDurationType type)
{
    FDurationType = type;
    SetNeedsCompute(true);
}

void TSetupModel::ChangeUnknownValue(TUnknownValue unknown)
{
    FUnknownValue = unknown;
}

void TSetupModel::ChangeStartDate(TDate date)
{
    FStartDate = date;
}

void TSetupModel::ClickStartDateCaption()
{
    DeriveFirstDueDate();
}

void TSetupModel::ChangeFirstDueDate(TDate date)
{
    FFirstDueDate = date;
    FFirstUserSet = true;
    DeriveSecondDueDate();
}

void TSetupModel::ChangeSecondDueDate(TDate date)
{
    FSecondDueDate = date;
    FSecondUserSet = true;
    UpdateMonthEndOption();
}

void TSetupModel::ClickMonthEnd(bool checked)
{
    FMonthEnd = checked;
    if (FInstalFreq == TInstalFreq::SemiMonthly)
        return;
    // Unticked, the instalments fall on the loan date's day again; a loan date on the 31st
    // would keep them on month ends, so it gives no preference (day 1) instead.
    const int startDay = DayOfDate(FStartDate);
    const int preferred = checked ? 31 : (startDay == 31 ? 1 : startDay);
    FSecondDueDate = NextDueDate(FInstalFreq, preferred, FFirstDueDate);
    FSecondUserSet = false;
}

void TSetupModel::ChangeConstantInt(bool checked)
{
    FConstantInt = checked && FConstantIntEnabled;
}

void TSetupModel::ChangeIntRounding(bool checked)
{
    FIntRounding = checked;
}

void TSetupModel::ChangeAdjustLast(bool checked)
{
    FAdjustLast = checked;
}

// ---- Rules ----------------------------------------------------------------------------------

void TSetupModel::ApplyAmortType()
{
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
    // The compounding the rates now stand for; a later choice is compared with it.
    FLastCompoundFreq = FCompoundFreq;
}

void TSetupModel::DeriveFirstDueDate()
{
    if (FFirstUserSet && FFirstDueDate >= FStartDate)
        return;
    FFirstUserSet = false;
    FFirstDueDate = NextDueDate(FInstalFreq, 1, FStartDate);
    DeriveSecondDueDate();
}

void TSetupModel::DeriveSecondDueDate()
{
    switch (FInstalFreq) {
    case TInstalFreq::Daily:
    case TInstalFreq::Weekly:
    case TInstalFreq::BiWeekly:
        FSecondDueDate = NextDueDate(FInstalFreq, 1, FFirstDueDate);
        break;
    case TInstalFreq::SemiMonthly: {
        // A second date the user chose stays while it is roughly half a month after the first.
        const long double days = std::trunc(FSecondDueDate - FFirstDueDate);
        if (!FSecondUserSet || days < 12 || days > 18) {
            FSecondUserSet = false;
            if (FFirstUserSet) {
                FSecondDueDate = NextSemiMonthlyDate(FFirstDueDate);
            } else {
                // The first date is half a month after the loan date, the second a month after.
                const int preferred =
                    IsMonthEnd(FStartDate) && FMonthEnd ? 31 : DayOfDate(FStartDate);
                FSecondDueDate = StepMonths(1, preferred, FStartDate);
            }
        }
        break;
    }
    default: {
        // The preferred day keeps the instalments on the day the loan suggests: the month end
        // when asked for, else the later of the loan date's and the first date's day.
        int preferred = 0;
        const int larger = std::max(DayOfDate(FStartDate), DayOfDate(FFirstDueDate));
        if (FFirstUserSet)
            preferred = IsMonthEnd(FFirstDueDate) && FMonthEnd ? 31 : DayOfDate(FFirstDueDate);
        else if (IsMonthEnd(FStartDate))
            preferred = FMonthEnd ? 31 : larger;
        else
            preferred = IsMonthEnd(FFirstDueDate) && FMonthEnd ? 31 : larger;
        FSecondDueDate = NextDueDate(FInstalFreq, preferred, FFirstDueDate);
        break;
    }
    }
    UpdateMonthEndOption();
}

void TSetupModel::UpdateMonthEndOption()
{
    const int firstDay = DayOfDate(FFirstDueDate);
    const int secondDay = DayOfDate(FSecondDueDate);
    const auto set = [this](bool enabled, bool checked) {
        FMonthEndEnabled = enabled;
        FMonthEnd = checked;
    };
    if (DayCounted(FInstalFreq)) {
        set(false, false);
    } else if (FInstalFreq == TInstalFreq::SemiMonthly) {
        // A pair with a 31st is always on month ends; a shorter month end leaves the choice.
        if (firstDay == 31)
            set(false, true);
        else if (IsMonthEnd(FFirstDueDate))
            FMonthEndEnabled = true;
        else if (secondDay == 31)
            set(false, true);
        else if (IsMonthEnd(FSecondDueDate))
            FMonthEndEnabled = true;
        else
            set(false, false);
    } else {
        if (firstDay == 31)
            set(false, true);
        else if (IsMonthEnd(FFirstDueDate))
            set(true, secondDay == 31);
        else
            set(false, false);
    }
}

bool TSetupModel::CheckSemiMonthly()
{
    if (FInstalFreq != TInstalFreq::SemiMonthly)
        return true;
    const long double days = std::trunc(FSecondDueDate - FFirstDueDate);
    const int a = std::min(DayOfDate(FFirstDueDate), DayOfDate(FSecondDueDate));
    const int b = std::max(DayOfDate(FFirstDueDate), DayOfDate(FSecondDueDate));
    const bool halfMonth = (a <= 15 && b - a >= 13 && b - a <= 16) || (a == 16 && b == 31);
    if (days == 15 || (days >= 12 && days <= 18 && halfMonth))
        return true;
    FPrompter.ShowMessage(kSemiMonthlyMessage, TMessageType::Error, TMessageButtons::OK);
    return false;
}

void TSetupModel::UpdateEffectiveRate()
{
    FEffectiveRate = EffectiveAnnualRate(CompoundingsPerYear(), FNominalRate);
}

void TSetupModel::UpdateIntFactor()
{
    FIntFactor = PeriodicRate(FNominalRate, CompoundingsPerYear(), InstalmentsPerYear());
}

void TSetupModel::UpdateTotals()
{
    const auto n = static_cast<long double>(InstalmentCountNow());
    const TMoney principal = MoneyFromUnits(FPV - FFV);
    const TMoney total = MoneyFromUnits(RoundDecimals(2, n * FInstalAmt));
    // An interest beyond the count is an overflow here, not the sum's invalid operation.
    std::int64_t interest = 0;
    if (__builtin_sub_overflow(total.Count(), principal.Count(), &interest))
        throw EMathError(kOverflow);
    FPrincipal = principal;
    FTotal = total;
    FInterest = TMoney(interest);
}

void TSetupModel::SetNeedsCompute(bool needsCompute)
{
    FNeedsCompute = needsCompute;
}

// ---- The unknown value ----------------------------------------------------------------------

// The loan's amounts enter the time-value relation with the signs of cash flows: the amount lent
// as received (pv = PV), each instalment as paid (pmt = -InstalAmt) and the balance left as paid
// too (fv = -FV), so that the balance after N instalments, PV * C - InstalAmt * A, equals FV.
// Every result is computed into a local first and written only when all of it succeeded.

bool TSetupModel::ComputeUnknown()
{
    const long double r = FIntFactor;
    const auto n = static_cast<long double>(InstalmentCountNow());
    // A money result must also fit a money count before it may be written.
    const auto money = [](long double value) {
        static_cast<void>(MoneyFromUnits(value));
        return value;
    };
    switch (FUnknownValue) {
    case TUnknownValue::PresentValue:
        ChangePV(money(RoundDecimals(2, ::PresentValue(r, n, -FInstalAmt, -FFV))));
        return true;
    case TUnknownValue::FutureValue:
        ChangeFV(money(RoundDecimals(2, -::FutureValue(r, n, -FInstalAmt, FPV))));
        return true;
    case TUnknownValue::InstalmentAmount:
        ChangeInstalAmt(money(RoundDecimals(2, -::Payment(r, n, FPV, -FFV))));
        return true;
    case TUnknownValue::NominalRate:
        return SolveNominalRate();
    case TUnknownValue::DurationInYears:
    case TUnknownValue::DurationInMonths:
    case TUnknownValue::NumberOfInstalments:
        return SolveDuration();
    }
    return false;
}

bool TSetupModel::SolveNominalRate()
{
    const auto n = static_cast<long double>(InstalmentCountNow());
    // Without a first cash flow the rate search has nothing to discount: a cent stands in.
    const long double pv = Round(FPV * kMoneyScale) == 0 ? 0.01L : FPV;
    const long double h = ::InterestRate(n, -FInstalAmt, pv, -FFV);
    // The nominal rate whose interest factor is h: the inverse of the periodic rate.
    const long double m = CompoundingsPerYear();
    const long double p = InstalmentsPerYear();
    const long double growth = CheckFinite(std::pow(1 + h, CheckedDivide(p, m)));
    const long double rate = CheckFinite(RoundDecimals(4, m * (growth - 1) * 100));
    // The field clamps a negative rate to 0 and a larger one to 999; both derived rates are
    // then recomputed from the rate shown, so the factor handed on belongs to it.
    ChangeNominalRate(rate);
    return true;
}

bool TSetupModel::SolveDuration()
{
    // Instalments that do not exceed one period's interest (or that do not pay out when the
    // balance is to grow) never reach the future value.
    bool finite = false;
    if (FPV >= FFV)
        finite = Round(RoundDecimals(2, FPV * FIntFactor) * kMoneyScale) <
                 Round(FInstalAmt * kMoneyScale);
    else
        finite = Round(FInstalAmt * kMoneyScale) < 0;
    if (!finite) {
        SetNeedsCompute(true);
        FPrompter.ShowMessage(kInfiniteDurationMessage, TMessageType::Warning, TMessageButtons::OK);
        return false;
    }

    TDurationType type = TDurationType::Instalments;
    if (FUnknownValue == TUnknownValue::DurationInYears)
        type = TDurationType::Years;
    else if (FUnknownValue == TUnknownValue::DurationInMonths)
        type = TDurationType::Months;

    long double u = ::NumberOfPeriods(FIntFactor, -FInstalAmt, FPV, -FFV);
    if (type == TDurationType::Instalments) {
        u = Round(u);
    } else {
        const long double days = DaysInYearValue(FDaysInYr);
        switch (FInstalFreq) {
        case TInstalFreq::Daily:
            u = u / days;
            break;
        case TInstalFreq::Weekly:
            u = u / days * 7;
            break;
        case TInstalFreq::BiWeekly:
            u = u / days * 14;
            break;
        case TInstalFreq::SemiMonthly:
            u = u / 24;
            break;
        case TInstalFreq::Monthly:
            u = u / 12;
            break;
        case TInstalFreq::Quarterly:
            u = u / 4;
            break;
        case TInstalFreq::SemiAnnual:
            u = u / 2;
            break;
        case TInstalFreq::Annual:
            break;
        }
        if (type == TDurationType::Months)
            u = u * 12;
    }
    const long double duration = CheckFinite(RoundDecimals(2, u));
    // The duration and its unit change together, only once the duration is known.
    ChangeDurationType(type);
    ChangeDuration(duration);
    return true;
}

bool TSetupModel::Compute()
{
    if (!ComputeUnknown())
        return false;
    UpdateTotals();
    SetNeedsCompute(false);
    return true;
}

// ---- Pages ----------------------------------------------------------------------------------

TPageButtons TSetupModel::PageButtons(TSetupPage page)
{
    switch (page) {
    case TSetupPage::Comparisons:
        return {false, true, false};
    case TSetupPage::AmortDetails:
    case TSetupPage::ScheduleDetails:
        return {true, true, false};
    case TSetupPage::Confirmation:
        return {true, false, true};
    }
    return {};
}

bool TSetupModel::LeavePage(TSetupPage page)
{
    return page != TSetupPage::ScheduleDetails || CheckSemiMonthly();
}

std::string TSetupModel::ScheduleCaption() const
{
    return std::string(InstalFreqName(FInstalFreq)) + " Installments";
}

// ---- Texts ----------------------------------------------------------------------------------

std::string TSetupModel::EffectiveRateText() const
{
    return GeneralText(FEffectiveRate) + "%";
}

std::string TSetupModel::IntFactorText() const
{
    return FactorText(FIntFactor);
}

std::string TSetupModel::PrincipalText() const
{
    return FNeedsCompute ? kSummaryPending : MoneyCountText(FPrincipal, true);
}

std::string TSetupModel::InterestText() const
{
    return FNeedsCompute ? kSummaryPending : MoneyCountText(FInterest, true);
}

std::string TSetupModel::TotalText() const
{
    return FNeedsCompute ? kSummaryPending : MoneyCountText(FTotal, true);
}

std::string TSetupModel::PVText() const
{
    return MoneyFieldText(FPV, false);
}

std::string TSetupModel::FVText() const
{
    return MoneyFieldText(FFV, true);
}

std::string TSetupModel::InstalAmtText() const
{
    return MoneyFieldText(FInstalAmt, true);
}

std::string TSetupModel::NominalRateText() const
{
    return FixedText(FNominalRate, 4);
}

std::string TSetupModel::DurationText() const
{
    return FixedText(FDuration, 2);
}

std::vector<TConfirmationLine> TSetupModel::ConfirmationLines() const
{
    // "N/A" tells that the month-end choice did not apply to these dates.
    const char* monthEnd = FMonthEnd ? "Yes" : (FMonthEndEnabled ? "No" : "N/A");
    return {
        {"Short description", FShortDesc},
        {"Kind of amortization", AmortTypeName(FAmortType)},
        {"Installment frequency", InstalFreqName(FInstalFreq)},
        {"Constant interest factor", YesNo(FConstantInt)},
        {"Compounding", CompoundFreqName(FCompoundFreq)},
        {"Days in year", DaysInYearName(FDaysInYr)},
        {"Present Value", PVText()},
        {"Future Value", FVText()},
        {"Installment amount", InstalAmtText()},
        {"Nominal rate", NominalRateText() + "%"},
        {"Duration", DurationText() + " " + DurationTypeName(FDurationType)},
        {"Start Date", DateText(FStartDate)},
        {"First installment date", DateText(FFirstDueDate)},
        {"Second installment date", DateText(FSecondDueDate)},
        {"Month-end installments", monthEnd},
        {"Interest rounding", YesNo(FIntRounding)},
        {"Adjust last installment", YesNo(FAdjustLast)},
        {"Effective rate", EffectiveRateText()},
        {"Principal", PrincipalText()},
        {"Interest", InterestText()},
        {"Total", TotalText()},
    };
}

// ---- The result -----------------------------------------------------------------------------

void TSetupModel::GetSetup(TTableSetup& setup) const
{
    setup.ShortDesc = FShortDesc;
    setup.AmortType = FAmortType;
    setup.PV = MoneyFromUnits(FPV);
    setup.FV = MoneyFromUnits(FFV);
    setup.InstalAmt = MoneyFromUnits(FInstalAmt);
    setup.StartDate = FStartDate;
    setup.NominalRate = FNominalRate;
    setup.CompoundFreq = FCompoundFreq;
    setup.Duration = FDuration;
    setup.DurationType = FDurationType;
    setup.InstalFreq = FInstalFreq;
    setup.FirstDueDate = FFirstDueDate;
    setup.SecondDueDate = FSecondDueDate;
    setup.ConstantInt = FConstantInt;
    setup.MonthEnd = FMonthEnd;
    setup.IntRounding = FIntRounding;
    setup.AdjustLast = FAdjustLast;
    setup.EffectiveRate = FEffectiveRate;
    setup.IntFactor = FIntFactor;
    setup.DaysInYr = FDaysInYr;
    setup.UnknownValue = FUnknownValue;
}

// ---- Setup files ----------------------------------------------------------------------------

TSetupValues TSetupModel::SetupValues() const
{
    TSetupValues v;
    v.ShortDesc = FShortDesc;
    v.AmortType = FAmortType;
    v.InstalFreq = FInstalFreq;
    v.CompoundFreq = FCompoundFreq;
    v.PV = FPV;
    v.FV = FFV;
    v.InstalAmt = FInstalAmt;
    v.NominalRate = FNominalRate;
    v.Duration = FDuration;
    v.DurationType = FDurationType;
    v.UnknownValue = FUnknownValue;
    v.ConstantInt = FConstantInt;
    v.IntRounding = FIntRounding;
    v.AdjustLast = FAdjustLast;
    v.DaysInYr = FDaysInYr;
    return v;
}

void TSetupModel::LoadSetup(const TSetupValues& v)
{
    // The fields are set directly, with their own rules (case, length, decimals, ranges) but
    // without the change handling: loading alone does not make the setup need computing.
    FShortDesc = ShortDescField(v.ShortDesc);
    FAmortType = v.AmortType;
    FLastAmortType = v.AmortType;
    FInstalFreq = v.InstalFreq;
    // The constant factor does not apply to periods counted in days, whatever a file says.
    FConstantInt = v.ConstantInt && !DayCounted(v.InstalFreq);
    FCompoundFreq = v.CompoundFreq;
    ApplyAmortType();
    FPV = MoneyField(v.PV);
    FFV = MoneyField(v.FV);
    FInstalAmt = MoneyField(v.InstalAmt);
    FNominalRate = RateField(v.NominalRate);
    FDuration = DurationField(v.Duration);
    FDurationType = v.DurationType;
    FUnknownValue = v.UnknownValue;
    FIntRounding = v.IntRounding;
    FAdjustLast = v.AdjustLast;
    FDaysInYr = v.DaysInYr;
    FLastDaysInYr = v.DaysInYr;
}

void TSetupModel::FinishLoad(TDate today)
{
    FStartDate = today;
    UpdateEffectiveRate();
    UpdateIntFactor();
    if (FLastInstalFreq != FInstalFreq) {
        FLastInstalFreq = FInstalFreq;
        ApplyInstalFreqRules();
    }
    // Amounts at the edge of the money range can have a total that no money count holds; the
    // setup then simply waits for a computation, as loading reports nothing.
    try {
        UpdateTotals();
        SetNeedsCompute(false);
    } catch (const EMathError&) {
        SetNeedsCompute(true);
    }
}

void TSetupModel::Open(TSetupPreference& preference, TDate today)
{
    const std::string path =
        FSetupFileName.empty() ? DefaultSetupPath(preference, FDefaultSetupFile) : FSetupFileName;
    LoadSetup(LoadSetupFile(path));
    FinishLoad(today);
}

TFileDialogOptions TSetupModel::SetupFileDialog()
{
    TFileDialogOptions options;
    options.Filter = kSetupFileFilter;
    options.DefaultExt = kSetupFileExt;
    return options;
}

bool TSetupModel::SaveSetupAs()
{
    if (FNeedsCompute)
        return false;
    const auto path = FPrompter.AskSaveFileName(SetupFileDialog());
    if (!path)
        return false;
    SaveSetupFile(*path, SetupValues());
    return true;
}

bool TSetupModel::RetrieveSetup(TDate today)
{
    const auto path = FPrompter.AskOpenFileName(SetupFileDialog());
    if (!path)
        return false;
    LoadSetup(LoadSetupFile(*path));
    FinishLoad(today);
    return true;
}

bool TSetupModel::SaveAsDefault(TSetupPreference& preference)
{
    if (FNeedsCompute)
        return false;
    if (const auto remembered = preference.TableSetup()) {
        SaveSetupFile(*remembered, SetupValues());
        return true;
    }
    const auto path = FPrompter.AskSaveFileName(SetupFileDialog());
    if (!path)
        return false;
    SaveSetupFile(*path, SetupValues());
    preference.SetTableSetup(*path);
    return true;
}

void TSetupModel::ResetToDefault(TSetupPreference& preference, TDate today)
{
    LoadSetup(LoadSetupFile(DefaultSetupPath(preference, FDefaultSetupFile)));
    FinishLoad(today);
}
