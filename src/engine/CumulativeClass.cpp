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
    (void)table.Instalments(first);
    (void)table.Instalments(last);
    const std::vector<TInstalment>& rows = table.Rows();
    *this = TCumulList(
        [&rows](std::size_t i) {
            const TInstalment& r = rows[i];
            return TCumulRow{r.Date, r.Interest, r.Amount};
        },
        first, last, settings);
}

TCumulList::TCumulList(const TCumulRowAt& rowAt, std::size_t first, std::size_t last,
                       const TCumulSettings& settings)
{
    if (last < first)
        return;
    const TDate firstDate = rowAt(first).Date;
    const TDate lastDate = rowAt(last).Date;

    // The end of the period of each kind that holds the first row. The first period end of a
    // kind in a calendar year falls in month StartMonth mod N (N months a period; 0 means N), so
    // periods of that year end on or after it.
    const int year = DecodeDate(firstDate).Year;
    std::array<TDate, 4> end{};
    for (int c = 0; c < 4; ++c) {
        const int n = MonthsPerBreak[c];
        int month = settings.StartMonth % n;
        if (month == 0)
            month = n;
        end[c] = EncodeDate(year, month, DaysInMonth(year, month));
        while (firstDate > end[c])
            end[c] = StepMonths(n, 31, end[c]);
    }

    std::array<TMoney, 5> interest{};
    std::array<TMoney, 5> principal{};
    // A table file can hold amounts whose sums no money count holds; such a table cannot be
    // accumulated, and the user is told why rather than shown the bare arithmetic fault.
    const auto add = [](TMoney a, TMoney b) {
        try {
            return a + b;
        } catch (const EMathError&) {
            throw EMathError(kSumsTooLarge);
        }
    };
    // Lists the period of kind c when wanted, hands its sums on to the next longer kind and moves
    // on to the period that holds `date`.
    auto close = [&](int c, TDate date) {
        const int n = MonthsPerBreak[c];
        if (settings.Breaks[c]) {
            (void)add(interest[c], principal[c]); // the total a row shows
            FItems.push_back(TCumulative{static_cast<TControlBreak>(c + 1),
                                         StepMonths(-n, 1, end[c] + 1), end[c], interest[c],
                                         principal[c]});
        }
        interest[c + 1] = add(interest[c + 1], interest[c]);
        principal[c + 1] = add(principal[c + 1], principal[c]);
        interest[c] = TMoney();
        principal[c] = TMoney();
        AdvancePeriodEnd(end[c], n, date);
    };

    for (std::size_t i = first; i <= last; ++i) {
        const TCumulRow r = rowAt(i);
        if (r.Date > end[0]) {
            // A longer period can end only where a shorter one ends.
            close(0, r.Date);
            if (end[0] > end[1]) {
                close(1, r.Date);
                if (end[1] > end[2]) {
                    close(2, r.Date);
                    if (end[2] > end[3])
                        close(3, r.Date);
                }
            }
        }
        interest[0] = add(interest[0], r.Interest);
        principal[0] = add(principal[0], r.Amount - r.Interest);
    }
    for (int c = 0; c < 4; ++c)
        close(c, lastDate);
    if (settings.Breaks[kFinal]) {
        (void)add(interest[kFinal], principal[kFinal]);
        FItems.push_back(TCumulative{TControlBreak::Final, firstDate, lastDate, interest[kFinal],
                                     principal[kFinal]});
    }
}
