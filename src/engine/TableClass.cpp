#include "TableClass.h"

#include "Errors.h"
#include "Utilities.h"

#include <cmath>
#include <stdexcept>

namespace {

// A table larger than this cannot be held in memory on the machines the program runs on; ten
// thousand years of daily instalments is about 3.7 million rows.
constexpr std::int64_t kMaxRows = 100'000'000;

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
    FPassword = Utf8Prefix(text, 8);
    FHasPassword = !FPassword.empty();
    return FHasPassword;
}

void TQelTable::SetSettings(const TTableSettings& settings)
{
    FSettings = settings;
    FSettings.ShortDesc = Utf8Prefix(settings.ShortDesc, 80);
    DeriveSettings();
}

void TQelTable::DeriveSettings()
{
    FDaysInYear = DaysInYearValue(FSettings.DaysInYr);
    FMonthEndDay = FSettings.MonthEndOffset + 28;
    const auto freq = FSettings.CompoundFreq == TCompoundFreq::InstalmentFreq
                          ? static_cast<int>(FSettings.InstalFreq)
                          : static_cast<int>(FSettings.CompoundFreq);
    FCompoundPeriods = PeriodsPerYear(freq, FDaysInYear);
}

void TQelTable::ApplySetup(const TTableSetup& setup)
{
    TTableSettings& s = FSettings;
    s.ShortDesc = Utf8Prefix(setup.ShortDesc, 80);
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
    const auto freq = s.CompoundFreq == TCompoundFreq::InstalmentFreq
                          ? static_cast<int>(s.InstalFreq)
                          : static_cast<int>(s.CompoundFreq);
    FCompoundPeriods = PeriodsPerYear(freq, FDaysInYear);
}

TDate TQelTable::NextRowDate(TInstalFreq freq, std::size_t index) const
{
    switch (freq) {
    case TInstalFreq::Daily:
    case TInstalFreq::Weekly:
    case TInstalFreq::BiWeekly:
        return FRows[index].Date + FreqStep[static_cast<int>(freq)];
    case TInstalFreq::SemiMonthly: {
        // One month on from the row two places before the one being made.
        const TDate base = FRows[index - 1].Date;
        const int preferred = DayOfDate(base) >= 28 ? FSettings.SemiMonthDay2 : 1;
        return StepMonths(1, preferred, base);
    }
    default: {
        const TDate base = FRows[index].Date;
        const int preferred = DayOfDate(base) >= 28 ? FMonthEndDay : 1;
        return StepMonths(FreqStep[static_cast<int>(freq)], preferred, base);
    }
    }
}

TMoney TQelTable::RoundInterest(TMoney amount) const
{
    if (!FSettings.IntRounding)
        return amount;
    return RoundMoney(RoundDecimals(2, static_cast<long double>(amount) / 10000) * 10000);
}

TMoney TQelTable::PeriodInterest(long double factor, TMoney previousBalance) const
{
    return RoundInterest(RoundMoney(factor * static_cast<long double>(previousBalance)));
}

void TQelTable::AdjustLastToFV(TMoney fv)
{
    if (FRows.empty())
        throw EQelError("The table has no rows");
    TInstalment& last = FRows.back();
    const TMoney f = RoundMoney(static_cast<long double>(fv) - last.Balance);
    last.Amount = RoundMoney(static_cast<long double>(last.Amount) - f);
    last.Balance = fv;
    last.PrincToDate = RoundMoney(static_cast<long double>(last.PrincToDate) - f);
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
        throw EQelError("The loan would have more than " + std::to_string(kMaxRows) +
                        " installments");
    const auto diy = static_cast<long double>(FDaysInYear);
    FRows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(n, semiMonthly ? 2 : 1)) + 1);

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
        } else if (NextRowDate(setup.InstalFreq, 0) == setup.FirstDueDate) {
            factor = setup.IntFactor;
        }
    }
    if (factor == 0 && days > 0)
        factor = PeriodicRate(setup.NominalRate, FCompoundPeriods, CheckedDivide(diy, days));
    TInstalment pending = TInstalment::CreateFrom(FRows[0], setup.FirstDueDate, days,
                                                  PeriodInterest(factor, FRows[0].Balance),
                                                  setup.InstalAmt, setup.NominalRate, factor);

    if (semiMonthly) {
        FRows.push_back(pending);
        const TInstalment& first = FRows.back();
        days = DaysBetween(setup.SecondDueDate, setup.FirstDueDate);
        factor = setup.ConstantInt
                     ? setup.IntFactor
                     : PeriodicRate(setup.NominalRate, FCompoundPeriods, CheckedDivide(diy, days));
        pending = TInstalment::CreateFrom(first, setup.SecondDueDate, days,
                                          PeriodInterest(factor, first.Balance), setup.InstalAmt,
                                          setup.NominalRate, factor);
    }

    factor = setup.IntFactor;
    days = FreqStep[static_cast<int>(setup.InstalFreq)];
    const bool monthly = setup.InstalFreq >= TInstalFreq::SemiMonthly;
    while (static_cast<std::int64_t>(FRows.size()) < n) {
        FRows.push_back(pending);
        const std::size_t k = FRows.size() - 1;
        const TDate date = NextRowDate(setup.InstalFreq, k);
        if (monthly) {
            days = DaysBetween(date, pending.Date);
            if (!setup.ConstantInt)
                factor =
                    PeriodicRate(setup.NominalRate, FCompoundPeriods, CheckedDivide(diy, days));
        }
        pending =
            TInstalment::CreateFrom(pending, date, days, PeriodInterest(factor, pending.Balance),
                                    setup.InstalAmt, setup.NominalRate, factor);
    }
    FRows.push_back(pending);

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

    const bool instalmentFreq = FSettings.CompoundFreq == TCompoundFreq::InstalmentFreq;
    const long double compound = FCompoundPeriods;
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
                const long double m = instalmentFreq ? n : compound;
                r.IntFactor = PeriodicRate(r.NominalRate, m, n);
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
        r.IntToDate = RoundMoney(static_cast<long double>(prev.IntToDate) + r.Interest);
        const TMoney principal = RoundMoney(static_cast<long double>(r.Amount) - r.Interest);
        r.PrincToDate = RoundMoney(static_cast<long double>(prev.PrincToDate) + principal);
        r.Balance = RoundMoney(static_cast<long double>(prev.Balance) - principal);
    }
    FFactorsStale = false;
    FBalancesStale = false;
}
