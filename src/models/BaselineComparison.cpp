/*
 * Turns a loan comparison into display texts and keeps a table document's comparison current.
 * TBaselineComparison listens to the document: every change refreshes the current figures, and a
 * save replaces the baseline unless the user pinned one. SpanText, SavingsText and ComparisonTexts
 * format the figures the same way for the window and the report.
 */
#include "models/BaselineComparison.h"

#include "engine/Utilities.h"
#include "models/TableDocument.h"

#include <cstdlib>

namespace {

std::string Counted(std::int64_t count, const char* unit)
{
    // Adds "s" unless the count is 1, giving "1 day" but "2 days".
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

std::string SignedMoney(TMoney amount)
{
    // Only a positive amount gets a "+"; zero gets none.
    return (amount > TMoney() ? "+" : "") + MoneyText(amount);
}

std::string DateOrNone(const std::optional<TDate>& date)
{
    return date ? DateText(*date) : "N/A";
}

} // namespace

std::string SpanText(TDate earlier, TDate later)
{
    // The dates are swapped so the text is the same whichever one comes first.
    if (later < earlier)
        std::swap(earlier, later);
    const TYmd from = DecodeDate(earlier);
    const TYmd to = DecodeDate(later);
    std::int64_t months = (std::int64_t(to.Year) - from.Year) * 12 + (to.Month - from.Month);
    // The last month counts only when it is whole: the same day reached, or the month's end.
    if (months > 0 && to.Day < from.Day && to.Day != DaysInMonth(to.Year, to.Month))
        --months;
    // Under a whole month the span is given in days: Jan 20 to Feb 10 drops its month and gives
    // "21 days".
    if (months <= 0) {
        const auto days = static_cast<std::int64_t>(later - earlier);
        return days == 0 ? std::string() : Counted(days, "day");
    }
    // For example, 50 months give "4 years 2 months".
    const std::int64_t years = months / 12;
    months %= 12;
    if (years == 0)
        return Counted(months, "month");
    return months == 0 ? Counted(years, "year")
                       : Counted(years, "year") + " " + Counted(months, "month");
}

std::string SavingsText(const TLoanComparison& c)
{
    // The sign is flipped so that paying less interest than the baseline reads as a saving.
    const TMoney saved = -c.InterestDifference();
    std::string text = saved < TMoney() ? "Extra interest: " + MoneyText(-saved)
                                        : "Interest saved: " + MoneyText(saved);
    // The end-date part is left out when LastDateDifference has no value; its sign picks "sooner"
    // or "later".
    if (const std::optional<std::int64_t> days = c.LastDateDifference()) {
        const std::string span = SpanText(*c.Before.LastDate, *c.Now.LastDate);
        if (*days == 0)
            text += "; ends on the same date";
        else
            text += "; " + span + (*days < 0 ? " sooner" : " later");
    }
    return text;
}

TComparisonTexts ComparisonTexts(const TLoanComparison& c, TBaselineSource source)
{
    TComparisonTexts t;
    switch (source) {
    case TBaselineSource::Opened:
        t.Baseline = "Compared with the table as opened";
        break;
    case TBaselineSource::Saved:
        t.Baseline = "Compared with the table as last saved";
        break;
    case TBaselineSource::Pinned:
        t.Baseline = "Compared with the table as set as baseline";
        break;
    }
    const std::int64_t count = c.InstalmentDifference();
    const std::optional<std::int64_t> days = c.LastDateDifference();
    std::string dateDifference;
    if (days)
        dateDifference = *days == 0 ? "0"
                                    : SpanText(*c.Before.LastDate, *c.Now.LastDate) +
                                          (*days < 0 ? " sooner" : " later");
    t.Lines = {{
        {"Total interest", MoneyText(c.Before.TotalInterest), MoneyText(c.Now.TotalInterest),
         SignedMoney(c.InterestDifference())},
        {"Total paid", MoneyText(c.Before.TotalPaid), MoneyText(c.Now.TotalPaid),
         SignedMoney(c.PaidDifference())},
        {"Number of installments", std::to_string(c.Before.Instalments),
         std::to_string(c.Now.Instalments), (count > 0 ? "+" : "") + std::to_string(count)},
        {"Last installment date", DateOrNone(c.Before.LastDate), DateOrNone(c.Now.LastDate),
         dateDifference},
    }};
    t.Savings = SavingsText(c);
    return t;
}

TBaselineComparison::TBaselineComparison(TTableDocument& document) : FDocument(document)
{
    TDocumentListener listener;
    // These lambdas capture this; the destructor removes the listener so they are never called
    // after the object is gone.
    listener.Changed = [this](const TDocumentChange&) { Update(); };
    listener.Saved = [this] {
        if (FSource != TBaselineSource::Pinned)
            TakeBaseline(TBaselineSource::Saved);
    };
    FListenerKey = FDocument.AddListener(std::move(listener));
    // Both sides start from the table as it stands, so every difference starts at zero under the
    // Opened source.
    FComparison.Before = FComparison.Now = TLoanFigures::Of(FDocument.Table());
}

TBaselineComparison::~TBaselineComparison()
{
    FDocument.RemoveListener(FListenerKey);
}

void TBaselineComparison::SetAsBaseline()
{
    TakeBaseline(TBaselineSource::Pinned);
}

void TBaselineComparison::TakeBaseline(TBaselineSource source)
{
    FSource = source;
    // The new baseline is taken before Update, so Changed sees both sides refreshed.
    FComparison.Before = TLoanFigures::Of(FDocument.Table());
    Update();
}

void TBaselineComparison::Update()
{
    FComparison.Now = TLoanFigures::Of(FDocument.Table());
    // Changed is optional; with no handler set, the figures are still updated.
    if (Changed)
        Changed();
}
