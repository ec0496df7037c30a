#include "engine/TableClass.h"

#include "engine/CentRounding.h"
#include "engine/Errors.h"
#include "engine/Utilities.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace {

// A table larger than this cannot be held in memory on the machines the program runs on; ten
// thousand years of daily instalments is about 3.7 million rows.
constexpr std::int64_t kMaxRows = 100'000'000;

constexpr const char* kRowZeroMessage = "Row 0 is the loan start and cannot be changed";
constexpr const char* kBeforeLoanMessage = "Instalment date cannot be prior to loan date";
constexpr const char* kInvalidRateDateMessage = "Invalid start date entered!";
constexpr const char* kRepeatCountMessage = "Repeat count must be at least 1";

// The factors of a new schedule's periods: with the rate and compounding fixed, a period's
// factor follows from its days alone, and a monthly schedule meets only months of 28 to 31 days
// (a quarterly one 89 to 92), so each length is divided and raised to its power once. Each is
// the very value PeriodicRate gives; failures are not kept and raise every time.
class TFactorsByDays
{
public:
    TFactorsByDays(long double nominalRate, long double compoundPerYear, long double daysInYear)
        : FRate(nominalRate), FCompound(compoundPerYear), FDaysInYear(daysInYear)
    {}

    // PeriodicRate of a period of `days` days.
    [[nodiscard]] long double Get(std::int32_t days)
    {
        for (std::size_t i = 0; i < FCount; ++i)
            if (FEntries[i].Days == days)
                return FEntries[i].Factor;
        const long double factor = PeriodicRate(FRate, FCompound, CheckedDivide(FDaysInYear, days));
        FEntries[FNext] = TEntry{days, factor};
        FNext = (FNext + 1) % FEntries.size();
        if (FCount < FEntries.size())
            ++FCount;
        return factor;
    }

private:
    struct TEntry
    {
        std::int32_t Days = 0;
        long double Factor = 0;
    };
    long double FRate, FCompound, FDaysInYear;
    std::array<TEntry, 8> FEntries{};
    std::size_t FNext = 0;
    std::size_t FCount = 0;
};

std::string TooManyRowsMessage()
{
    return "The loan would have more than " + std::to_string(kMaxRows) + " installments";
}

std::int32_t DaysBetween(TDate later, TDate earlier)
{
    const double days = std::trunc(later - earlier);
    if (!(days >= INT32_MIN && days <= INT32_MAX))
        throw EMathError(kInvalidOperation);
    return static_cast<std::int32_t>(days);
}

} // namespace

std::string Utf8Prefix(const std::string& text, std::size_t count)
{
    std::size_t pos = 0;
    for (std::size_t chars = 0; pos < text.size() && chars < count; ++chars) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos;
    }
    return text.substr(0, pos);
}

TQelTable::TQelTable() = default;

void TQelTable::CheckRow(std::size_t i) const
{
    if (i >= FRows.size())
        throw EQelError("Row " + std::to_string(i) + " does not exist");
}

const TInstalment& TQelTable::Instalments(std::size_t i) const
{
    CheckRow(i);
    return FRows[i];
}

void TQelTable::AppendRecord(const TInstalmentRec& rec)
{
    TInstalment row;
    row.FromRecord(rec);
    FRows.push_back(row);
}

const std::string& TQelTable::GetNote(std::size_t i) const
{
    static const std::string empty;
    CheckRow(i);
    const auto id = FRows[i].NoteId;
    return id == 0 ? empty : FNotes[id - 1];
}

void TQelTable::SetNote(std::size_t i, const std::string& text)
{
    CheckRow(i);
    TInstalment& row = FRows[i];
    if (text.empty()) {
        ReleaseNote(row);
        return;
    }
    if (row.NoteId == 0) {
        if (FFreeNotes.empty()) {
            FNotes.emplace_back();
            row.NoteId = static_cast<std::uint32_t>(FNotes.size());
        } else {
            row.NoteId = FFreeNotes.back();
            FFreeNotes.pop_back();
        }
    }
    FNotes[row.NoteId - 1] = text;
}

void TQelTable::ReleaseNote(TInstalment& row)
{
    if (row.NoteId == 0)
        return;
    FNotes[row.NoteId - 1].clear();
    FNotes[row.NoteId - 1].shrink_to_fit();
    FFreeNotes.push_back(row.NoteId);
    row.NoteId = 0;
}

bool TQelTable::SetPassword(const std::string& text)
{
    FPassword = Utf8Prefix(text, kMaxPasswordLength);
    FHasPassword = !FPassword.empty();
    return FHasPassword;
}

void TQelTable::SetSettings(const TTableSettings& settings)
{
    FSettings = settings;
    FSettings.ShortDesc = Utf8Prefix(settings.ShortDesc, kMaxDescriptionLength);
    DeriveSettings();
}

void TQelTable::DeriveSettings()
{
    FDaysInYear = DaysInYearValue(FSettings.DaysInYr);
    FMonthEndDay = FSettings.MonthEndOffset + 28;
    FCompoundPeriods =
        CompoundingPerYear(FSettings.CompoundFreq, FSettings.InstalFreq, FDaysInYear);
}

void TQelTable::ApplySetup(const TTableSetup& setup)
{
    TTableSettings& s = FSettings;
    s.ShortDesc = Utf8Prefix(setup.ShortDesc, kMaxDescriptionLength);
    s.AmortType = setup.AmortType;
    s.CompoundFreq = setup.CompoundFreq;
    s.DaysInYr = setup.DaysInYr;
    s.ConstantInt = setup.ConstantInt;
    s.IntRounding = setup.IntRounding;
    s.InstalFreq = setup.InstalFreq;

    int day1 = DayOfDate(setup.FirstDueDate);
    int day2 = DayOfDate(setup.SecondDueDate);
    if (day2 < day1)
        std::swap(day1, day2);
    if (setup.MonthEnd)
        day2 = 31;
    // The month-end day comes from the setup's dates whatever the frequency.
    FMonthEndDay = day2 >= 28 ? day2 : 28;
    if (s.InstalFreq != TInstalFreq::SemiMonthly) {
        day1 = 1;
        day2 = 16;
    }
    s.SemiMonthDay1 = static_cast<std::uint8_t>(day1);
    s.SemiMonthDay2 = static_cast<std::uint8_t>(day2);
    s.MonthEndOffset = static_cast<std::uint8_t>(FMonthEndDay - 28);
    FDaysInYear = DaysInYearValue(s.DaysInYr);
    FCompoundPeriods = CompoundingPerYear(s.CompoundFreq, s.InstalFreq, FDaysInYear);
}

TDate TQelTable::NextRowDate(TInstalFreq freq, std::size_t index, TRecentDates& recent) const
{
    int months = FreqStep[static_cast<int>(freq)];
    TYmd base;
    int preferred = 1;
    switch (freq) {
    case TInstalFreq::Daily:
    case TInstalFreq::Weekly:
    case TInstalFreq::BiWeekly:
        return FRows[index].Date + months;
    case TInstalFreq::SemiMonthly:
        // One month on from the row two places before the one being made.
        months = 1;
        base = recent.Decode(FRows[index - 1].Date);
        if (base.Day >= 28)
            preferred = FSettings.SemiMonthDay2;
        break;
    default:
        // Decoded once for both the month-end test and the step.
        base = recent.Decode(FRows[index].Date);
        if (base.Day >= 28)
            preferred = FMonthEndDay;
        break;
    }
    const TYmd next = StepMonthsYmd(months, preferred, base);
    const TDate date = ValidYmdDate(next);
    recent.Keep(date, next);
    return date;
}

TMoney TQelTable::RoundInterest(TMoney amount) const
{
    if (!FSettings.IntRounding)
        return amount;
    return RoundMoneyToCentsFast(amount);
}

TMoney TQelTable::PeriodInterest(long double factor, TMoney previousBalance) const
{
    return RoundInterest(RoundMoney(factor * ExtendedCount(previousBalance)));
}

void TQelTable::AdjustLastToFV(TMoney fv)
{
    if (FRows.empty())
        throw EQelError("The table has no rows");
    TInstalment& last = FRows.back();
    const TMoney f = fv - last.Balance;
    last.Amount = last.Amount - f;
    last.Balance = fv;
    last.PrincToDate = last.PrincToDate - f;
}

// The rows of a new table, the start row and n instalments.
void TQelTable::BuildRows(const TTableSetup& setup, std::int64_t n)
{
    const bool semiMonthly = setup.InstalFreq == TInstalFreq::SemiMonthly;
    const auto diy = static_cast<long double>(FDaysInYear);
    TInstalment start;
    start.Date = setup.StartDate;
    start.Balance = setup.PV;
    start.NominalRate = setup.NominalRate;
    FRows.push_back(start);

    // The first instalment: charged by its days unless it is a regular period and the factor is
    // constant.
    std::int32_t days = DaysBetween(setup.FirstDueDate, setup.StartDate);
    long double factor = 0;
    if (setup.ConstantInt) {
        if (semiMonthly) {
            // The start date counts as the previous second-half due date.
            const int preferred = DayOfDate(setup.StartDate) >= 28 ? FSettings.SemiMonthDay2 : 1;
            if (StepMonths(1, preferred, setup.StartDate) == setup.SecondDueDate)
                factor = setup.IntFactor;
        } else if (TRecentDates recent;
                   NextRowDate(setup.InstalFreq, 0, recent) == setup.FirstDueDate) {
            factor = setup.IntFactor;
        }
    }
    TFactorsByDays factors(setup.NominalRate, FCompoundPeriods, diy);
    if (factor == 0 && days > 0)
        factor = factors.Get(days);
    TInstalment pending = TInstalment::CreateFrom(FRows[0], setup.FirstDueDate, days,
                                                  PeriodInterest(factor, FRows[0].Balance),
                                                  setup.InstalAmt, setup.NominalRate, factor);

    if (semiMonthly) {
        FRows.push_back(pending);
        const TInstalment& first = FRows.back();
        days = DaysBetween(setup.SecondDueDate, setup.FirstDueDate);
        factor = setup.ConstantInt ? setup.IntFactor : factors.Get(days);
        pending = TInstalment::CreateFrom(first, setup.SecondDueDate, days,
                                          PeriodInterest(factor, first.Balance), setup.InstalAmt,
                                          setup.NominalRate, factor);
    }

    factor = setup.IntFactor;
    days = FreqStep[static_cast<int>(setup.InstalFreq)];
    const bool monthly = setup.InstalFreq >= TInstalFreq::SemiMonthly;
    TRecentDates recent;
    // Each row is made in place from the one before it, up to row n.
    FRows.push_back(pending);
    while (static_cast<std::int64_t>(FRows.size()) <= n) {
        const std::size_t k = FRows.size() - 1;
        const TDate date = NextRowDate(setup.InstalFreq, k, recent);
        if (monthly) {
            days = DaysBetween(date, FRows[k].Date);
            if (!setup.ConstantInt)
                factor = factors.Get(days);
        }
        const TMoney interest = PeriodInterest(factor, FRows[k].Balance);
        FRows.emplace_back(FRows[k], date, days, interest, setup.InstalAmt, setup.NominalRate,
                           factor);
    }
}

std::string TQelTable::GrowthMessage(const TTableSetup& setup, const std::string& fault) const
{
    // An instalment below a regular period's interest lets the balance grow by the difference
    // and its interest every period, until it leaves the range of money. The interest is given
    // before any rounding to cents: an instalment solved and rounded down to the cent may fall
    // short of it by a fraction of a cent, which is the whole cause.
    try {
        const TMoney interest = RoundMoney(ExtendedCount(setup.PV) * setup.IntFactor);
        if (setup.PV > TMoney() && setup.InstalAmt < interest) {
            const std::int64_t count = interest.Count();
            std::string interestText = MoneyText(TMoney(count - count % 100));
            if (count % 100 != 0) {
                interestText += static_cast<char>('0' + count % 100 / 10);
                interestText += static_cast<char>('0' + count % 10);
            }
            return "The installment " + MoneyText(setup.InstalAmt) +
                   " does not cover the interest of " + interestText +
                   " per period: the balance would grow without end";
        }
    } catch (const EMathError&) {
        // The interest of a period is itself out of range: the general text below says so.
    }
    return "The balance of this schedule leaves the range of money amounts (" + fault + ")";
}

void TQelTable::BuildFromSetup(const TTableSetup& setup)
{
    if (!FRows.empty() || !FIntRates.empty())
        throw std::logic_error("BuildFromSetup needs an empty table");
    ApplySetup(setup);

    const bool semiMonthly = setup.InstalFreq == TInstalFreq::SemiMonthly;
    const std::int64_t n =
        InstalmentCount(setup.DurationType, setup.InstalFreq, FDaysInYear, setup.Duration);
    if (n > kMaxRows)
        throw EQelError(TooManyRowsMessage());
    FRows.reserve(
        WithHeadroom(static_cast<std::size_t>(std::max<std::int64_t>(n, semiMonthly ? 2 : 1)) + 1));

    try {
        BuildRows(setup, n);
    } catch (const EMathError& e) {
        FRows.clear();
        // A division by zero comes from the dates (a period of no days), not from the amounts.
        if (std::string_view(e.what()) == kDivisionByZero)
            throw;
        throw EMathError(GrowthMessage(setup, e.what()));
    }
    if (setup.AdjustLast)
        AdjustLastToFV(setup.FV);
    FIntRates.push_back(TInterestRate{setup.StartDate, setup.NominalRate});
    FIsNew = true;
}

// -- Recalculation ------------------------------------------------------------------------------

bool TQelTable::IsSemiMonthlyPeriod(TDate date, TDate prevDate) const
{
    const std::int32_t days = DaysBetween(date, prevDate);
    if (days < 12 || days > 18)
        return false;
    const TYmd prev = DecodeDate(prevDate);
    const TYmd cur = DecodeDate(date);
    int d1 = prev.Day;
    int d2 = cur.Day;
    const int day1 = FSettings.SemiMonthDay1;
    const int day2 = FSettings.SemiMonthDay2;
    if (d1 < d2) {
        // Both halves in one month; a month end shorter than the later day counts as it.
        if (day2 > d2 && d2 == DaysInMonth(cur.Year, cur.Month))
            d2 = day2;
        return d1 == day1 && d2 == day2;
    }
    if (day2 > d1 && d1 == DaysInMonth(prev.Year, prev.Month))
        d1 = day2;
    return d1 == day2 && d2 == day1;
}

long double TQelTable::PeriodsPerYearFor(std::int32_t days, TDate date, TDate prevDate) const
{
    const long double n = CheckedDivide(FDaysInYear, days);
    if (!FSettings.ConstantInt)
        return n;
    const TYmd prev = DecodeDate(prevDate);
    const TYmd cur = DecodeDate(date);
    const int d1 = prev.Day;
    const int d2 = cur.Day;
    const int monthEnd = FMonthEndDay;
    const bool wholeMonths =
        (d1 == d2 && (d1 <= 27 || d1 >= monthEnd)) ||
        (d2 < d1 && d1 == monthEnd && d2 == DaysInMonth(cur.Year, cur.Month)) ||
        (d1 < d2 && d2 == monthEnd && d1 == DaysInMonth(prev.Year, prev.Month));
    if (wholeMonths) {
        const std::int64_t months =
            (static_cast<std::int64_t>(cur.Year) - prev.Year) * 12 + cur.Month - prev.Month;
        return CheckedDivide(12, static_cast<long double>(months));
    }
    if (IsSemiMonthlyPeriod(date, prevDate))
        return 24;
    return n;
}

void TQelTable::Recalculate(std::size_t from)
{
    if (from < 1 || from > FRows.size())
        throw std::logic_error("Recalculate from row " + std::to_string(from) +
                               ": the row must lie in 1.." + std::to_string(FRows.size()));
    // A history without entries (a file that stored none) starts with the loan's own rate.
    if (FIntRates.empty())
        FIntRates.push_back(TInterestRate{FRows[0].Date, FRows[0].NominalRate});

    // Trim the history: entries after the first that start on or after the row before `from`.
    const TDate fromDate = FRows[from - 1].Date;
    while (FIntRates.size() > 1 && FIntRates.back().Date >= fromDate)
        FIntRates.pop_back();

    const TCompoundFreq compoundFreq = FSettings.CompoundFreq;
    const long double compound = FCompoundPeriods;
    TPeriodicRateCache rates;
    for (std::size_t i = from; i < FRows.size(); ++i) {
        const TInstalment& prev = FRows[i - 1];
        TInstalment& r = FRows[i];
        if (r.Days == -1 || FFactorsStale) {
            r.Days = DaysBetween(r.Date, prev.Date);
            if (r.Days == 0) {
                r.NominalRate = prev.NominalRate;
                r.IntFactor = 0;
            } else if (r.Days < 0) {
                // Dated before its predecessor (a first due date before the loan date): no
                // interest, as the builder charged none; the row keeps its rate.
                r.IntFactor = 0;
            } else {
                const long double n = PeriodsPerYearFor(r.Days, r.Date, prev.Date);
                const long double m = PeriodCompounding(compoundFreq, compound, n);
                r.IntFactor = rates.Get(r.NominalRate, m, n);
            }
        }
        TInterestRate& rate = FIntRates.back();
        if (r.NominalRate != rate.NominalRate) {
            if (rate.Date == prev.Date)
                rate.NominalRate = r.NominalRate;
            else
                FIntRates.push_back(TInterestRate{prev.Date, r.NominalRate});
        }
        r.Interest = PeriodInterest(r.IntFactor, prev.Balance);
        r.IntToDate = prev.IntToDate + r.Interest;
        const TMoney principal = r.Amount - r.Interest;
        r.PrincToDate = prev.PrincToDate + principal;
        r.Balance = prev.Balance - principal;
    }
    FFactorsStale = false;
    FBalancesStale = false;
}

// -- Settings -----------------------------------------------------------------------------------

void TQelTable::SetAmortType(TAmortType value)
{
    FSettings.AmortType = value;
}

void TQelTable::SetCompoundFreq(TCompoundFreq value)
{
    if (FSettings.CompoundFreq == value)
        return;
    FSettings.CompoundFreq = value;
    // With "Installment frequency" each period compounds over its own length; the stored count
    // is then not used.
    if (value != TCompoundFreq::InstalmentFreq)
        FCompoundPeriods = PeriodsPerYear(value, FDaysInYear);
    FFactorsStale = true;
}

void TQelTable::SetConstantInt(bool value)
{
    if (FSettings.ConstantInt == value)
        return;
    FSettings.ConstantInt = value;
    FFactorsStale = true;
}

void TQelTable::SetDaysInYr(TDaysInYear value)
{
    if (FSettings.DaysInYr == value)
        return;
    FSettings.DaysInYr = value;
    FDaysInYear = DaysInYearValue(value);
    if (FSettings.CompoundFreq != TCompoundFreq::InstalmentFreq)
        FCompoundPeriods = PeriodsPerYear(FSettings.CompoundFreq, FDaysInYear);
    FFactorsStale = true;
}

void TQelTable::SetMonthEndOffset(int offset)
{
    if (FSettings.MonthEndOffset == offset)
        return;
    FSettings.MonthEndOffset = static_cast<std::uint8_t>(offset);
    FMonthEndDay = FSettings.MonthEndOffset + 28;
    if (FSettings.ConstantInt)
        FFactorsStale = true;
}

void TQelTable::SetSemiMonthDay1(int day)
{
    if (FSettings.SemiMonthDay1 == day)
        return;
    FSettings.SemiMonthDay1 = static_cast<std::uint8_t>(day);
    if (FSettings.ConstantInt)
        FFactorsStale = true;
}

void TQelTable::SetSemiMonthDay2(int day)
{
    if (FSettings.SemiMonthDay2 == day)
        return;
    FSettings.SemiMonthDay2 = static_cast<std::uint8_t>(day);
    if (FSettings.ConstantInt)
        FFactorsStale = true;
}

void TQelTable::SetIntRounding(bool value)
{
    if (FSettings.IntRounding == value)
        return;
    FSettings.IntRounding = value;
    FBalancesStale = true;
}

void TQelTable::SetPV(TMoney pv)
{
    CheckRow(0);
    if (FRows[0].Balance == pv)
        return;
    FRows[0].Balance = pv;
    FBalancesStale = true;
}

void TQelTable::SetStartDate(TDate date)
{
    CheckRow(0);
    if (FRows[0].Date == date)
        return;
    FRows[0].Date = date;
    if (FRows.size() > 1)
        FRows[1].Days = -1;
    FBalancesStale = true;
}

void TQelTable::SetShortDesc(const std::string& text)
{
    FSettings.ShortDesc = Utf8Prefix(text, kMaxDescriptionLength);
}

std::string TQelTable::SemiMonthDay1Text() const
{
    return std::to_string(FSettings.SemiMonthDay1);
}

std::string TQelTable::SemiMonthDay2Text() const
{
    return std::to_string(FSettings.SemiMonthDay2);
}

// -- Row texts ----------------------------------------------------------------------------------

std::string TQelTable::AmountText(std::size_t i) const
{
    return Instalments(i).AmountText();
}

std::string TQelTable::BalanceText(std::size_t i) const
{
    return Instalments(i).BalanceText();
}

std::string TQelTable::DateText(std::size_t i) const
{
    return Instalments(i).DateText();
}

std::string TQelTable::DaysText(std::size_t i) const
{
    return Instalments(i).DaysText();
}

std::string TQelTable::InterestText(std::size_t i) const
{
    return Instalments(i).InterestText();
}

std::string TQelTable::PrincipalText(std::size_t i) const
{
    return Instalments(i).PrincipalText();
}

std::string TQelTable::IntToDateText(std::size_t i) const
{
    return Instalments(i).IntToDateText();
}

std::string TQelTable::PrincToDateText(std::size_t i) const
{
    return Instalments(i).PrincToDateText();
}

std::string TQelTable::TotalToDateText(std::size_t i) const
{
    return Instalments(i).TotalToDateText();
}

std::string TQelTable::NominalRateText(std::size_t i) const
{
    return Instalments(i).NominalRateText();
}

std::string TQelTable::IntFactorText(std::size_t i) const
{
    return Instalments(i).IntFactorText();
}

// -- Editing ------------------------------------------------------------------------------------

const TInstalment& TQelTable::LastRow() const
{
    CheckRow(0);
    return FRows.back();
}

void TQelTable::CheckEditableRow(std::size_t i) const
{
    CheckRow(i);
    if (i == 0)
        throw EQelError(kRowZeroMessage);
}

void TQelTable::CheckInstalmentDate(TDate date) const
{
    CheckRow(0);
    if (date < FRows[0].Date)
        throw EQelError(kBeforeLoanMessage);
}

void TQelTable::ReserveMore(std::size_t extra)
{
    const std::size_t needed = FRows.size() + extra;
    if (needed <= FRows.capacity())
        return;
    FRows.reserve(std::max(needed, WithHeadroom(FRows.size())));
}

std::size_t TQelTable::FirstRowAfter(TDate date) const
{
    if (FRows.size() <= 1)
        return FRows.size();
    const auto it = std::upper_bound(FRows.begin() + 1, FRows.end(), date,
                                     [](TDate d, const TInstalment& r) { return d < r.Date; });
    return static_cast<std::size_t>(it - FRows.begin());
}

void TQelTable::SetAmount(std::size_t i, TMoney amount)
{
    CheckEditableRow(i);
    FRows[i].Amount = amount;
}

void TQelTable::SetNominalRate(std::size_t i, long double rate)
{
    CheckEditableRow(i);
    FRows[i].NominalRate = rate;
}

void TQelTable::MarkStale(std::size_t i)
{
    CheckRow(i);
    FRows[i].Days = -1;
}

std::size_t TQelTable::SetDate(std::size_t i, TDate date)
{
    CheckEditableRow(i);
    CheckInstalmentDate(date);
    const std::size_t count = FRows.size();
    FRows[i].Date = date;
    FRows[i].Days = -1;
    if (i + 1 < count)
        FRows[i + 1].Days = -1;

    // The first row dated after the new date, the moved row itself counted at its new date.
    std::size_t k = i - 1;
    while (k > 0 && FRows[k].Date > date)
        --k;
    while (k < count && FRows[k].Date <= date)
        ++k;
    if (k < count)
        FRows[k].Days = -1; // it follows the moved row now
    if (i < k)
        --k; // the row leaves its old place first
    const auto at = FRows.begin();
    if (k > i)
        std::rotate(at + i, at + i + 1, at + k + 1);
    else if (k < i)
        std::rotate(at + k, at + i, at + i + 1);
    return std::min(i, k);
}

void TQelTable::InsertInstalment(std::size_t index, TDate date, TMoney amount, long double rate)
{
    CheckInstalmentDate(date);
    if (index == 0)
        throw EQelError(kRowZeroMessage);
    if (index > FRows.size())
        CheckRow(index);
    TInstalment row;
    row.Date = date;
    row.Days = -1;
    row.Amount = amount;
    row.NominalRate = rate;
    ReserveMore(1);
    if (index < FRows.size())
        FRows[index].Days = -1;
    FRows.insert(FRows.begin() + static_cast<std::ptrdiff_t>(index), row);
}

std::size_t TQelTable::InsertInstalments(bool repeat, int every, TDate date, TMoney amount,
                                         long double rate, TRepeatUnit unit, TDate untilDate,
                                         int preferredDay)
{
    if (repeat && every < 1)
        throw EQelError(kRepeatCountMessage);
    CheckInstalmentDate(date);
    if (unit > TRepeatUnit::Years)
        throw std::logic_error("Unknown repeat unit");

    // The dates of the series, all made before the table changes so that a date out of range
    // leaves it as it was.
    const bool byMonths = unit == TRepeatUnit::Months || unit == TRepeatUnit::Years;
    std::int64_t step = repeat ? every : 0;
    if (unit == TRepeatUnit::Weeks)
        step *= 7;
    else if (unit == TRepeatUnit::Years)
        step *= 12;
    if (!repeat)
        untilDate = date;
    // A series longer than a table can hold is refused before any date is made: at most one
    // row a step, plus the first.
    const std::int64_t room = kMaxRows - static_cast<std::int64_t>(FRows.size());
    if (repeat && date <= untilDate) {
        long double span =
            std::trunc(static_cast<long double>(untilDate.DayNumber()) - date.DayNumber());
        if (byMonths) {
            const TYmd a = DecodeDate(date);
            const TYmd b = DecodeDate(untilDate);
            span = (static_cast<long double>(b.Year) - a.Year) * 12 + b.Month - a.Month;
        }
        if (span / static_cast<long double>(step) + 1 > static_cast<long double>(room))
            throw EQelError(TooManyRowsMessage());
    }
    std::vector<TDate> dates;
    for (TDate d = date; d <= untilDate;) {
        if (static_cast<std::int64_t>(dates.size()) >= room)
            throw EQelError(TooManyRowsMessage());
        dates.push_back(d);
        if (!repeat)
            break;
        if (byMonths) {
            // A step past the last representable year ends the series.
            if (step > 12 * 1'000'000)
                break;
            d = StepMonths(static_cast<int>(step), preferredDay, d);
        } else {
            d += step;
        }
    }

    const std::size_t count = FRows.size();
    const std::size_t first = FirstRowAfter(date);
    if (dates.empty())
        return first;

    // Where each new row goes among the old rows: after every old row dated on or before it,
    // found as one insertion after another would find it (the earlier new rows all lie before
    // the search point, so the old indexes suffice).
    std::vector<std::size_t> at(dates.size());
    std::size_t k = first;
    for (std::size_t j = 0; j < dates.size(); ++j) {
        while (k < count && FRows[k].Date <= dates[j])
            ++k;
        at[j] = k;
    }

    // Open the gaps from the back: every old row moves once, by the number of new rows before it.
    ReserveMore(dates.size());
    FRows.resize(count + dates.size());
    std::size_t end = count; // old rows [at[j], end) move by j + 1
    for (std::size_t j = dates.size(); j-- > 0;) {
        // The old row the new one goes before gets a new predecessor (when several new rows go
        // before the same old row, the last of them, placed first here, marks it).
        if (at[j] < end)
            FRows[at[j]].Days = -1;
        const auto from = FRows.begin() + static_cast<std::ptrdiff_t>(at[j]);
        std::move_backward(from, FRows.begin() + static_cast<std::ptrdiff_t>(end),
                           FRows.begin() + static_cast<std::ptrdiff_t>(end + j + 1));
        TInstalment& row = FRows[at[j] + j];
        row = TInstalment{};
        row.Date = dates[j];
        row.Days = -1;
        row.Amount = amount;
        row.NominalRate = rate;
        end = at[j];
    }
    return first;
}

void TQelTable::DeleteInstalment(std::size_t i)
{
    CheckEditableRow(i);
    ReleaseNote(FRows[i]);
    FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < FRows.size())
        FRows[i].Days = -1;
}

std::size_t TQelTable::DeleteInstalments(std::vector<std::size_t> rows)
{
    for (const std::size_t i : rows)
        CheckEditableRow(i);
    if (rows.empty())
        return FRows.size();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    // Deleting from the highest index down leaves the first kept row after each run of deleted
    // rows with a new predecessor; one compaction pass gives the same.
    const std::size_t count = FRows.size();
    std::size_t write = rows.front();
    std::size_t next = 0; // position in `rows`
    bool afterDeleted = false;
    for (std::size_t read = rows.front(); read < count; ++read) {
        if (next < rows.size() && rows[next] == read) {
            ReleaseNote(FRows[read]);
            afterDeleted = true;
            ++next;
            continue;
        }
        if (afterDeleted)
            FRows[read].Days = -1;
        afterDeleted = false;
        FRows[write++] = FRows[read];
    }
    FRows.resize(write);
    return rows.front();
}

void TQelTable::SetBalance(std::size_t i, TMoney balance)
{
    CheckRow(i);
    TInstalment& row = FRows[i];
    if (i > 0) {
        const TMoney h = row.Balance - balance;
        const TMoney amount = row.Amount + h;
        const TMoney princToDate = h + row.PrincToDate;
        row.Amount = amount;
        row.PrincToDate = princToDate;
    }
    row.Balance = balance;
}

std::size_t TQelTable::ApplyRateChange(TDate date, long double rate)
{
    CheckRow(0);
    // The change must fall on or after the loan date and the first rate entry and before the
    // last row, so that a row after it carries the new rate.
    TDate earliest = FRows[0].Date;
    if (!FIntRates.empty())
        earliest = std::max(earliest, FIntRates[0].Date);
    if (date < earliest || !(date < FRows.back().Date))
        throw EQelError(kInvalidRateDateMessage);

    // k: the last row dated on or before the date (row 0 at least).
    std::size_t k = FirstRowAfter(date) - 1;
    const std::size_t result = k + 1;
    if (date > FRows[k].Date) {
        // A row's rate is that of the period ending on it: the rate in force on the date is the
        // next row's.
        const long double current = FRows[k + 1].NominalRate;
        if (current == rate)
            return FRows.size();
        // Charge the old rate up to the change on a zero-amount row dated on it.
        InsertInstalment(k + 1, date, TMoney(), current);
        ++k;
    }
    ++k;
    const long double old = FRows[k].NominalRate;
    for (; k < FRows.size() && FRows[k].NominalRate == old; ++k) {
        FRows[k].NominalRate = rate;
        FRows[k].Days = -1;
    }
    return result;
}

// -- Totals and services ------------------------------------------------------------------------

std::string TQelTable::PVText() const
{
    return MoneyText(PV());
}

std::string TQelTable::FinalBalanceText() const
{
    return MoneyText(FinalBalance());
}

std::string TQelTable::TotalInterestText() const
{
    return MoneyText(TotalInterest());
}

std::string TQelTable::TotalPrincipalText() const
{
    return MoneyText(TotalPrincipal());
}

std::string TQelTable::TotalPaidText() const
{
    return MoneyText(TotalPaid());
}

std::string TQelTable::DurationText() const
{
    const TYmd a = DecodeDate(StartDate());
    const TYmd b = DecodeDate(LastRow().Date);
    std::int64_t years = static_cast<std::int64_t>(b.Year) - a.Year;
    std::int64_t months = b.Month - a.Month;
    if (b.Day > a.Day)
        ++months; // a part month counts as a whole one
    if (months < 0) {
        --years;
        months += 12;
    }
    if (months == 12) {
        ++years;
        months = 0;
    }
    std::string text;
    if (years > 0) {
        text = std::to_string(years) + " year" + (years > 1 ? "s" : "");
        if (months > 0)
            text += ", ";
    }
    if (months > 0)
        text += std::to_string(months) + " month" + (months > 1 ? "s" : "");
    return text;
}

std::string TQelTable::EffectiveRateText(long double nominalRate) const
{
    if (FSettings.CompoundFreq == TCompoundFreq::InstalmentFreq)
        return "Variable";
    return GeneralText(EffectiveAnnualRate(FCompoundPeriods, nominalRate)) + "%";
}

TBalanceAsOf TQelTable::BalanceAsOf(TDate date) const
{
    TBalanceAsOf result;
    const TInstalment& start = Instalments(0);
    if (date <= start.Date) {
        if (date == start.Date)
            result.Balance = start.Balance;
        return result;
    }
    const auto it = std::lower_bound(FRows.begin() + 1, FRows.end(), date,
                                     [](const TInstalment& r, TDate d) { return r.Date < d; });
    if (it != FRows.end() && it->Date == date) {
        result.Principal = it->PrincToDate;
        result.Interest = it->IntToDate;
        result.Balance = it->Balance;
    } else {
        const TInstalment& p = *(it - 1);
        const std::int32_t days = DaysBetween(date, p.Date);
        TMoney accrued;
        if (days > 0) {
            // The rate of the last entry dated on or before the date; before every entry (a loan
            // date moved earlier than the history's start) the first entry's.
            long double rate = start.NominalRate;
            if (!FIntRates.empty()) {
                auto r =
                    std::upper_bound(FIntRates.begin(), FIntRates.end(), date,
                                     [](TDate d, const TInterestRate& e) { return d < e.Date; });
                rate = (r == FIntRates.begin() ? r : r - 1)->NominalRate;
            }
            const long double n = PeriodsPerYearFor(days, date, p.Date);
            const long double m = PeriodCompounding(FSettings.CompoundFreq, FCompoundPeriods, n);
            accrued = PeriodInterest(PeriodicRate(rate, m, n), p.Balance);
        }
        result.Principal = p.PrincToDate - accrued;
        result.Interest = p.IntToDate + accrued;
        result.Balance = p.Balance + accrued;
    }
    result.Total = result.Principal + result.Interest;
    return result;
}

void TQelTable::CopyTo(TQelTable& dest) const
{
    if (&dest == this)
        return;
    dest.SetSettings(FSettings);
    dest.FRows.clear();
    dest.FRows.reserve(WithHeadroom(FRows.size()));
    dest.FRows.assign(FRows.begin(), FRows.end());
    for (TInstalment& row : dest.FRows)
        row.NoteId = 0;
    dest.FNotes.clear();
    dest.FFreeNotes.clear();
    dest.FIntRates = FIntRates;
    dest.FFactorsStale = false;
    dest.FBalancesStale = NeedsRecalc();
}

// -- Snapshots ----------------------------------------------------------------------------------

std::size_t TTableSnapshot::Bytes() const
{
    std::size_t bytes = sizeof(TTableSnapshot) + FRows.size() * sizeof(TInstalment) +
                        FIntRates.size() * sizeof(TInterestRate) + FSettings.ShortDesc.size() +
                        FPassword.size();
    for (const auto& note : FNotes)
        bytes += sizeof(note) + note.second.size();
    return bytes;
}

namespace {

// The end of the run of rows a snapshot from `first` keeps, checked against the table's size.
std::size_t SnapshotEnd(std::size_t first, std::size_t count, std::size_t rows)
{
    const std::size_t end = count == TQelTable::kToEnd ? rows : first + count;
    if (first > rows || end > rows || end < first)
        throw std::logic_error("A snapshot from row " + std::to_string(first) +
                               " reaches past the table's " + std::to_string(rows) + " rows");
    return end;
}

} // namespace

std::size_t TQelTable::SnapshotBytes(std::size_t first, std::size_t count) const
{
    const std::size_t end = SnapshotEnd(first, count, FRows.size());
    std::size_t bytes = sizeof(TTableSnapshot) + (end - first) * sizeof(TInstalment) +
                        FIntRates.size() * sizeof(TInterestRate) + FSettings.ShortDesc.size() +
                        FPassword.size();
    if (NoteCount() > 0)
        for (std::size_t i = first; i < end; ++i)
            if (FRows[i].NoteId != 0)
                bytes += sizeof(std::pair<std::size_t, std::string>) +
                         FNotes[FRows[i].NoteId - 1].size();
    return bytes;
}

TTableSnapshot TQelTable::TakeSnapshot(std::size_t first, std::size_t count) const
{
    const std::size_t end = SnapshotEnd(first, count, FRows.size());
    TTableSnapshot s;
    s.FFirst = first;
    s.FToEnd = count == kToEnd;
    const auto from = FRows.begin() + static_cast<std::ptrdiff_t>(first);
    // A snapshot of every row may become the table's rows again (SwapSnapshot): give it the
    // room the table keeps for edits.
    if (first == 0 && s.FToEnd)
        s.FRows.reserve(WithHeadroom(end));
    s.FRows.assign(from, FRows.begin() + static_cast<std::ptrdiff_t>(end));
    if (NoteCount() > 0)
        for (std::size_t i = 0; i < s.FRows.size(); ++i) {
            TInstalment& row = s.FRows[i];
            if (row.NoteId != 0) {
                s.FNotes.emplace_back(i, FNotes[row.NoteId - 1]);
                row.NoteId = 0;
            }
        }
    s.FIntRates = FIntRates;
    s.FSettings = FSettings;
    s.FPassword = FPassword;
    s.FHasPassword = FHasPassword;
    s.FDaysInYear = FDaysInYear;
    s.FMonthEndDay = FMonthEndDay;
    s.FCompoundPeriods = FCompoundPeriods;
    s.FFactorsStale = FFactorsStale;
    s.FBalancesStale = FBalancesStale;
    return s;
}

void TQelTable::RestoreSnapshot(const TTableSnapshot& s)
{
    const std::size_t first = s.FFirst;
    const std::size_t end = SnapshotEnd(first, s.FToEnd ? kToEnd : s.FRows.size(), FRows.size());
    // The room first, so that running out of memory leaves the table as it was.
    if (s.FToEnd && s.FRows.size() > end - first)
        ReserveMore(s.FRows.size() - (end - first));
    if (NoteCount() > 0)
        for (std::size_t i = first; i < end; ++i)
            ReleaseNote(FRows[i]);
    if (s.FToEnd) {
        FRows.resize(first);
        FRows.insert(FRows.end(), s.FRows.begin(), s.FRows.end());
    } else {
        std::copy(s.FRows.begin(), s.FRows.end(),
                  FRows.begin() + static_cast<std::ptrdiff_t>(first));
    }
    for (const auto& [offset, text] : s.FNotes)
        SetNote(first + offset, text);
    FIntRates = s.FIntRates;
    FSettings = s.FSettings;
    FPassword = s.FPassword;
    FHasPassword = s.FHasPassword;
    FDaysInYear = s.FDaysInYear;
    FMonthEndDay = s.FMonthEndDay;
    FCompoundPeriods = s.FCompoundPeriods;
    FFactorsStale = s.FFactorsStale;
    FBalancesStale = s.FBalancesStale;
}

void TQelTable::SwapSnapshot(TTableSnapshot& s)
{
    if (s.FFirst != 0 || !s.FToEnd) {
        TTableSnapshot current = TakeSnapshot(s.FFirst, s.FToEnd ? kToEnd : s.FRows.size());
        RestoreSnapshot(s);
        s = std::move(current);
        return;
    }
    // Every row: the row arrays change hands, and the note store is rebuilt from the notes.
    std::vector<std::pair<std::size_t, std::string>> notes;
    if (NoteCount() > 0)
        for (std::size_t i = 0; i < FRows.size(); ++i)
            if (FRows[i].NoteId != 0) {
                notes.emplace_back(i, std::move(FNotes[FRows[i].NoteId - 1]));
                FRows[i].NoteId = 0;
            }
    FNotes.clear();
    FFreeNotes.clear();
    FRows.swap(s.FRows);
    s.FNotes.swap(notes);
    for (const auto& [row, text] : notes)
        SetNote(row, text);
    std::swap(FIntRates, s.FIntRates);
    std::swap(FSettings, s.FSettings);
    std::swap(FPassword, s.FPassword);
    std::swap(FHasPassword, s.FHasPassword);
    std::swap(FDaysInYear, s.FDaysInYear);
    std::swap(FMonthEndDay, s.FMonthEndDay);
    std::swap(FCompoundPeriods, s.FCompoundPeriods);
    std::swap(FFactorsStale, s.FFactorsStale);
    std::swap(FBalancesStale, s.FBalancesStale);
}

// -- Paying off and recasting -------------------------------------------------------------------

std::optional<std::size_t> TQelTable::PaidOffRow(TMoney fv, std::size_t from, std::size_t to) const
{
    if (FRows.empty())
        return std::nullopt;
    const bool down = FRows[0].Balance >= fv;
    to = std::min(to, FRows.size());
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) {
        const TMoney balance = FRows[i].Balance;
        if (down ? balance <= fv : balance >= fv)
            return i;
    }
    return std::nullopt;
}

std::size_t TQelTable::PayOffEarly(TMoney fv)
{
    // Stale balances would name the wrong row.
    if (NeedsRecalc() && FRows.size() > 1)
        Recalculate(1);
    const std::optional<std::size_t> row = PaidOffRow(fv);
    if (!row)
        throw EQelError("The balance never reaches the final value of " + MoneyText(fv) +
                        ": no installment pays the loan off");
    std::vector<std::size_t> after;
    for (std::size_t i = *row + 1; i < FRows.size(); ++i)
        after.push_back(i);
    (void)DeleteInstalments(std::move(after));
    // The row itself keeps its figures; this trims the rate history of the rows that went.
    Recalculate(*row);
    AdjustLastToFV(fv);
    return *row;
}

namespace {

// A money count rounded to whole cents, ties to even.
TMoney RoundToCents(long double count)
{
    return TMoney(RoundMoney(count / 100).Count() * 100);
}

} // namespace

TMoney TQelTable::RecastFrom(std::size_t row, TMoney fv)
{
    if (row >= FRows.size())
        throw EQelError("Row " + std::to_string(row) + " does not exist");
    if (row + 1 == FRows.size())
        throw EQelError("No installment follows row " + std::to_string(row) + " to recast");
    const std::size_t first = row + 1;
    // The balance at `row` is where the level amount starts from: it must be current.
    if (NeedsRecalc())
        Recalculate(1);
    const auto finalFor = [&](TMoney amount) {
        for (std::size_t i = first; i < FRows.size(); ++i)
            FRows[i].Amount = amount;
        Recalculate(first);
        return static_cast<long double>(FinalBalance().Count());
    };
    // The final balance is affine in the level amount but for the rounding of each period's
    // interest, so two trial amounts far apart give its slope and intercept closely enough.
    const auto remaining = static_cast<long double>(FRows.size() - first);
    const long double owed = std::fabs(static_cast<long double>((FRows[row].Balance - fv).Count()));
    const TMoney trial = std::max(RoundToCents(owed / remaining), MoneyFromUnits(1));
    const long double b0 = finalFor(TMoney());
    const long double slope = (finalFor(trial) - b0) / static_cast<long double>(trial.Count());
    if (!(slope < 0) && !(slope > 0))
        throw EQelError("The installments after row " + std::to_string(row) +
                        " do not change the final balance");
    const auto target = static_cast<long double>(fv.Count());
    TMoney level = RoundToCents((target - b0) / slope);
    // One step more on the rows as recalculated takes up what the rounding of interest moved.
    long double balance = finalFor(level);
    const TMoney better =
        RoundToCents(static_cast<long double>(level.Count()) + (target - balance) / slope);
    if (better != level) {
        level = better;
        balance = finalFor(level);
    }
    // A whole cent more or less must not come closer: otherwise the rows are not near affine.
    if (std::fabs(target - balance) > std::fabs(slope) * 100)
        throw EQelError("No level installment after row " + std::to_string(row) +
                        " brings the balance to " + MoneyText(fv));
    AdjustLastToFV(fv);
    return level;
}
