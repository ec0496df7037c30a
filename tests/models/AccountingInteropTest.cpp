// The accounting journals read by the programs they are for: hledger and ledger read the ledger
// journal, bean-check the beancount file, and a small QIF reader here the QIF file. scripts/test
// installs hledger, ledger and beancount; a test skips, saying so, when its program is missing.
#include "models/AccountingPostings.h"

#include "InteropSupport.h"
#include "TestSupport.h"

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

// 200,000.00 at 6.375 % over 30 years, 1,247.74 a month from 1 February 2027, interest rounded to
// the cent, with an extra payment of 10,000.00 inserted on 15 June 2028.
TQelTable MortgageWithExtraPayment()
{
    TTableSetup s = LoanSetup(200000, 6.375L, 1247.74L, 30, TInstalFreq::Monthly, Ymd(2027, 1, 1),
                              Ymd(2027, 2, 1), Ymd(2027, 3, 1));
    // Rounded interest keeps every amount in whole cents, which Cents and QifCents compare
    // exactly; the quoted description tests quoting in each journal format.
    s.IntRounding = true;
    s.ShortDesc = "HOUSE ON \"ELM\" STREET";
    TQelTable table;
    table.BuildFromSetup(s);
    // The search starts at 1 to pass over the loan start row and stops at the first instalment
    // dated after 15 June 2028. An instalment on that very day therefore comes before the extra
    // payment.
    std::size_t at = 1;
    while (table.Rows()[at].Date <= Ymd(2028, 6, 15))
        ++at;
    table.InsertInstalment(at, Ymd(2028, 6, 15), MoneyFromUnits(10000), 6.375L);
    table.Recalculate(at);
    return table;
}

TAccountingOptions MortgageOptions()
{
    TAccountingOptions a;
    a.Mortgage = true;
    a.PayingAccount = "Checking";
    a.PrincipalAccount = "Mortgage";
    a.InterestCategory = "Mortgage interest";
    a.InterestPayee = "First Bank";
    a.PaymentCategory = "Housing";
    a.Description = TAccountingOptions::kMortgageDescription;
    // PMI of 83.33 through payment 60 sums to 60 × 83.33 = 4999.80, and the 250 tax over 360
    // instalments to 90000.00. These are the figures the hledger test expects.
    a.PMIAmount = MoneyFromUnits(83.33L);
    a.PMILastPmtNo = 60;
    a.PMICategory = "PMI";
    a.PMIPayee = "Mortgage insurer";
    a.Tax.Amount = MoneyFromUnits(250);
    a.Tax.Name = "Escrow";
    a.Insurance.Amount = MoneyFromUnits(95.5L);
    // With ToAccount false the insurance is booked as an expense with a payee, not as a transfer
    // to an account.
    a.Insurance.ToAccount = false;
    a.Insurance.Name = "Home insurance";
    a.Insurance.Payee = "Acme Insurance";
    return a;
}

class AccountingInterop : public ::testing::Test
{
protected:
    // Exports FTable with MortgageOptions in the given format to a file of that name in the test's
    // temporary folder. It returns the path for the command line.
    std::string Write(TJournalFormat format, const char* name)
    {
        TExportInput in;
        in.Table = &FTable;
        in.Accounting = MortgageOptions();
        const std::string path = FDir / name;
        ExportToFile(path, [&](TOutputBuffer& out) { WriteJournal(out, in, format); });
        return path;
    }
    [[nodiscard]] const TInstalment& Last() const { return FTable.Rows().back(); }
    // An amount of whole cents as hledger and ledger show it: "1234.50".
    [[nodiscard]] static std::string Cents(TMoney amount)
    {
        // Count holds hundredths of a cent, so dividing by 100 gives cents. A Count of 12345000 is
        // 123450 cents, printed 1234.50, and 123405 cents pads its remainder 5 to 05.
        const std::int64_t cents = amount.Count() / 100;
        const std::string fraction = std::to_string(cents % 100);
        return std::to_string(cents / 100) + '.' + (fraction.size() < 2 ? "0" : "") + fraction;
    }

    // Members are built in declaration order, so the format settings guard exists before FTable is
    // built and is destroyed after it.
    FormatSettingsGuard FGuard;
    TTempFolder FDir;
    TQelTable FTable = MortgageWithExtraPayment();
};

// hledger's balances as CSV: account to amount text.
std::map<std::string, std::string> HledgerBalances(const std::string& csv)
{
    std::map<std::string, std::string> balances;
    // Each match is one row of two quoted fields, account then amount. The header row is stored as
    // well, and the lookups by account name pass over it.
    static const std::regex line(R"re("([^"]*)","([^"]*)")re");
    for (auto it = std::sregex_iterator(csv.begin(), csv.end(), line); it != std::sregex_iterator();
         ++it)
        balances[(*it)[1]] = (*it)[2];
    return balances;
}

TEST_F(AccountingInterop, HledgerChecksTheJournalAndItsTotalsAreTheTables)
{
    if (!HasProgram("hledger"))
        GTEST_SKIP() << "hledger is not installed (Debian package hledger)";
    const std::string file = Write(TJournalFormat::Ledger, "mortgage.journal");
    int status = 0;
    const std::string check = RunCommand("hledger -f '" + file + "' check 2>&1", status);
    EXPECT_EQ(status, 0) << check;
    const std::string csv = RunCommand("hledger -f '" + file + "' bal -O csv 2>&1", status);
    ASSERT_EQ(status, 0) << csv;
    const auto balances = HledgerBalances(csv);
    // A balanced journal totals zero. The interest expense and the liability must equal the last
    // row's interest and principal to date, which include the extra payment.
    EXPECT_EQ(balances.at("total"), "0") << csv;
    EXPECT_EQ(balances.at("Expenses:Mortgage interest"), Cents(Last().IntToDate) + " USD") << csv;
    EXPECT_EQ(balances.at("Liabilities:Mortgage"), Cents(Last().PrincToDate) + " USD") << csv;
    // The escrow goes with the 360 scheduled instalments, not with the extra payment.
    EXPECT_EQ(balances.at("Assets:Escrow"), "90000.00 USD") << csv;
    EXPECT_EQ(balances.at("Expenses:PMI"), "4999.80 USD") << csv;
}

TEST_F(AccountingInterop, LedgerBalancesTheJournal)
{
    if (!HasProgram("ledger"))
        GTEST_SKIP() << "ledger is not installed (Debian package ledger)";
    const std::string file = Write(TJournalFormat::Ledger, "mortgage.ledger");
    int status = 0;
    const std::string bal = RunCommand("ledger -f '" + file + "' bal 2>&1", status);
    ASSERT_EQ(status, 0) << bal;
    // ledger prints the amount before the account name, so this finds the interest account's line
    // carrying the table's total.
    EXPECT_TRUE(std::regex_search(
        bal, std::regex(" " + Cents(Last().IntToDate) + R"( USD +Mortgage interest\n)")))
        << bal;
    // The last line is the grand total.
    EXPECT_TRUE(std::regex_search(bal, std::regex(R"(-{10,}\n\s+0\n$)"))) << bal;
}

TEST_F(AccountingInterop, BeanCheckAcceptsTheBeancountFile)
{
    if (!HasProgram("bean-check"))
        GTEST_SKIP() << "bean-check is not installed (Debian package beancount)";
    const std::string file = Write(TJournalFormat::Beancount, "mortgage.beancount");
    int status = 0;
    const std::string out = RunCommand("bean-check '" + file + "' 2>&1", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "");
}

struct TQifTransaction
{
    long long Total = 0; // cents
    // Each split holds its category text from its S line and its amount in cents from the "$" line
    // after it.
    std::vector<std::pair<std::string, long long>> Splits;
};

long long QifCents(const std::string& text)
{
    // Accepts only an optional minus, digits, a point and exactly two decimals: "-1247.74" gives
    // -124774 cents.
    static const std::regex amount(R"((-?)(\d+)\.(\d\d))");
    std::smatch m;
    if (!std::regex_match(text, m, amount))
        ADD_FAILURE() << "not an amount: \"" << text << "\"";
    const long long cents = std::stoll(m[2]) * 100 + std::stoll(m[3]);
    return m[1].length() > 0 ? -cents : cents;
}

// The bank transactions of a QIF file: each line starts with its field's letter, "^" ends a
// transaction, S starts a split whose amount follows on its "$" line.
std::vector<TQifTransaction> ReadQif(const std::string& text)
{
    std::vector<TQifTransaction> transactions;
    std::istringstream lines(text);
    std::string line, type;
    TQifTransaction t;
    while (std::getline(lines, line)) {
        // Dropping a trailing carriage return makes files with Windows line ends read the same
        // way.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line[0] == '!') {
            type = line;
            continue;
        }
        // Only lines after a "!Type:Bank" header count; lines in other sections and lines before
        // the first header are skipped.
        if (type != "!Type:Bank")
            continue;
        const std::string value = line.substr(1);
        switch (line[0]) {
        case 'T':
            t.Total = QifCents(value);
            break;
        case 'S':
            t.Splits.emplace_back(value, 0);
            break;
        case '$':
            // A "$" line sets the amount of the most recent split, so its S line must come first.
            t.Splits.back().second = QifCents(value);
            break;
        case '^':
            // exchange stores the finished transaction and leaves t empty for the next one.
            transactions.push_back(std::exchange(t, {}));
            break;
        default:
            break;
        }
    }
    return transactions;
}

TEST_F(AccountingInterop, EveryQifTransactionsSplitsSumToItsTotal)
{
    const std::string file = Write(TJournalFormat::Qif, "mortgage.qif");
    const auto transactions = ReadQif(ReadWholeFile(file));
    // There is one transaction per row except the loan start row, and the extra payment counts as
    // one.
    ASSERT_EQ(transactions.size(), FTable.Count() - 1);
    long long interest = 0;
    long long principal = 0;
    for (std::size_t i = 0; i < transactions.size(); ++i) {
        long long sum = 0;
        for (const auto& [category, amount] : transactions[i].Splits) {
            sum += amount;
            // Split amounts are negative, money leaving the bank account, so subtracting them
            // gives positive totals. The bracketed category is the transfer to the Mortgage
            // account.
            if (category == "Mortgage interest")
                interest -= amount;
            if (category == "[Mortgage]")
                principal -= amount;
        }
        EXPECT_EQ(sum, transactions[i].Total) << "transaction " << i + 1;
    }
    EXPECT_EQ(interest * 100, Last().IntToDate.Count());
    EXPECT_EQ(principal * 100, Last().PrincToDate.Count());
}

} // namespace
