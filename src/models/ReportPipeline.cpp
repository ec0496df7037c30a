/*
 * Record sources for the report, each addressed by record index and read field by field as text:
 * the schedule rows of a range, the accumulation lines built for that range, and the rate history
 * arranged in two columns. Free functions supply the summary's caption-value pairs, the period and
 * title-page captions, and paper sizes by orientation and country.
 */
#include "models/ReportPipeline.h"
#include "models/TableSummary.h"

#include "engine/TableClass.h"
#include "engine/Utilities.h"

TAmortSchedPipeline::TAmortSchedPipeline(const TQelTable& table, std::size_t first,
                                         std::size_t last)
    : FTable(table), FFirst(first), FLast(last), FIndex(first)
{}

std::size_t TAmortSchedPipeline::RecordCount() const
{
    // The count is inclusive: rows 5 to 9 give 5 records, and a last row below the first gives
    // none.
    return FLast < FFirst ? 0 : FLast - FFirst + 1;
}

std::string TAmortSchedPipeline::FieldValue(std::string_view field) const
{
    // The record index is the table row itself, not an offset from FFirst.
    const std::size_t i = FIndex;
    if (field == "NBR")
        return std::to_string(i);
    if (field == "Date")
        return FTable.DateText(i);
    if (field == "Days")
        return FTable.DaysText(i);
    if (field == "Int")
        return FTable.InterestText(i);
    if (field == "Princ")
        return FTable.PrincipalText(i);
    if (field == "Tot")
        return FTable.AmountText(i);
    if (field == "IntTD")
        return FTable.IntToDateText(i);
    if (field == "PrincTD")
        return FTable.PrincToDateText(i);
    if (field == "TotTD")
        return FTable.TotalToDateText(i);
    if (field == "Bal")
        return FTable.BalanceText(i);
    if (field == "NRate")
        return FTable.NominalRateText(i);
    if (field == "IntFact")
        return FTable.IntFactorText(i);
    // Unknown field names give an empty text rather than an error.
    return {};
}

TCumulPipeline::TCumulPipeline(const TQelTable& table, std::size_t first, std::size_t last,
                               const TCumulSettings& settings)
    : FTable(table), FFirst(first), FLast(last), FSettings(settings)
{}

void TCumulPipeline::Open()
{
    // Each Open builds a fresh list from the stored range and settings, replacing any earlier one,
    // and restarts at the first line.
    FList = std::make_unique<TCumulList>(FTable, FFirst, FLast, FSettings);
    FIndex = 0;
}

std::string TCumulPipeline::FieldValue(std::string_view field) const
{
    // Reading before Open, after Close or past the last line gives empty text.
    if (!FList || FIndex >= FList->Count())
        return {};
    const TCumulative& line = FList->Items(FIndex);
    if (field == "Period")
        return line.KindText();
    if (field == "SDate")
        return line.StartDateText();
    if (field == "EDate")
        return line.EndDateText();
    if (field == "Int")
        return line.InterestText();
    if (field == "Princ")
        return line.PrincipalText();
    if (field == "Tot")
        return line.TotalText();
    return {};
}

std::string TCumulPipeline::Caption() const
{
    return "ACCUMULATIONS FOR THE PERIOD OF " + FTable.DateText(FFirst) + " TO " +
           FTable.DateText(FLast);
}

void TInterestRatePipeline::Open()
{
    const auto& rates = FTable.IntRates();
    const std::size_t n = rates.size();
    // The slot count is rounded up to even: 5 rates give 6 slots and a half of 3, so entries 0-2
    // go to slots 0, 2, 4 and entries 3-4 to slots 1, 3, leaving slot 5 null.
    FSlots.assign(n + n % 2, nullptr);
    const std::size_t half = FSlots.size() / 2;
    for (std::size_t i = 0; i < n; ++i)
        FSlots[i < half ? 2 * i : 2 * (i - half) + 1] = &rates[i];
    FIndex = 0;
}

std::string TInterestRatePipeline::FieldValue(std::string_view field) const
{
    if (FIndex >= FSlots.size() || !FSlots[FIndex])
        return {};
    const TInterestRate& rate = *FSlots[FIndex];
    if (field == "Date")
        return rate.DateText();
    if (field == "NRate")
        return rate.NominalRateText();
    // The effective rate is not read from the entry; the table derives it from the entry's nominal
    // rate.
    if (field == "ERate")
        return FTable.EffectiveRateText(rate.NominalRate);
    return {};
}

std::vector<std::pair<std::string, std::string>> SummaryValues(const TQelTable& table)
{
    const TTableSummary s = SummarizeTable(table);
    // The list order is the print order; the semi-monthly days entry has an empty value, and the
    // two entries after it hold the days.
    return {
        {"Kind of amortization", s.AmortTypeText()},
        {"Present Value", s.MoneyText(s.PresentValue)},
        {"Compounding", s.CompoundFreqText()},
        {"Days in year", s.DaysInYrText()},
        {"Constant interest", TTableSummary::YesNo(s.ConstantInt)},
        {"Interest rounding", TTableSummary::YesNo(s.IntRounding)},
        {"Default month-end day", std::to_string(s.MonthEndDay)},
        {"Default semi-monthly installment days", ""},
        {"Day 1", std::to_string(s.SemiMonthDay1)},
        {"Day 2", std::to_string(s.SemiMonthDay2)},
        {"Future Value", s.MoneyText(s.FutureValue)},
        {"Principal", s.MoneyText(s.Principal)},
        {"Interest", s.MoneyText(s.Interest)},
        {"Total", s.MoneyText(s.Total)},
        {"Start date", s.StartDateText()},
        {"First installment date", s.FirstInstalDateText()},
        {"Last installment date", s.LastInstalDateText()},
        {"Number of installments", std::to_string(s.InstalmentCount)},
        {"Duration", s.Duration},
    };
}

std::string SchedulePeriodCaption(const TQelTable& table, std::size_t first, std::size_t last)
{
    return "FOR THE PERIOD OF " + table.DateText(first) + " TO " + table.DateText(last);
}

std::array<std::pair<std::string, std::string>, 4> TitleRegions(const TReportRequest& request)
{
    return {{{"Prepared by:", request.Notes[0]},
             {"For:", request.Notes[1]},
             {"Note:", request.Notes[2]},
             {"Disclaimer:", request.Notes[3]}}};
}

bool TPaper::Same(const TPaper& other) const
{
    // Two sizes match when they differ by less than one point either way.
    const auto close = [](double a, double b) { return a - b < 1 && b - a < 1; };
    // Swapped width and height also match, so a landscape Letter equals an upright one.
    return (close(Width, other.Width) && close(Height, other.Height)) ||
           (close(Width, other.Height) && close(Height, other.Width));
}

TPaper CountryPaper(std::string_view country)
{
    std::string code;
    for (const char c : country)
        code += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // Any other code, including an empty one, gives A4.
    return code == "US" || code == "CA" ? TPaper::Letter() : TPaper::A4();
}
