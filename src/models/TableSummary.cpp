/*
 * Gathers a table's settings and whole-table figures into a TTableSummary and turns them into
 * display texts. SummarizeTable always copies the settings, but copies the money figures, dates,
 * instalment count and duration only when the table has rows. The text methods read the HasRows
 * flag and the optional dates it leaves behind, so a table without rows shows empty money and
 * start-date texts, and a table without instalments shows "N/A" dates.
 */
#include "models/TableSummary.h"

#include "engine/Utilities.h"

TTableSummary SummarizeTable(const TQelTable& table)
{
    TTableSummary s;
    s.ShortDesc = table.ShortDesc();
    s.AmortType = table.AmortType();
    s.CompoundFreq = table.CompoundFreq();
    s.DaysInYr = table.DaysInYr();
    s.DaysInYear = table.DaysInYear();
    s.ConstantInt = table.ConstantInt();
    s.IntRounding = table.IntRounding();
    s.MonthEndDay = table.MonthEndDay();
    s.SemiMonthDay1 = table.SemiMonthDay1();
    s.SemiMonthDay2 = table.SemiMonthDay2();
    const std::size_t count = table.Count();
    s.HasRows = count > 0;
    // Without rows the figures keep their zero defaults, which MoneyText and StartDateText then
    // show as empty texts.
    if (!s.HasRows)
        return s;
    s.PresentValue = table.PV();
    s.FutureValue = table.FinalBalance();
    s.Principal = table.TotalPrincipal();
    s.Interest = table.TotalInterest();
    s.Total = table.TotalPaid();
    s.StartDate = table.StartDate();
    // Row 1 exists only from two rows on; with row 0 alone both dates stay empty and their texts
    // read "N/A".
    if (count >= 2) {
        s.FirstInstalDate = table.GetDate(1);
        s.LastInstalDate = table.GetDate(count - 1);
    }
    // The early return above makes count at least 1 here, so this cannot wrap below zero; 13 rows
    // give 12 instalments.
    s.InstalmentCount = count - 1;
    s.Duration = table.DurationText();
    return s;
}

std::string TTableSummary::AmortTypeText() const
{
    return AmortTypeName(AmortType);
}

std::string TTableSummary::CompoundFreqText() const
{
    return CompoundFreqName(CompoundFreq);
}

std::string TTableSummary::DaysInYrText() const
{
    return DaysInYearName(DaysInYr);
}

std::string TTableSummary::YesNo(bool value)
{
    return value ? "Yes" : "No";
}

std::string TTableSummary::MoneyText(TMoney value) const
{
    // Qualified with "::" so it calls the free formatter and not this member of the same name.
    return HasRows ? ::MoneyText(value) : std::string();
}

std::string TTableSummary::StartDateText() const
{
    return HasRows ? ::DateText(StartDate) : std::string();
}

std::string TTableSummary::FirstInstalDateText() const
{
    return FirstInstalDate ? ::DateText(*FirstInstalDate) : "N/A";
}

std::string TTableSummary::LastInstalDateText() const
{
    return LastInstalDate ? ::DateText(*LastInstalDate) : "N/A";
}
