/*
 * Tests TCSVOptionsModel, the page-by-page model of the CSV options dialog. Show starts or
 * restarts a showing and returns the field to focus. SetMortgage decides whether the PMI, tax,
 * insurance and confirmation pages follow the first page. Next and Ok check the current page and
 * return a refusal with a message and field, or nothing when it passes; Back steps back one page.
 * The tests also cover the visible buttons on each page, the name checks for charges, the default
 * description following the mortgage choice until it is edited, and trimmed values in Options and
 * Confirmation.
 */
#include "models/CSVOptionsModel.h"

#include <gtest/gtest.h>

namespace {

using P = TCsvOptionsPage;
using F = TCsvOptionsField;

// These are the three names the first page requires; without them Next or Ok refuses there.
void FillFirstPage(TCSVOptionsModel& m)
{
    m.Entries.PayingAccount = "Checking";
    m.Entries.PrincipalAccount = "Mortgage";
    m.Entries.InterestCategory = "Interest";
}

void ExpectButtons(const TCSVOptionsModel& m, bool back, bool next, bool ok, const char* where)
{
    EXPECT_EQ(m.BackVisible(), back) << where;
    EXPECT_EQ(m.NextVisible(), next) << where;
    EXPECT_EQ(m.OkVisible(), ok) << where;
}

// Before Show there is no current page. A plain loan has only the first page, so only Ok is shown.
TEST(CSVOptionsModel, ALoanNeedsItsThreeNamesOnOk)
{
    TCSVOptionsModel m;
    EXPECT_FALSE(m.CurrentPage());
    EXPECT_EQ(m.Show(), F::Loan);
    EXPECT_EQ(m.CurrentPage(), P::PrincipalInterest);
    ExpectButtons(m, false, false, true, "loan");
    // Only the first missing name is reported; blanks count as missing.
    const std::tuple<const char*, std::string*, const char*, F> steps[] = {
        {"   ", &m.Entries.PayingAccount, "Missing paying account name!", F::PayingAccount},
        {" Car loan ", &m.Entries.PrincipalAccount, "Missing principal account name!",
         F::PrincipalAccount},
        {"", &m.Entries.InterestCategory, "Missing interest category name!", F::InterestCategory},
    };
    // Each pass checks that Ok reports the first name still missing, then fills that name with its
    // blank plus "x", so the next pass moves on to the following name.
    for (const auto& [blank, entry, message, field] : steps) {
        const auto refusal = m.Ok();
        ASSERT_TRUE(refusal) << message;
        EXPECT_EQ(refusal->Message, message);
        EXPECT_EQ(refusal->Field, field);
        *entry = std::string(blank) + "x";
    }
    EXPECT_FALSE(m.Ok());
    // The surrounding blanks of " Car loan x" are trimmed in the options.
    EXPECT_EQ(m.Options().PrincipalAccount, "Car loan x");
}

TEST(CSVOptionsModel, AMortgageWalksThroughEveryPageAndBack)
{
    TCSVOptionsModel m;
    m.Show();
    m.SetMortgage(true);
    ExpectButtons(m, false, true, false, "mortgage on page 0");
    // The names are still empty, so Next refuses and the page stays put.
    ASSERT_TRUE(m.Next());
    EXPECT_EQ(m.CurrentPage(), P::PrincipalInterest);
    FillFirstPage(m);

    ASSERT_FALSE(m.Next());
    EXPECT_EQ(m.CurrentPage(), P::PMI);
    EXPECT_EQ(m.PageFocus(), F::PMIAmount);
    ExpectButtons(m, true, true, false, "PMI");
    // No premium: nothing else is needed.
    ASSERT_FALSE(m.Next());
    m.Back();
    m.Entries.PMIAmount = TMoney(250000);
    // With a premium set, the last payment number is checked before the category, one refusal at a
    // time.
    auto refusal = m.Next();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Message, "Last payment number is missing!");
    EXPECT_EQ(refusal->Field, F::PMILastPmtNo);
    m.Entries.PMILastPmtNo = 60;
    refusal = m.Next();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Message, "Missing category name!");
    EXPECT_EQ(refusal->Field, F::PMICategory);
    m.Entries.PMICategory = "PMI";
    ASSERT_FALSE(m.Next());

    EXPECT_EQ(m.CurrentPage(), P::Tax);
    EXPECT_EQ(m.PageFocus(), F::TaxAmount);
    // The tax page passes with no amount and moves on to the insurance page.
    ASSERT_FALSE(m.Next());
    ExpectButtons(m, true, true, false, "insurance");
    EXPECT_EQ(m.PageFocus(), F::InsAmount);
    ASSERT_FALSE(m.Next());
    EXPECT_EQ(m.CurrentPage(), P::Confirmation);
    EXPECT_EQ(m.PageFocus(), F::Details);
    ExpectButtons(m, true, false, true, "confirmation");
    EXPECT_FALSE(m.Ok());

    m.Back();
    EXPECT_EQ(m.CurrentPage(), P::Insurance);
    ExpectButtons(m, true, true, false, "back on insurance");
    m.Back();
    m.Back();
    m.Back();
    // After four Backs the walk is back on the first page, which shows Next rather than Ok because
    // the loan is a mortgage.
    EXPECT_EQ(m.CurrentPage(), P::PrincipalInterest);
    ExpectButtons(m, false, true, false, "back on page 0");
}

TEST(CSVOptionsModel, ChargesNeedANameWhenTheyHaveAnAmount)
{
    // The tax message ends with a full stop, the insurance one with "!".
    const std::tuple<bool, bool, const char*, F> cases[] = {
        {true, true, "Missing account name.", F::TaxName},
        {true, false, "Missing category name.", F::TaxName},
        {false, true, "Missing account name!", F::InsName},
        {false, false, "Missing category name!", F::InsName}};
    // A blank name passes while the amount is zero and is refused once an amount is set. The
    // message depends on the charge and on whether it goes to an account or a category.
    for (const auto& [tax, toAccount, message, field] : cases) {
        TCSVOptionsModel m;
        TAccountingCharge& charge = tax ? m.Entries.Tax : m.Entries.Insurance;
        const P page = tax ? P::Tax : P::Insurance;
        charge.ToAccount = toAccount;
        charge.Name = " ";
        EXPECT_FALSE(m.Check(page)) << message;
        charge.Amount = TMoney(1);
        const auto refusal = m.Check(page);
        ASSERT_TRUE(refusal) << message;
        EXPECT_EQ(refusal->Message, message);
        EXPECT_EQ(refusal->Field, field);
        charge.Name = "Escrow";
        EXPECT_FALSE(m.Check(page)) << message;
    }
    // A new model has the tax payee disabled, while the insurance payee is enabled once its charge
    // goes to a category.
    TCSVOptionsModel m;
    EXPECT_FALSE(m.TaxPayeeEnabled());
    m.Entries.Insurance.ToAccount = false;
    EXPECT_TRUE(m.InsPayeeEnabled());
}

TEST(CSVOptionsModel, TheDescriptionFollowsTheChoiceUntilTheUserEditsIt)
{
    TCSVOptionsModel m;
    EXPECT_EQ(m.Entries.Description, "Loan payment #[pmtNo] of [pmtCnt]");
    // SetMortgage returns true only when it actually changes the description; choosing the same
    // kind again returns false.
    EXPECT_TRUE(m.SetMortgage(true));
    EXPECT_EQ(m.Entries.Description, "Mortgage payment #[pmtNo] of [pmtCnt]");
    EXPECT_FALSE(m.SetMortgage(true));
    EXPECT_TRUE(m.SetMortgage(false));
    EXPECT_EQ(m.Entries.Description, "Loan payment #[pmtNo] of [pmtCnt]");
    m.DescriptionEdited("Car #[pmtNo]");
    // Once the user has edited the description, neither choice replaces it.
    EXPECT_FALSE(m.SetMortgage(true));
    EXPECT_FALSE(m.SetMortgage(false));
    EXPECT_EQ(m.Entries.Description, "Car #[pmtNo]");
}

TEST(CSVOptionsModel, AShowingAfterAMortgageRunStartsOnTheFirstPageWithItsEntries)
{
    TCSVOptionsModel m;
    m.Show();
    m.SetMortgage(true);
    FillFirstPage(m);
    m.Entries.InterestPayee = "  Bank ";
    m.Entries.Description = " Home #[pmtNo] ";
    // Walks forward through every page; any refusal would stop the test here.
    while (m.CurrentPage() != P::Confirmation)
        ASSERT_FALSE(m.Next());
    const auto lines = m.Confirmation();
    const std::pair<const char*, std::string> expected[] = {
        {"Paying account", "Checking"},    {"Principal account", "Mortgage"},
        {"Interest category", "Interest"}, {"Interest payee", "Bank"},
        {"Payment category", ""},          {"Description", "Home #[pmtNo]"}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_STREQ(lines[i].first, expected[i].first);
        EXPECT_EQ(lines[i].second, expected[i].second) << expected[i].first;
    }
    // Another Show returns to the first page, focusing the paying account and keeping the entries
    // and mortgage choice.
    EXPECT_EQ(m.Show(), F::PayingAccount);
    EXPECT_EQ(m.CurrentPage(), P::PrincipalInterest);
    ExpectButtons(m, false, true, false, "second showing");
    EXPECT_TRUE(m.Entries.Mortgage);
    EXPECT_EQ(m.Entries.PayingAccount, "Checking");
    EXPECT_EQ(m.Options().InterestPayee, "Bank");
    // A showing that ended on the first page keeps its buttons.
    m.SetMortgage(false);
    // Without a mortgage the first page is the last one, so the new showing offers Ok instead of
    // Next.
    EXPECT_EQ(m.Show(), F::PayingAccount);
    ExpectButtons(m, false, false, true, "third showing");
}

} // namespace
