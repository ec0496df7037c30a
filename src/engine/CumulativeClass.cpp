#include "engine/CumulativeClass.h"

#include "engine/Errors.h"
#include "engine/TableClass.h"
#include "engine/Utilities.h"

namespace {

/// Months of each calendar kind: Month, Quarter, Half-year, Year.
constexpr std::array<int, 4> MonthsPerBreak = {1, 3, 6, 12};
constexpr int kFinal = 4;

constexpr const char* kSumsTooLarge =
    "The installments' interest and principal add up to more than the largest amount a table "
    "can hold (922,337,203,685,477.58), so they cannot be accumulated";

/// Moves `end`, the month end closing a period of `months` months, on to the end of the period
/// that holds `date`. Whole periods are skipped at once: rows years apart (a table file may hold
/// any dates) must not cost a step for every period between them.
void AdvancePeriodEnd(TDate& end, int months, TDate date)
{
    if (date <= end)
        return;
    const TYmd from = DecodeDate(end);
    const TYmd to = DecodeDate(date);
    const std::int64_t between =
        (static_cast<std::int64_t>(to.Year) - from.Year) * 12 + (to.Month - from.Month);
    // Never past the period of `date`: the month it lands in is at most the month of `date`.
    const std::int64_t skip = between / months;
    if (skip > 1)
        end = StepMonths(static_cast<int>((skip - 1) * months), 31, end);
    while (date > end)
        end = StepMonths(months, 31, end);
}

} // namespace

std::string TCumulative::KindText() const
{
    return ControlBreakName(Kind);
}

std::string TCumulative::StartDateText() const
{
    return DateText(StartDate);
}

std::string TCumulative::EndDateText() const
{
    return DateText(EndDate);
}

std::string TCumulative::InterestText() const
{
    return MoneyText(Interest);
}

std::string TCumulative::PrincipalText() const
{
    return MoneyText(Principal);
}

std::string TCumulative::TotalText() const
{
    // The list checked when it was built that every total fits a money count.
    return MoneyText(Interest + Principal);
}

TCumulList::TCumulList(const TQelTable& table, std::size_t first, std::size_t last,
                       const TCumulSettings& settings)
{
    if (last < first)
        return;
    const TDate firstDate = table.Instalments(first).Date;
    const TDate lastDate = table.Instalments(last).Date;
    const std::vector<TInstalment>& rows = table.Rows();
    TCumulBuilder builder(firstDate, settings);
    for (std::size_t i = first; i <= last; ++i)
        builder.Add(TCumulRow{rows[i].Date, rows[i].Interest, rows[i].Amount});
    FItems = builder.Finish(lastDate);
}

namespace {

// A table file can hold amounts whose sums no money count holds; such a table cannot be
// accumulated, and the user is told why rather than shown the bare arithmetic fault.
TMoney Sum(TMoney a, TMoney b)
{
    try {
        return a + b;
    } catch (const EMathError&) {
        throw EMathError(kSumsTooLarge);
    }
}

} // namespace

TCumulBuilder::TCumulBuilder(TDate firstDate, const TCumulSettings& settings)
    : FSettings(settings), FFirstDate(firstDate)
{
    // The end of the period of each kind that holds the first row. The first period end of a
    // kind in a calendar year falls in month StartMonth mod N (N months a period; 0 means N), so
    // periods of that year end on or after it.
    const int year = DecodeDate(firstDate).Year;
    for (int c = 0; c < 4; ++c) {
        const int n = MonthsPerBreak[c];
        int month = settings.StartMonth % n;
        if (month == 0)
            month = n;
        FEnd[c] = EncodeDate(year, month, DaysInMonth(year, month));
        while (firstDate > FEnd[c])
            FEnd[c] = StepMonths(n, 31, FEnd[c]);
    }
}

// Lists the period of kind c when wanted, hands its sums on to the next longer kind and moves on
// to the period that holds `date`.
void TCumulBuilder::Close(int c, TDate date)
{
    const int n = MonthsPerBreak[c];
    if (FSettings.Breaks[c]) {
        (void)Sum(FInterest[c], FPrincipal[c]); // the total a row shows
        FItems.push_back(TCumulative{static_cast<TControlBreak>(c + 1),
                                     StepMonths(-n, 1, FEnd[c] + 1), FEnd[c], FInterest[c],
                                     FPrincipal[c]});
    }
    FInterest[c + 1] = Sum(FInterest[c + 1], FInterest[c]);
    FPrincipal[c + 1] = Sum(FPrincipal[c + 1], FPrincipal[c]);
    FInterest[c] = TMoney();
    FPrincipal[c] = TMoney();
    AdvancePeriodEnd(FEnd[c], n, date);
}

void TCumulBuilder::Add(const TCumulRow& r)
{
    if (r.Date > FEnd[0]) {
        // A longer period can end only where a shorter one ends.
        Close(0, r.Date);
        if (FEnd[0] > FEnd[1]) {
            Close(1, r.Date);
            if (FEnd[1] > FEnd[2]) {
                Close(2, r.Date);
                if (FEnd[2] > FEnd[3])
                    Close(3, r.Date);
            }
        }
    }
    FInterest[0] = Sum(FInterest[0], r.Interest);
    FPrincipal[0] = Sum(FPrincipal[0], r.Amount - r.Interest);
}

std::vector<TCumulative> TCumulBuilder::Finish(TDate lastDate)
{
    for (int c = 0; c < 4; ++c)
        Close(c, lastDate);
    if (FSettings.Breaks[kFinal]) {
        (void)Sum(FInterest[kFinal], FPrincipal[kFinal]);
        FItems.push_back(TCumulative{TControlBreak::Final, FFirstDate, lastDate, FInterest[kFinal],
                                     FPrincipal[kFinal]});
    }
    return std::move(FItems);
}
