/*
 * Checks the accounting CSV export from start to end: each test builds the small three-payment
 * loan, fills TAccountingOptions and TExportInput, and compares the whole text WriteCsv writes,
 * header included. Each payment becomes several lines that share its transaction id, date, number,
 * description and paying account, with one amount per line. AllRows or SelectedRanges decide which
 * rows are written.
 */
#include "models/TableWriter.h"

#include "TestSupport.h"

#include <sstream>

namespace {

// Rendering into a string stream lets a test compare the whole output, line ends included, in one
// expectation.
std::string RenderCsv(const TExportInput& input)
{
    std::ostringstream stream;
    TOutputBuffer out(stream);
    WriteCsv(out, input);
    return stream.str();
}

const std::string kHeader = "Transaction ID,Date,Number,Description,Paying account,Payment "
                            "category,Account,Category,Payee,Amount\r\n";

// Every line of a payment carries its transaction id, so that an importer makes one split
// transaction of them; dates are ISO whatever the user's date format.
TEST(AccountingCsv, ALoanPaymentIsItsPrincipalAndItsInterest)
{
    FormatSettingsGuard guard(TFormatSettings{});
    TQelTable table;
    table.BuildFromSetup(SmallLoanSetup());
    TAccountingOptions options;
    options.PayingAccount = "Checking";
    options.PrincipalAccount = "Car loan";
    options.InterestCategory = "Interest";
    options.InterestPayee = "Bank";
    // Mortgage entries left from an earlier run do not apply to a loan.
    options.PMIAmount = MoneyFromUnits(25);
    options.PMILastPmtNo = 3;
    options.Tax.Amount = MoneyFromUnits(100);
    options.Tax.Name = "Escrow";
    TExportInput in;
    in.Table = &table;
    in.Accounting = options;
    const std::string prefix2 = "2,2021-03-01,2,Loan payment #2 of 3,Checking,,";
    // The principals 330.02, 333.32 and 336.66 add up to 1000.00, and each interest is about one
    // percent of what is still owed: 669.98 after payment 1 gives 6.70, written 6.7 because
    // trailing zeros are dropped.
    EXPECT_EQ(RenderCsv(in),
              kHeader +
                  "1,2021-02-01,1,Loan payment #1 of 3,Checking,,Car loan,,,330.02\r\n"
                  "1,2021-02-01,1,Loan payment #1 of 3,Checking,,,Interest,Bank,10\r\n" +
                  prefix2 + "Car loan,,,333.32\r\n" + prefix2 + ",Interest,Bank,6.7\r\n" +
                  "3,2021-04-01,3,Loan payment #3 of 3,Checking,,Car loan,,,336.66\r\n"
                  "3,2021-04-01,3,Loan payment #3 of 3,Checking,,,Interest,Bank,3.37\r\n");
}

TEST(AccountingCsv, AMortgagePaymentAddsItsChargesAndQuotesTextsThatWouldSplit)
{
    FormatSettingsGuard guard;
    TQelTable table;
    table.BuildFromSetup(SmallLoanSetup());
    TAccountingOptions options;
    options.Mortgage = true;
    options.PayingAccount = "Checking";
    options.PrincipalAccount = "Mortgage";
    options.InterestCategory = "Interest";
    options.PaymentCategory = "Housing";
    // [pmtNo] and [pmtCnt] become the payment's number and the count, so payment 1 reads 1/3,
    // "house" #1. Its comma and quotes make the field quoted, with each inner quote doubled, as p1
    // shows.
    options.Description = "[pmtNo]/[pmtCnt], \"house\" #[pmtNo]";
    options.PMIAmount = MoneyFromUnits(25.5L);
    // With PMILastPmtNo at 1, only payment 1 gets a PMI line; payment 3 has none.
    options.PMILastPmtNo = 1;
    options.PMICategory = "PMI";
    options.PMIPayee = "Insurer";
    options.Tax.Amount = MoneyFromUnits(100);
    options.Tax.Name = "Escrow";
    // The tax goes to the Escrow account, so its line leaves Category and Payee empty and this
    // payee is not written.
    options.Tax.Payee = "ignored with an account";
    options.Insurance.Amount = MoneyFromUnits(50);
    // Insurance that does not go to an account puts its name in the Category column next to its
    // payee, which is quoted for its comma.
    options.Insurance.ToAccount = false;
    options.Insurance.Name = "Insurance";
    options.Insurance.Payee = "Acme, Inc.";
    TExportInput in;
    in.Table = &table;
    in.Accounting = options;
    in.AllRows = false;
    // Row 0 is the loan start, not a payment: selecting it writes nothing for it.
    in.SelectedRanges = {{0, 1}, {3, 3}};
    // Row 2 lies in neither range, so only payments 1 and 3 are written; {3, 3} shows that a range
    // includes both its ends.
    const std::string p1 = "1,2021-02-01,1,\"1/3, \"\"house\"\" #1\",Checking,Housing,";
    const std::string p3 = "3,2021-04-01,3,\"3/3, \"\"house\"\" #3\",Checking,Housing,";
    EXPECT_EQ(RenderCsv(in), kHeader + p1 + "Mortgage,,,330.02\r\n" + p1 + ",Interest,,10\r\n" +
                                 p1 + ",PMI,Insurer,25.5\r\n" + p1 + "Escrow,,,100\r\n" + p1 +
                                 ",Insurance,\"Acme, Inc.\",50\r\n" + p3 + "Mortgage,,,336.66\r\n" +
                                 p3 + ",Interest,,3.37\r\n" + p3 + "Escrow,,,100\r\n" + p3 +
                                 ",Insurance,\"Acme, Inc.\",50\r\n");
}

TEST(AccountingCsv, NoRowsAndOtherSections)
{
    FormatSettingsGuard guard;
    TQelTable table;
    table.BuildFromSetup(SmallLoanSetup());
    TExportInput in;
    in.Table = &table;
    in.Accounting = TAccountingOptions{};
    in.AllRows = false;
    // With AllRows off and no selected ranges, only the header is written.
    EXPECT_EQ(RenderCsv(in), kHeader);
    // The other sections keep their own layout.
    in.Sections.Lender = true;
    in.Notes[0] = "Bank";
    EXPECT_EQ(RenderCsv(in), kHeader + "Lender:\r\n\"Bank\"\r\n");
}

TEST(AccountingCsv, LocalForASpreadsheetWithADecimalComma)
{
    TFormatSettings german;
    german.DecimalSeparator = ",";
    german.ShortDateFormat = "dd.MM.yyyy";
    FormatSettingsGuard guard(german);
    TQelTable table;
    table.BuildFromSetup(SmallLoanSetup());
    TAccountingOptions options;
    options.PayingAccount = "Giro; privat";
    options.PrincipalAccount = "Kredit";
    options.InterestCategory = "Zinsen";
    TExportInput in;
    in.Table = &table;
    in.Accounting = options;
    in.Format = TExportFormat::Local;
    in.AllRows = false;
    in.SelectedRanges = {{2, 2}};
    // In the Local format a decimal comma makes the semicolon the field separator. Dates follow
    // the short date format, and the paying account is quoted because it holds the separator.
    EXPECT_EQ(RenderCsv(in),
              "Transaction ID;Date;Number;Description;Paying account;Payment category;Account;"
              "Category;Payee;Amount\r\n"
              "2;01.03.2021;2;Loan payment #2 of 3;\"Giro; privat\";;Kredit;;;333,32\r\n"
              "2;01.03.2021;2;Loan payment #2 of 3;\"Giro; privat\";;;Zinsen;;6,7\r\n");
}

} // namespace
