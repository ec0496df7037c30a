#include "models/TableSummary.h"
#include "TestSupport.h"
#include "models/ReportPipeline.h"
#include "models/TableWriter.h"

#include <sstream>
#include <string>

namespace {

std::string CsvSummary(const TQelTable& table)
{
    std::ostringstream text;
    {
        TOutputBuffer out(text);
        TExportInput in;
        in.Table = &table;
        in.Sections.Summary = true;
        in.Sections.Schedule = false;
        WriteCsv(out, in);
        out.Flush();
    }
    return text.str();
}

// The report and the CSV file take the same figures; a table with only its start row shows
// "N/A" for both instalment dates, no instalments and an empty duration everywhere.
TEST(TableSummaryTest, StartRowOnly)
{
    FormatSettingsGuard fmt;
    TQelTable table;
    table.BuildFromSetup(SmallLoanSetup());
    ASSERT_TRUE(table.DeleteInstalments({1, 2, 3}) == 1U);
    table.Recalculate(1);
    const TTableSummary s = SummarizeTable(table);
    EXPECT_EQ(s.InstalmentCount, 0U);
    EXPECT_EQ(s.FirstInstalDateText(), "N/A");
    EXPECT_EQ(s.LastInstalDateText(), "N/A");
    EXPECT_EQ(s.Duration, "");
    EXPECT_EQ(s.MoneyText(s.PresentValue), "1,000.00");
    EXPECT_EQ(s.MoneyText(s.FutureValue), "1,000.00");

    const auto printed = SummaryValues(table);
    const auto value = [&printed](const std::string& caption) {
        for (const auto& [c, v] : printed)
            if (c == caption)
                return v;
        return std::string("(missing)");
    };
    EXPECT_EQ(value("First installment date"), "N/A");
    EXPECT_EQ(value("Number of installments"), "0");
    EXPECT_EQ(value("Days in year"), "365 (Standard year)");
    EXPECT_EQ(value("Present Value"), "1,000.00");

    const std::string csv = CsvSummary(table);
    EXPECT_NE(csv.find("Short description:,SMALL LOAN\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Days in year:,365\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Present value:,1000\r\n"), std::string::npos) << csv;
    // No instalment dates: empty fields, so that no reader takes a text for a date.
    EXPECT_NE(csv.find("First instalment date:,\r\nLast instalment date:,\r\n"
                       "Number of instalments:,0\r\nDuration:,\r\n"),
              std::string::npos)
        << csv;
}

// A table not attached yet (no rows) has a summary of its settings and no figures, instead of
// failing on its missing start row.
TEST(TableSummaryTest, TableWithoutRows)
{
    const TQelTable table;
    const TTableSummary s = SummarizeTable(table);
    EXPECT_FALSE(s.HasRows);
    EXPECT_EQ(s.InstalmentCount, 0U);
    EXPECT_EQ(s.MoneyText(s.PresentValue), "");
    EXPECT_EQ(s.StartDateText(), "");
    EXPECT_EQ(s.FirstInstalDateText(), "N/A");
}

} // namespace
