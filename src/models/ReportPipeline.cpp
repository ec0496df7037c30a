#include "models/ReportPipeline.h"

#include "engine/TableClass.h"
#include "engine/Utilities.h"

TAmortSchedPipeline::TAmortSchedPipeline(const TQelTable& table, std::size_t first,
                                         std::size_t last)
    : FTable(table), FFirst(first), FLast(last), FIndex(first)
{}

std::size_t TAmortSchedPipeline::RecordCount() const
{
    return FLast < FFirst ? 0 : FLast - FFirst + 1;
}

std::string TAmortSchedPipeline::FieldValue(std::string_view field) const
{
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
    return {};
}

TCumulPipeline::TCumulPipeline(const TQelTable& table, std::size_t first, std::size_t last,
                               const TCumulSettings& settings)
    : FTable(table), FFirst(first), FLast(last), FSettings(settings)
{}

void TCumulPipeline::Open()
{
    FList = std::make_unique<TCumulList>(FTable, FFirst, FLast, FSettings);
    FIndex = 0;
}

std::string TCumulPipeline::FieldValue(std::string_view field) const
{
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
    if (field == "ERate")
        return FTable.EffectiveRateText(rate.NominalRate);
    return {};
}

std::vector<std::pair<std::string, std::string>> SummaryValues(const TQelTable& table)
{
    const auto yesNo = [](bool flag) { return std::string(flag ? "Yes" : "No"); };
    const std::size_t count = table.Count();
    const std::string na = "N/A";
    return {
        {"Kind of amortization", AmortTypeName(table.AmortType())},
        {"Present Value", table.PVText()},
        {"Compounding", CompoundFreqName(table.CompoundFreq())},
        {"Days in year", DaysInYearName(table.DaysInYr())},
        {"Constant interest", yesNo(table.ConstantInt())},
        {"Interest rounding", yesNo(table.IntRounding())},
        {"Default month-end day", std::to_string(table.MonthEndDay())},
        {"Default semi-monthly installment days", ""},
        {"Day 1", std::to_string(table.SemiMonthDay1())},
        {"Day 2", std::to_string(table.SemiMonthDay2())},
        {"Future Value", table.FinalBalanceText()},
        {"Principal", table.TotalPrincipalText()},
        {"Interest", table.TotalInterestText()},
        {"Total", table.TotalPaidText()},
        {"Start date", table.DateText(0)},
        {"First installment date", count < 2 ? na : table.DateText(1)},
        {"Last installment date", count < 2 ? na : table.DateText(count - 1)},
        {"Number of installments", std::to_string(count - 1)},
        {"Duration", table.DurationText()},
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
