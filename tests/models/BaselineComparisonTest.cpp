#include "models/BaselineComparison.h"
#include "ModelTestSupport.h"
#include "models/PayOffModel.h"
#include "models/ReportModel.h"
#include "models/TableDocument.h"
#include "models/TableDocumentStore.h"

#include <map>
#include <string>
#include <vector>

namespace {

/// DefaultLoanSetup read from a file: 10,000.00 at 10 % in 36 monthly instalments of 322.67
/// from 1 February 2021, the last one (1 January 2024) adjusted to 0.
TQelDocument LoanDocument()
{
    TQelDocument d;
    d.Table.BuildFromSetup(DefaultLoanSetup());
    d.Table.SetIsNew(false);
    d.Table.SetFileName("/loans/loan.qel");
    return d;
}

/// Row `row` of the document's table pays `amount`, as the Modify dialog would set it.
void SetAmount(TTableDocument& doc, std::size_t row, TMoney amount)
{
    TCommandScope scope;
    scope.FirstRow = row;
    doc.RunCommand("Modify Installments", scope, [&](TQelDocument& d) {
        d.Table.SetAmount(row, amount);
        d.Table.Recalculate(row);
        return true;
    });
}

} // namespace

TEST(BaselineComparisonTest, SpanTextCountsWholeMonthsThenDays)
{
    struct TCase
    {
        TDate From, To;
        const char* Want;
    } const cases[] = {
        {Ymd(2024, 1, 15), Ymd(2024, 1, 15), ""},
        {Ymd(2024, 1, 15), Ymd(2024, 1, 16), "1 day"},
        {Ymd(2024, 1, 15), Ymd(2024, 2, 14), "30 days"},
        {Ymd(2024, 1, 15), Ymd(2024, 2, 15), "1 month"},
        // A month end reached from a later day of a longer month is a whole month.
        {Ymd(2024, 1, 31), Ymd(2024, 2, 29), "1 month"},
        {Ymd(2024, 2, 29), Ymd(2024, 3, 28), "28 days"},
        {Ymd(2023, 1, 15), Ymd(2024, 1, 14), "11 months"},
        {Ymd(2020, 1, 15), Ymd(2024, 1, 15), "4 years"},
        {Ymd(2020, 1, 15), Ymd(2021, 2, 20), "1 year 1 month"},
        // Days beyond whole months are not shown.
        {Ymd(2020, 1, 15), Ymd(2024, 3, 20), "4 years 2 months"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(SpanText(c.From, c.To), c.Want) << DateText(c.From) << " to " << DateText(c.To);
        EXPECT_EQ(SpanText(c.To, c.From), c.Want) << "reversed " << DateText(c.From);
    }
}

TEST(BaselineComparisonTest, SavingsTextSaysWhatWasSavedAndWhen)
{
    FormatSettingsGuard formats;
    TLoanComparison c;
    c.Before.TotalInterest = MoneyFromUnits(50000);
    c.Before.LastDate = Ymd(2054, 1, 1);
    c.Before.Instalments = 360;
    c.Now.TotalInterest = MoneyFromUnits(37654.33L);
    c.Now.LastDate = Ymd(2049, 11, 1);
    c.Now.Instalments = 310;
    EXPECT_EQ(SavingsText(c), "Interest saved: 12,345.67; 4 years 2 months sooner");
    std::swap(c.Before, c.Now);
    EXPECT_EQ(SavingsText(c), "Extra interest: 12,345.67; 4 years 2 months later");
    c.Now = c.Before;
    EXPECT_EQ(SavingsText(c), "Interest saved: 0.00; ends on the same date");
    // Without instalments on one side there is no end to compare.
    c.Now.LastDate.reset();
    EXPECT_EQ(SavingsText(c), "Interest saved: 0.00");
}

TEST(BaselineComparisonTest, ATableComparedWithItselfIsAllZero)
{
    FormatSettingsGuard formats;
    TMemoryStore store;
    TTableDocument doc(LoanDocument(), store, nullptr);
    TBaselineComparison baseline(doc);
    const TComparisonTexts t = baseline.Texts();
    EXPECT_EQ(t.Baseline, "Compared with the table as opened");
    for (const TComparisonLine& line : t.Lines)
        EXPECT_EQ(line.Before, line.Now) << line.Caption;
    EXPECT_EQ(t.Lines[0].Difference, "0.00");
    EXPECT_EQ(t.Lines[1].Difference, "0.00");
    EXPECT_EQ(t.Lines[2].Difference, "0");
    EXPECT_EQ(t.Lines[3].Difference, "0");
    EXPECT_EQ(t.Savings, "Interest saved: 0.00; ends on the same date");
}

TEST(BaselineComparisonTest, FollowsEditsUndoSavesAndAPinnedBaseline)
{
    FormatSettingsGuard formats;
    TMemoryStore store;
    TAnsweringPrompter prompter;
    TTableDocument doc(LoanDocument(), store, &prompter);
    TBaselineComparison baseline(doc);
    int changes = 0;
    baseline.Changed = [&] { ++changes; };
    const TLoanFigures opened = TLoanFigures::Of(doc.Table());

    // An extra 3,000.00 with instalment 6, then paid off early: the loan ends months sooner.
    SetAmount(doc, 6, MoneyFromUnits(3322.67L));
    EXPECT_EQ(changes, 1);
    (void)doc.PayOffEarly();
    EXPECT_EQ(changes, 2);
    const TLoanComparison& c = baseline.Comparison();
    EXPECT_EQ(c.Before.TotalInterest, opened.TotalInterest);
    EXPECT_EQ(c.Now.TotalInterest, doc.Table().TotalInterest());
    EXPECT_LT(c.InterestDifference(), TMoney());
    EXPECT_EQ(c.Now.Instalments, doc.Table().Count() - 1);
    EXPECT_LT(c.InstalmentDifference(), 0);
    const TComparisonTexts t = baseline.Texts();
    EXPECT_EQ(t.Lines[2].Difference, std::to_string(c.InstalmentDifference()));
    EXPECT_EQ(t.Lines[0].Difference, MoneyText(c.InterestDifference()));
    EXPECT_EQ(t.Savings, "Interest saved: " + MoneyText(-c.InterestDifference()) + "; " +
                             SpanText(*c.Now.LastDate, *c.Before.LastDate) + " sooner");

    // A save makes the table as saved the baseline.
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(baseline.Source(), TBaselineSource::Saved);
    EXPECT_EQ(baseline.Comparison().InterestDifference(), TMoney());
    EXPECT_EQ(baseline.Texts().Baseline, "Compared with the table as last saved");
    // Undoing both goes back to the table as opened, now compared with the table as saved.
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(baseline.Comparison().Now.TotalInterest, opened.TotalInterest);
    EXPECT_GT(baseline.Comparison().InterestDifference(), TMoney());
    EXPECT_EQ(baseline.Texts().Lines[0].Difference.front(), '+');

    // A pinned baseline stays through a save.
    baseline.SetAsBaseline();
    EXPECT_EQ(baseline.Source(), TBaselineSource::Pinned);
    EXPECT_EQ(baseline.Comparison().InterestDifference(), TMoney());
    ASSERT_TRUE(doc.Redo());
    ASSERT_TRUE(doc.Redo());
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(baseline.Source(), TBaselineSource::Pinned);
    EXPECT_EQ(baseline.Comparison().Before.TotalInterest, opened.TotalInterest);
    EXPECT_LT(baseline.Comparison().InterestDifference(), TMoney());
}

TEST(PayOffModelTest, OverpaidRowsAndTheRefusalsOfPayOffEarly)
{
    FormatSettingsGuard formats;
    TQelTable table;
    table.BuildFromSetup(DefaultLoanSetup());
    // As built, the last instalment ends the loan: nothing overpays, nothing to pay off.
    EXPECT_EQ(PaidOffEarlyRow(table), std::nullopt);
    EXPECT_EQ(PayOffRefusal(table), "The last installment already brings the balance to 0.00: "
                                    "there is nothing to pay off early.");

    // After row 30 six instalments of 322.67 remain, under 2,000.00 of principal: paying
    // 2,500.00 more with row 30 takes the balance below zero there.
    table.SetAmount(30, table.GetAmount(30) + MoneyFromUnits(2500));
    table.Recalculate(30);
    EXPECT_LT(table.GetBalance(30), TMoney());
    EXPECT_GT(table.GetBalance(29), TMoney());
    EXPECT_EQ(PaidOffEarlyRow(table), std::optional<std::size_t>(30));
    EXPECT_EQ(PaidOffText(table, 30),
              "Paid off on 2023-07-01 (row 30); the rows after it overpay.");
    EXPECT_EQ(PayOffRefusal(table), "");

    // Instalments too small to get there.
    TQelTable balloon;
    balloon.BuildFromSetup(LoanSetup(10000, 10, 100, 3, TInstalFreq::Monthly, Ymd(2021, 1, 1),
                                     Ymd(2021, 2, 1), Ymd(2021, 3, 1)));
    balloon.SetAmount(36, MoneyFromUnits(100));
    balloon.Recalculate(36);
    EXPECT_EQ(PaidOffEarlyRow(balloon), std::nullopt);
    EXPECT_EQ(PayOffRefusal(balloon),
              "The balance never reaches 0.00: no installment pays the loan off.");

    EXPECT_EQ(PayOffRefusal(StartRowOnlyTable(Ymd(2021, 1, 1))),
              "The table has no installments to pay off.");
}

TEST(PayOffModelTest, RecastNamesTheRowsWithAmountsOfTheirOwn)
{
    FormatSettingsGuard formats;
    TQelTable table;
    table.BuildFromSetup(DefaultLoanSetup());
    EXPECT_TRUE(OwnAmountRows(table, 0).empty()) << "the adjusted last row is no amount of its own";
    table.SetAmount(5, MoneyFromUnits(5000));
    table.SetAmount(20, MoneyFromUnits(400));
    table.Recalculate(5);
    EXPECT_EQ(OwnAmountRows(table, 0), (std::vector<std::size_t>{5, 20}));
    EXPECT_EQ(OwnAmountRows(table, 5), (std::vector<std::size_t>{20}));
    EXPECT_TRUE(OwnAmountRows(table, 20).empty());
    EXPECT_EQ(RecastQuestion(table, 5, {20}),
              "This installment after row 5 has an amount of its own: row 20 (400.00). Recasting "
              "gives it the new level amount.\n\nRecast from row 5?");
    EXPECT_EQ(RecastQuestion(table, 0, {5, 20}),
              "These installments after row 0 have amounts of their own: row 5 (5,000.00), row 20 "
              "(400.00). Recasting gives each of them the new level amount.\n\nRecast from row 0?");
    std::vector<std::size_t> many;
    for (std::size_t i = 1; i <= 12; ++i)
        many.push_back(i);
    const std::string question = RecastQuestion(table, 0, many);
    EXPECT_NE(question.find("row 10 (322.67) and 2 more."), std::string::npos) << question;
    EXPECT_EQ(question.find("row 11"), std::string::npos) << question;
    EXPECT_EQ(RecastQuestion(table, 0, {}), "");

    // Of two amounts as common as each other, the earlier is the level one.
    TQelTable tie;
    tie.BuildFromSetup(DefaultLoanSetup());
    for (std::size_t i = 19; i <= 35; ++i)
        tie.SetAmount(i, MoneyFromUnits(300));
    tie.Recalculate(19);
    // After row 1, rows 2-18 pay 322.67 and rows 19-35 300.00, seventeen each.
    const std::vector<std::size_t> later = OwnAmountRows(tie, 1);
    ASSERT_EQ(later.size(), 17U);
    EXPECT_EQ(later.front(), 19U);
    // After row 0, 322.67 is the more common amount.
    EXPECT_EQ(OwnAmountRows(tie, 0).size(), 17U);
    EXPECT_EQ(OwnAmountRows(tie, 0).front(), 19U);

    EXPECT_EQ(RecastRefusal(table, 36), "No installment follows row 36 to recast.");
    EXPECT_EQ(RecastRefusal(table, 35), "");
    EXPECT_EQ(RecastRefusal(StartRowOnlyTable(Ymd(2021, 1, 1)), 0),
              "The table has no installments to recast.");
}

TEST(BaselineComparisonTest, TheReportPrintsTheComparisonOnlyWhenChosenAndGiven)
{
    FormatSettingsGuard formats;
    TQelTable table;
    table.BuildFromSetup(DefaultLoanSetup());
    TLoanComparison c;
    c.Before = c.Now = TLoanFigures::Of(table);
    const TComparisonTexts texts = ComparisonTexts(c, TBaselineSource::Saved);

    TReportModel model;
    model.TitlePage = model.Summary = model.AmortSched = model.Accumulations = false;
    EXPECT_TRUE(model.NothingToPrint());
    // Chosen but with nothing to compare (the box is disabled then): still nothing.
    model.Comparison = true;
    EXPECT_TRUE(model.NothingToPrint());
    model.ComparisonAvailable = true;
    EXPECT_FALSE(model.NothingToPrint());
    TReportRequest request = model.Request(table, {}, "loan.qel", texts);
    ASSERT_TRUE(request.Comparison.has_value());
    EXPECT_EQ(request.Comparison->Savings, texts.Savings);
    EXPECT_TRUE(request.SummarySection());
    EXPECT_FALSE(request.Summary);

    model.Comparison = false;
    model.Summary = true;
    request = model.Request(table, {}, "loan.qel", texts);
    EXPECT_FALSE(request.Comparison.has_value());
}

TEST(PayOffModelTest, TrackerLooksOnlyAtRowsAnEditMayHaveChanged)
{
    TQelTable table;
    table.BuildFromSetup(DefaultLoanSetup());
    TPaidOffTracker tracker;
    tracker.RowsChanged(0);
    for (std::size_t row = 1; row < table.Count(); ++row)
        EXPECT_FALSE(tracker.Overpays(table, row)) << row;
    EXPECT_EQ(tracker.EarlyRow(table), std::nullopt);

    // An edit from row 30 on: the rows after 30 overpay, found after the edit is told.
    table.SetAmount(30, table.GetAmount(30) + MoneyFromUnits(2500));
    table.Recalculate(30);
    tracker.RowsChanged(30);
    EXPECT_FALSE(tracker.Overpays(table, 30));
    EXPECT_TRUE(tracker.Overpays(table, 31));
    EXPECT_TRUE(tracker.Overpays(table, 36));
    EXPECT_EQ(tracker.EarlyRow(table), std::optional<std::size_t>(30));
    // A later edit keeps what the rows before it showed.
    tracker.RowsChanged(33);
    EXPECT_EQ(tracker.EarlyRow(table), std::optional<std::size_t>(30));
    // A fresh tracker agrees with the one-pass rule.
    TPaidOffTracker fresh;
    EXPECT_EQ(fresh.EarlyRow(table), PaidOffEarlyRow(table));

    // Taking the extra payment back moves the paid-off row to the last: nothing overpays.
    table.SetAmount(30, table.GetAmount(29));
    table.Recalculate(30);
    tracker.RowsChanged(30);
    EXPECT_FALSE(tracker.Overpays(table, 36));
    EXPECT_EQ(tracker.EarlyRow(table), std::nullopt);
    // Deleting the rows after the paid-off row makes it the last one.
    table.SetAmount(30, table.GetAmount(30) + MoneyFromUnits(2500));
    table.Recalculate(30);
    tracker.RowsChanged(30);
    EXPECT_EQ(tracker.EarlyRow(table), std::optional<std::size_t>(30));
    (void)table.DeleteInstalments({31, 32, 33, 34, 35, 36});
    table.Recalculate(31);
    tracker.RowsChanged(31);
    EXPECT_EQ(tracker.EarlyRow(table), std::nullopt);
}
