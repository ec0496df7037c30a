/*
 * Tests the accounting postings and the journal writers against small amortization tables.
 * SmallLoanWithExtra builds a three-instalment loan with one inserted extra payment, Mortgage
 * fills options with PMI, escrowed tax and insurance, and Journal renders one format to a string.
 * The checks cover half-to-even cent rounding, which rows count as scheduled instalments, that
 * every transaction's postings balance in whole cents, and the exact opening text of the Ledger,
 * Beancount and QIF output. Each table is built from a setup, edited, then recalculated from the
 * edited row before its postings are read.
 */
#include "engine/CentRounding.h"
#include "models/AccountingPostings.h"

#include "TestSupport.h"

#include <sstream>

namespace {

// 1,000.00 at 12 % by three monthly instalments of 340.02 (SmallLoanSetup: interest 10, 6.70,
// 3.37, principal 330.02, 333.32, 336.66), with an extra payment of 100 on 15 February 2021
// inserted and recalculated.
TQelTable SmallLoanWithExtra()
{
    TQelTable table;
    table.BuildFromSetup(SmallLoanSetup());
    // Row 2 falls between the first two due dates, so the table holds four instalments; the
    // journal headers show this as "#1 of 4" and "#2 of 4".
    table.InsertInstalment(2, Ymd(2021, 2, 15), MoneyFromUnits(100), 12);
    // Recalculating from the inserted row gives the later rows their new interest and principal
    // split.
    table.Recalculate(2);
    return table;
}

TAccountingOptions Mortgage()
{
    TAccountingOptions a;
    a.Mortgage = true;
    a.PayingAccount = "Checking";
    a.PrincipalAccount = "Home loan";
    a.InterestCategory = "Mortgage interest";
    a.InterestPayee = "First Bank";
    a.Description = TAccountingOptions::kMortgageDescription;
    a.PMIAmount = MoneyFromUnits(25);
    // The premium goes with payment 1 only, so only the first transaction carries Expenses:PMI.
    a.PMILastPmtNo = 1;
    a.PMICategory = "PMI";
    a.Tax.Amount = MoneyFromUnits(100);
    a.Tax.Name = "Escrow";
    a.Insurance.Amount = MoneyFromUnits(50);
    // With ToAccount false the insurance posts to an expense category rather than an account,
    // which shows in QIF as "SInsurance" instead of a bracketed account.
    a.Insurance.ToAccount = false;
    a.Insurance.Name = "Insurance";
    a.Insurance.Payee = "Acme";
    return a;
}

// Writes the whole journal for the given format into a string stream and returns the text, so the
// tests can compare substrings.
std::string Journal(const TQelTable& table, const TAccountingOptions& a, TJournalFormat format)
{
    TExportInput in;
    in.Table = &table;
    in.Accounting = a;
    std::ostringstream stream;
    TOutputBuffer out(stream);
    WriteJournal(out, in, format);
    return stream.str();
}

// Counts are in ten-thousandths: 123450 is 12.3450, exactly half a cent, and rounds to the even
// 12.34, while 123550 goes up to 12.36 and 123451 lies past the half and gives 12.35.
TEST(AccountingPostings, RoundsToCentsHalfToEven)
{
    const struct
    {
        std::int64_t Count, Cents;
    } cases[] = {{123450, 123400},   {123550, 123600}, {123451, 123500}, {-123450, -123400},
                 {-123550, -123600}, {-49, 0},         {-51, -100},      {0, 0},
                 {199, 200}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundMoneyToEvenCent(TMoney(c.Count)).Count(), c.Cents) << c.Count;
}

// Scheduled rows lie on the chain of due dates the schedule was built on; an inserted row off the
// chain, or a second row on a due date, is an extra payment.
TEST(AccountingPostings, TellsScheduledInstalmentsFromExtraPayments)
{
    // Row 0 is the start row and is never scheduled; Extra holds row positions after every
    // insertion.
    const struct
    {
        const char* Name;
        TInstalFreq Freq;
        TDate First, Second;
        std::vector<TDate> Inserted;
        std::vector<std::size_t> Extra; // rows after the insertions
    } cases[] = {
        {"monthly, extra between due dates",
         TInstalFreq::Monthly,
         Ymd(2021, 2, 1),
         Ymd(2021, 3, 1),
         {Ymd(2021, 3, 15)},
         {3}},
        {"monthly, extra on a due date",
         TInstalFreq::Monthly,
         Ymd(2021, 2, 1),
         Ymd(2021, 3, 1),
         {Ymd(2021, 3, 1)},
         {3}},
        {"month ends through February",
         TInstalFreq::Monthly,
         Ymd(2021, 1, 31),
         Ymd(2021, 2, 28),
         {Ymd(2021, 3, 30)},
         {3}},
        {"bi-weekly",
         TInstalFreq::BiWeekly,
         Ymd(2021, 1, 8),
         Ymd(2021, 1, 22),
         {Ymd(2021, 1, 20), Ymd(2021, 2, 5)},
         {2, 5}},
        {"semi-monthly 1st and 16th",
         TInstalFreq::SemiMonthly,
         Ymd(2021, 1, 1),
         Ymd(2021, 1, 16),
         {Ymd(2021, 2, 10)},
         {4}},
    };
    for (const auto& c : cases) {
        TTableSetup s =
            LoanSetup(10000, 6, 900, 6, TInstalFreq::Monthly, Ymd(2020, 12, 15), c.First, c.Second);
        // This overrides the monthly frequency passed to LoanSetup, so the chain of due dates
        // follows the frequency of each case.
        s.InstalFreq = c.Freq;
        s.DurationType = TDurationType::Instalments;
        // Called after changing the frequency and duration type, before the table is built from
        // the setup.
        DeriveSetupRates(s);
        TQelTable table;
        table.BuildFromSetup(s);
        // A row is inserted after every row dated on or before it. So an insert on 1 March lands
        // at row 3, after the scheduled row, and the bi-weekly inserts land at rows 2 and 5
        // because the first insert shifts the later rows.
        for (const TDate date : c.Inserted) {
            std::size_t at = 1;
            while (at < table.Count() && table.Rows()[at].Date <= date)
                ++at;
            table.InsertInstalment(at, date, MoneyFromUnits(50), 6);
        }
        // One recalculation from the first instalment covers all the insertions.
        table.Recalculate(1);
        const std::vector<bool> scheduled = ScheduledInstalments(table);
        ASSERT_EQ(scheduled.size(), table.Count()) << c.Name;
        EXPECT_FALSE(scheduled[0]) << c.Name;
        for (std::size_t i = 1; i < table.Count(); ++i) {
            const bool extra = std::find(c.Extra.begin(), c.Extra.end(), i) != c.Extra.end();
            EXPECT_EQ(scheduled[i], !extra)
                << c.Name << ": row " << i << " on " << table.Rows()[i].Date;
        }
    }
}

// Interest kept to four decimals is rounded to the cent, the principal takes the rest: every
// split balances to the cent and the escrow goes with scheduled instalments only.
TEST(AccountingPostings, EverySplitBalancesInCentsAndExtraPaymentsCarryNoEscrow)
{
    TTableSetup s = LoanSetup(250000, 6.375L, 1559.68L, 30, TInstalFreq::Monthly, Ymd(2027, 1, 1),
                              Ymd(2027, 2, 1), Ymd(2027, 3, 1));
    // Interest is kept to four decimals, so the postings have to do the cent rounding themselves.
    s.IntRounding = false;
    TQelTable table;
    table.BuildFromSetup(s);
    // The extra 5,000.55 is dated between the 1 June and 1 July instalments, which makes row 6 the
    // only unscheduled row.
    table.InsertInstalment(6, Ymd(2027, 6, 20), MoneyFromUnits(5000.55L), 6.375L);
    table.Recalculate(6);
    TExportInput in;
    in.Table = &table;
    TAccountingOptions a = Mortgage();
    // The premium covers 100 scheduled payments. Because row 6 is an extra payment, those run to
    // row 101.
    a.PMILastPmtNo = 100;
    in.Accounting = a;
    std::size_t count = 0;
    // The callback runs once for each row except the start row, as the final count check shows.
    ForEachAccountingTransaction(in, [&](const TAccountingTransaction& t) {
        ++count;
        TMoney sum;
        for (const TPosting& p : t.Postings) {
            // A count divisible by 100 is a whole cent.
            EXPECT_EQ(p.Amount.Count() % 100, 0) << "row " << t.Row;
            sum += p.Amount;
        }
        EXPECT_EQ(sum, t.Total) << "row " << t.Row;
        const TInstalment& r = table.Rows()[t.Row];
        // Posting 0 is principal and posting 1 is interest. Interest is rounded on its own and the
        // principal takes the remainder of the rounded amount.
        EXPECT_EQ(t.Postings[1].Amount, RoundMoneyToEvenCent(r.Interest)) << "row " << t.Row;
        EXPECT_EQ(t.Postings[0].Amount + t.Postings[1].Amount, RoundMoneyToEvenCent(r.Amount));
        EXPECT_EQ(t.Scheduled, t.Row != 6) << "row " << t.Row;
        // The premium goes with the first 100 scheduled instalments: rows 1 to 101.
        EXPECT_EQ(t.Postings.size(), t.Row == 6 ? 2u : t.Row <= 101 ? 5u : 4u) << "row " << t.Row;
    });
    EXPECT_EQ(count, table.Count() - 1);
}

// The ledger starts with a "; SMALL LOAN" comment and a blank line (14 characters). Charges with a
// payee get a trailing payee comment, and the extra payment gets an "; Extra payment" note.
TEST(AccountingJournal, Ledger)
{
    TQelTable table = SmallLoanWithExtra();
    TAccountingOptions a = Mortgage();
    a.PaymentCategory = "Housing";
    const std::string text = Journal(table, a, TJournalFormat::Ledger);
    const std::string first =
        "2021-02-01 (1) Mortgage payment #1 of 4\n"
        "    ; Category: Housing\n"
        "    Liabilities:Home loan                     330.02 USD\n"
        "    Expenses:Mortgage interest                 10.00 USD  ; Payee: First Bank\n"
        "    Expenses:PMI                               25.00 USD\n"
        "    Assets:Escrow                             100.00 USD\n"
        "    Expenses:Insurance                         50.00 USD  ; Payee: Acme\n"
        "    Assets:Checking                          -515.02 USD\n\n"
        "2021-02-15 (2) Mortgage payment #2 of 4\n"
        "    ; Category: Housing\n"
        "    ; Extra payment\n";
    // Taking 15 characters includes the "2" of the first date, which shows that the header is
    // followed directly by the first transaction.
    EXPECT_EQ(text.substr(0, 15), "; SMALL LOAN\n\n2") << text;
    EXPECT_EQ(text.substr(14, first.size()), first) << text;
}

// Account names lose their parentheses, have spaces turned to hyphens and get capitalised
// segments, so "liabilities:home loan (1st)" becomes Liabilities:Home-loan-1st. The open
// directives come in alphabetical order.
TEST(AccountingJournal, BeancountNamesItsAccountsAsBeancountRequires)
{
    TQelTable table = SmallLoanWithExtra();
    TAccountingOptions a = Mortgage();
    a.PrincipalAccount = "liabilities:home loan (1st)";
    // Embedded quotes must come out backslash-escaped in the category metadata.
    a.PaymentCategory = "Housing \"A\"";
    const std::string text = Journal(table, a, TJournalFormat::Beancount);
    const std::string head = "option \"title\" \"SMALL LOAN\"\n"
                             "option \"operating_currency\" \"USD\"\n\n"
                             "2021-01-01 open Assets:Checking USD\n"
                             "2021-01-01 open Assets:Escrow USD\n"
                             "2021-01-01 open Expenses:Insurance USD\n"
                             "2021-01-01 open Expenses:Mortgage-interest USD\n"
                             "2021-01-01 open Expenses:PMI USD\n"
                             "2021-01-01 open Liabilities:Home-loan-1st USD\n\n"
                             "2021-02-01 * \"First Bank\" \"Mortgage payment #1 of 4\"\n"
                             "  number: 1\n"
                             "  category: \"Housing \\\"A\\\"\"\n"
                             "    Liabilities:Home-loan-1st                 330.02 USD\n"
                             "    Expenses:Mortgage-interest                 10.00 USD\n"
                             "      payee: \"First Bank\"\n";
    EXPECT_EQ(text.substr(0, head.size()), head) << text;
    // In this format the extra payment is marked with metadata rather than a comment.
    EXPECT_NE(text.find("  extra-payment: TRUE\n"), std::string::npos) << text;
}

// QIF uses CRLF lines and MM/DD/YYYY dates. The paying account is declared as a Bank account with
// the negative total, and each split is negated, with accounts in brackets and categories bare.
TEST(AccountingJournal, QifSplitsLeaveThePayingAccount)
{
    TQelTable table = SmallLoanWithExtra();
    const std::string text = Journal(table, Mortgage(), TJournalFormat::Qif);
    const std::string head = "!Account\r\nNChecking\r\nTBank\r\n^\r\n!Type:Bank\r\n"
                             "D02/01/2021\r\nT-515.02\r\nN1\r\nPFirst Bank\r\n"
                             "MMortgage payment #1 of 4\r\n"
                             "S[Home loan]\r\nEPrincipal\r\n$-330.02\r\n"
                             "SMortgage interest\r\nEInterest - First Bank\r\n$-10.00\r\n"
                             "SPMI\r\nEPMI / MIP\r\n$-25.00\r\n"
                             "S[Escrow]\r\nEProperty tax\r\n$-100.00\r\n"
                             "SInsurance\r\nEProperty insurance - Acme\r\n$-50.00\r\n^\r\n"
                             "D02/15/2021\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head) << text;
}

} // namespace
