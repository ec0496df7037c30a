/*
 * Tests the data pipelines that feed the report with named field texts for each record, and the
 * summary text helpers. The schedule pipeline reads table rows over a range. The accumulation
 * pipeline builds its lines on Open and drops them on Close. The rate pipeline lays the rate
 * changes out in two columns. Each value is compared with the table's own text accessors, under
 * FormatSettingsGuard so that number and date formats are fixed.
 */
#include "models/ReportPipeline.h"

#include "TestSupport.h"
#include "engine/TableClass.h"

#include <string>
#include <vector>

namespace {

TQelTable BuildTable(const TTableSetup& setup)
{
    TQelTable table;
    table.BuildFromSetup(setup);
    return table;
}

} // namespace

TEST(AmortSchedPipeline, DeliversEveryFieldOfTheRowsInTheRange)
{
    FormatSettingsGuard guard;
    const TQelTable table = BuildTable(DefaultLoanSetup());
    // The range is inclusive: rows 12 to 20 make 9 records, and the first index is the range
    // start.
    TAmortSchedPipeline pipeline(table, 12, 20);
    EXPECT_EQ(pipeline.DataSetName, "AmortSched");
    EXPECT_EQ(pipeline.InitialIndex(), 12u);
    ASSERT_EQ(pipeline.RecordCount(), 9u);
    for (std::size_t row = 12; row <= 20; ++row) {
        // Record indexes are table row numbers, not offsets within the range.
        pipeline.SetRecordIndex(row);
        SCOPED_TRACE(row);
        const std::vector<std::pair<const char*, std::string>> expected = {
            {"NBR", std::to_string(row)},
            {"Date", table.DateText(row)},
            {"Days", table.DaysText(row)},
            {"Int", table.InterestText(row)},
            {"Princ", table.PrincipalText(row)},
            {"Tot", table.AmountText(row)},
            {"IntTD", table.IntToDateText(row)},
            {"PrincTD", table.PrincToDateText(row)},
            {"TotTD", table.TotalToDateText(row)},
            {"Bal", table.BalanceText(row)},
            {"NRate", table.NominalRateText(row)},
            {"IntFact", table.IntFactorText(row)},
            {"LVL", ""},
            {"nbr", ""},
        };
        // Field names are case sensitive: "nbr" and the unknown "LVL" both give empty text.
        for (const auto& [field, value] : expected)
            EXPECT_EQ(pipeline.FieldValue(field), value) << field;
        // Groups of three start at the first printed row, not at row 0.
        EXPECT_EQ(pipeline.B3(), (row - 12) / 3);
    }
    // An index outside the range still reads that table row.
    pipeline.SetRecordIndex(0);
    EXPECT_EQ(pipeline.FieldValue("NBR"), "0");
}

TEST(AmortSchedPipeline, RangeEdges)
{
    FormatSettingsGuard guard;
    const TQelTable table = BuildTable(DefaultLoanSetup());
    // A reversed range has no records; a range of one row has one.
    EXPECT_EQ(TAmortSchedPipeline(table, 5, 4).RecordCount(), 0u);
    EXPECT_EQ(TAmortSchedPipeline(table, 0, 0).RecordCount(), 1u);
    EXPECT_EQ(TAmortSchedPipeline(table, 0, table.Count() - 1).RecordCount(), table.Count());
}

TEST(CumulPipeline, BuildsTheLinesOfTheRangeWhenOpenedAndFreesThemWhenClosed)
{
    FormatSettingsGuard guard;
    const TQelTable table = BuildTable(DefaultLoanSetup());
    TCumulSettings settings;
    settings.Breaks = {false, true, false, true, true};
    // A list built directly from the same range and settings serves as the expected lines.
    const TCumulList expected(table, 3, 30, settings);
    TCumulPipeline pipeline(table, 3, 30, settings);
    // No lines exist until Open.
    EXPECT_EQ(pipeline.RecordCount(), 0u);
    pipeline.Open();
    ASSERT_EQ(pipeline.RecordCount(), expected.Count());
    for (std::size_t i = 0; i < expected.Count(); ++i) {
        pipeline.SetRecordIndex(i);
        const TCumulative& line = expected.Items(i);
        EXPECT_EQ(pipeline.KindAt(i), line.Kind);
        EXPECT_EQ(pipeline.FieldValue("Period"), line.KindText());
        EXPECT_EQ(pipeline.FieldValue("SDate"), line.StartDateText());
        EXPECT_EQ(pipeline.FieldValue("EDate"), line.EndDateText());
        EXPECT_EQ(pipeline.FieldValue("Int"), line.InterestText());
        EXPECT_EQ(pipeline.FieldValue("Princ"), line.PrincipalText());
        EXPECT_EQ(pipeline.FieldValue("Tot"), line.TotalText());
        EXPECT_EQ(pipeline.FieldValue("LVL"), "");
    }
    EXPECT_EQ(pipeline.Caption(),
              "ACCUMULATIONS FOR THE PERIOD OF " + table.DateText(3) + " TO " + table.DateText(30));
    pipeline.Close();
    EXPECT_EQ(pipeline.RecordCount(), 0u);
    // After Close there are no records, and any field reads as empty text.
    EXPECT_EQ(pipeline.FieldValue("Int"), "");

    // A reversed range builds no lines, even when opened.
    TCumulPipeline reversed(table, 10, 9, settings);
    reversed.Open();
    EXPECT_EQ(reversed.RecordCount(), 0u);
}

TEST(InterestRatePipeline, TwoColumnsFilledLeftToRight)
{
    FormatSettingsGuard guard;
    struct Case
    {
        std::size_t Entries;
        std::vector<int> Slots; // entry in each slot, -1 for the empty one
    };
    // Entries fill the left column first: with n entries each column has ceil(n/2) rows, and the
    // slots alternate left and right. For 5 entries: rows 3, slots 0, 3, 1, 4, 2, then an empty
    // slot.
    const std::vector<Case> cases = {
        {0, {}}, {1, {0, -1}}, {2, {0, 1}}, {4, {0, 2, 1, 3}}, {5, {0, 3, 1, 4, 2, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Entries);
        TQelTable table;
        for (std::size_t i = 0; i < c.Entries; ++i)
            table.AppendIntRate({Ymd(2021, int(i) + 1, 1), 5.0L + static_cast<long double>(i)});
        TInterestRatePipeline pipeline(table);
        pipeline.Open();
        ASSERT_EQ(pipeline.RecordCount(), c.Slots.size());
        for (std::size_t slot = 0; slot < c.Slots.size(); ++slot) {
            pipeline.SetRecordIndex(slot);
            const int entry = c.Slots[slot];
            EXPECT_EQ(pipeline.FieldValue("Date"),
                      entry < 0 ? "" : table.IntRates()[std::size_t(entry)].DateText())
                << "slot " << slot;
            EXPECT_EQ(pipeline.FieldValue("NRate"),
                      entry < 0 ? "" : table.IntRates()[std::size_t(entry)].NominalRateText());
        }
        pipeline.Close();
        EXPECT_EQ(pipeline.RecordCount(), 0u);
    }
}

TEST(InterestRatePipeline, EffectiveRateFollowsTheCompounding)
{
    FormatSettingsGuard guard;
    const TQelTable monthly = BuildTable(DefaultLoanSetup());
    TInterestRatePipeline pipeline(monthly);
    pipeline.Open();
    // With the default setup the effective rate matches the table's text for row 10.
    EXPECT_EQ(pipeline.FieldValue("ERate"), monthly.EffectiveRateText(10));
    EXPECT_EQ(pipeline.FieldValue("NRate"), "10.000%");

    const TQelTable variable =
        BuildTable(LoanSetup(10000, 10, 322.67L, 3, TInstalFreq::Monthly, Ymd(2021, 1, 1),
                             Ymd(2021, 2, 1), Ymd(2021, 3, 1), TCompoundFreq::InstalmentFreq));
    TInterestRatePipeline each(variable);
    each.Open();
    // The setup given here makes the effective rate read "Variable".
    EXPECT_EQ(each.FieldValue("ERate"), "Variable");
}

TEST(ReportTexts, SummaryOfTheWholeTable)
{
    FormatSettingsGuard guard;
    const TQelTable table = BuildTable(SmallLoanSetup());
    const auto values = SummaryValues(table);
    // Looks a caption up in the pairs, failing the test when it is missing.
    const auto value = [&](const std::string& caption) {
        for (const auto& [c, v] : values)
            if (c == caption)
                return v;
        ADD_FAILURE() << "no " << caption;
        return std::string();
    };
    EXPECT_EQ(values.front().first, "Kind of amortization");
    EXPECT_EQ(value("Present Value"), table.PVText());
    EXPECT_EQ(value("Future Value"), table.FinalBalanceText());
    EXPECT_EQ(value("Total"), table.TotalPaidText());
    EXPECT_EQ(value("Constant interest"), "Yes");
    EXPECT_EQ(value("Start date"), "2021-01-01");
    EXPECT_EQ(value("First installment date"), "2021-02-01");
    EXPECT_EQ(value("Last installment date"), table.DateText(table.Count() - 1));
    // The count leaves out row 0, which is the loan's start row rather than an installment.
    EXPECT_EQ(value("Number of installments"), std::to_string(table.Count() - 1));
    EXPECT_EQ(value("Duration"), table.DurationText());
    EXPECT_EQ(value("Day 1"), std::to_string(table.SemiMonthDay1()));

    // A table of its start row alone has no installment dates.
    TTableSetup one = SmallLoanSetup();
    // Built by hand from a setup plus a single start record, so the table has no installment rows.
    TQelTable start;
    start.ApplySetup(one);
    TInstalmentRec rec;
    rec.Date = Ymd(2021, 1, 1);
    rec.Balance = MoneyFromUnits(1000);
    start.AppendRecord(rec);
    const auto alone = SummaryValues(start);
    for (const auto& [caption, text] : alone) {
        if (caption == "First installment date" || caption == "Last installment date") {
            EXPECT_EQ(text, "N/A");
        }
        if (caption == "Number of installments") {
            EXPECT_EQ(text, "0");
        }
    }
    // The caption uses the dates of the first and last rows of the range.
    EXPECT_EQ(SchedulePeriodCaption(table, 1, 2), "FOR THE PERIOD OF 2021-02-01 TO 2021-03-01");
}
