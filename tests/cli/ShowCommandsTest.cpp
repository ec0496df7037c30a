/*
 * Runs the command-line program's show, print, balance and accumulate commands in process through
 * RunCliForTest and checks their exit code, standard output and standard error. A fixture writes
 * table files into a temporary folder, and most tests use one small three-instalment loan whose
 * figures can be checked by hand. Two tests instead compare the program's answers with the
 * engine's own results on the whole table, using BalanceAsOf, TCumulList and WriteTableJson, for
 * golden files, for long generated tables and for tables answered from a check record. In these
 * cases a refused argument exits with 2 and a failure after the arguments are accepted exits with
 * 1. Each error is one line prefixed "tallyrate-cli: ", with nothing on standard output.
 */
#include "CliTestSupport.h"

#include "TestSupport.h"
#include "cli/CliTable.h"
#include "engine/CumulativeClass.h"
#include "persistence/CheckRecord.h"
#include "persistence/TableFile.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

using nlohmann::json;

/// A folder of table files for one test, removed afterwards.
class ShowCommandsTest : public ::testing::Test
{
protected:
    /// Writes the small loan (1,000.00 at 12 %, three monthly instalments of 340.02 from
    /// 1 January 2021, constant factor) with a note on row 2 and a Lender text.
    std::string WriteSmallTable(const std::string& name, const std::string& password = "")
    {
        TQelDocument doc;
        doc.Table.BuildFromSetup(SmallLoanSetup());
        // The quotes inside the note test escaping: the JSON output must give back exactly paid
        // "late".
        doc.Table.SetNote(2, "paid \"late\"");
        // An empty password leaves the table unprotected. Any other value makes every command need
        // a matching --password.
        doc.Table.SetPassword(password);
        // Texts[0] is what show prints as "lender". The CRLF inside it is kept as is in JSON,
        // while CSV splits it into one quoted line per part.
        doc.Texts[0] = "Bank\r\nof Tallyrate";
        const std::string path = FDir / name;
        WriteTableFile(doc, path);
        return path;
    }

    // Each table file and INI file a test writes goes in here, so tests never see each other's
    // files.
    TTempFolder FDir;
};

// The accounting formats take the accounting options wizard's fields from an INI file and check
// them as the wizard does.
TEST_F(ShowCommandsTest, AccountingFormatsFromTheWizardsFields)
{
    const std::string path = WriteSmallTable("small.qel");
    const std::string ini = FDir / "accounting.ini";
    // The instalment splits into 330.02 principal and 10.00 interest. TaxAmount adds 12.50, so the
    // ledger shows 352.52 leaving Checking. Currency eur is printed as EUR.
    WriteWholeFile(ini, "[Accounting]\r\nKind=Mortgage\r\nPayingAccount=Checking\r\n"
                        "PrincipalAccount=Car loan\r\nInterestCategory=Interest\r\n"
                        "InterestPayee=Bank\r\nTaxAmount=12.5\r\nTaxKind=category\r\n"
                        "TaxName=Tax\r\nTaxPayee=County\r\nCurrency=eur\r\n");
    // Only the start of each format's output is given, and the loop compares just that prefix.
    const struct
    {
        const char* Format;
        std::string Start;
    } formats[] = {
        {"ledger", "; SMALL LOAN\n\n2021-02-01 (1) Mortgage payment #1 of 3\n"
                   "    Liabilities:Car loan                      330.02 EUR\n"
                   "    Expenses:Interest                          10.00 EUR  ; Payee: Bank\n"
                   "    Expenses:Tax                               12.50 EUR  ; Payee: County\n"
                   "    Assets:Checking                          -352.52 EUR\n\n"},
        {"qif", "!Account\r\nNChecking\r\nTBank\r\n^\r\n!Type:Bank\r\nD02/01/2021\r\n"
                "T-352.52\r\n"},
        {"beancount", "option \"title\" \"SMALL LOAN\"\noption \"operating_currency\" \"EUR\"\n"},
        {"accounting-csv",
         "Transaction ID,Date,Number,Description,Paying account,Payment "
         "category,Account,Category,Payee,Amount\r\n"
         "1,2021-02-01,1,Mortgage payment #1 of 3,Checking,,Car loan,,,330.02\r\n"},
    };
    for (const auto& f : formats) {
        const TCliRun run = RunCliForTest(
            {"show", path, "--format", f.Format, "--accounting", ini, "--output", "-"});
        EXPECT_EQ(run.Code, 0) << f.Format << ": " << run.Err;
        // Compares only the first f.Start.size() characters, so whatever follows the first payment
        // may change freely.
        EXPECT_EQ(run.Out.substr(0, f.Start.size()), f.Start) << f.Format;
    }
    // The whole file or nothing, as for every --output.
    const std::string out = FDir / "loan.journal";
    // With --rows 2 the journal starts at row 2's payment on 2021-03-01, and it goes to a real
    // file instead of "-".
    ASSERT_EQ(RunCliForTest({"show", path, "--format", "ledger", "--accounting", ini, "--rows", "2",
                             "--output", out})
                  .Code,
              0);
    // 45 is exactly the length of the expected text.
    EXPECT_EQ(ReadWholeFile(out).substr(0, 45), "; SMALL LOAN\n\n2021-03-01 (2) Mortgage payment");

    const std::string loan = FDir / "loan.ini";
    // Lower-case "loan" is accepted as a Kind, but the missing PrincipalAccount fails with 1 and
    // names the INI file.
    WriteWholeFile(loan, "[Accounting]\nKind=loan\nPayingAccount=Checking\n");
    const std::string kind = FDir / "kind.ini";
    // A Kind outside loan|mortgage is refused as an argument value, with 2 rather than 1.
    WriteWholeFile(kind, "[Accounting]\nKind=lease\n");
    const struct
    {
        std::vector<std::string> Args;
        int Code;
        std::string Err;
    } refusals[] = {
        {{"show", path, "--format", "qif"},
         2,
         "tallyrate-cli: --format qif needs --accounting FILE.ini\n"},
        {{"show", path, "--format", "csv", "--accounting", ini},
         2,
         "tallyrate-cli: --accounting goes with --format qif|ledger|beancount|accounting-csv\n"},
        {{"show", path, "--format", "beancount", "--accounting", ini, "--sections", "summary"},
         2,
         "tallyrate-cli: --sections does not go with --format beancount: it writes the "
         "schedule's payments alone\n"},
        {{"show", path, "--format", "qif", "--accounting", loan},
         1,
         "tallyrate-cli: " + loan + ": Missing principal account name!\n"},
        {{"show", path, "--format", "qif", "--accounting", kind},
         2,
         "tallyrate-cli: invalid value for " + kind + ": Kind: \"lease\" (loan|mortgage)\n"},
    };
    for (const auto& r : refusals) {
        const TCliRun run = RunCliForTest(r.Args);
        // Refusals are told apart in a failure message by their last argument.
        EXPECT_EQ(run.Code, r.Code) << r.Args.back();
        EXPECT_EQ(run.Err, r.Err);
        EXPECT_TRUE(run.Out.empty());
    }
}

// The cli layer has no renderer of its own: without the desktop program's, print refuses.
TEST_F(ShowCommandsTest, PrintNeedsAPdfFileAndTheReportRenderer)
{
    const std::string path = WriteSmallTable("small.qel");
    const std::string pdf = FDir / "small.pdf";
    // Each case fixes one argument error at a time, so it is the last, fully valid command that
    // reaches the missing-renderer failure with 1.
    const struct
    {
        std::vector<std::string> Args;
        int Code;
        std::string Err;
    } cases[] = {
        {{"print", path},
         2,
         "tallyrate-cli: print needs --pdf OUT.pdf (there is no printer on the command line)\n"},
        {{"print", path, "--pdf", pdf, "--paper", "a3"},
         2,
         "tallyrate-cli: invalid value for --paper: \"a3\" (letter|a4|legal)\n"},
        {{"print", path, "--pdf", pdf, "--rows", "0,2"},
         2,
         "tallyrate-cli: --rows takes one range FIRST-LAST for print\n"},
        {{"print", path, "--pdf", pdf},
         1,
         "tallyrate-cli: print needs the report renderer of the desktop program: this "
         "tallyrate-cli was built without it\n"},
    };
    for (const auto& c : cases) {
        const TCliRun run = RunCliForTest(c.Args);
        EXPECT_EQ(run.Code, c.Code) << c.Args.size();
        EXPECT_EQ(run.Err, c.Err);
    }
    // No case, not even the one that passed every argument check, may leave a PDF file behind.
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(ShowCommandsTest, ShowPrintsTheTableAsJson)
{
    const std::string path = WriteSmallTable("small.qel");
    const TCliRun run = RunCliForTest({"show", path});
    ASSERT_EQ(run.Code, 0) << run.Err;
    const json table = json::parse(run.Out);
    EXPECT_EQ(table["title"], "SMALL LOAN");
    EXPECT_EQ(table["kind"], "Custom Loan");
    EXPECT_EQ(table["compounding"], "Monthly");
    EXPECT_EQ(table["days_in_year"], 365);
    EXPECT_EQ(table["constant_interest"], true);
    EXPECT_EQ(table["interest_rounding"], true);
    EXPECT_EQ(table["month_end_day"], 28);
    EXPECT_EQ(table["semi_month_day1"], 1);
    EXPECT_EQ(table["semi_month_day2"], 16);
    EXPECT_EQ(table["frequency"], "Monthly");
    EXPECT_EQ(table["has_password"], false);
    // The table has lender text, but without --sections the lender section is not printed.
    EXPECT_FALSE(table.contains("lender"));
    // Row 0 holds the opening balance and rows 1 to 3 hold the three instalments.
    ASSERT_EQ(table["rows"].size(), 4u);
    const json row0 = table["rows"][0];
    // Money is printed as strings with four decimals. Row 0 carries no payment, only the 1000
    // balance.
    EXPECT_EQ(row0, json::parse(R"({"n":0,"date":"2021-01-01","days":0,"interest":"0.0000",
        "principal":"0.0000","amount":"0.0000","int_to_date":"0.0000","princ_to_date":"0.0000",
        "balance":"1000.0000","nominal_rate":"12","int_factor":"0","note":""})"));
    const json row2 = table["rows"][2];
    EXPECT_EQ(row2["date"], "2021-03-01");
    EXPECT_EQ(row2["days"], 28);
    // With the constant factor, interest is 1 % of the prior balance whatever the day count:
    // 669.98 × 0.01 = 6.6998 rounds to 6.70 over these 28 days. 669.98 − 333.32 leaves 336.66.
    EXPECT_EQ(row2["interest"], "6.7000");
    EXPECT_EQ(row2["principal"], "333.3200");
    EXPECT_EQ(row2["balance"], "336.6600");
    EXPECT_EQ(row2["note"], "paid \"late\"");
    // The last instalment clears the balance: 336.66 + 3.37 interest = 340.03, one cent above the
    // others.
    EXPECT_EQ(table["rows"][3]["amount"], "340.0300");
    EXPECT_EQ(table["rates"], json::parse(R"([{"date":"2021-01-01","nominal_rate":"12"}])"));
}

TEST_F(ShowCommandsTest, ShowSelectsRowsSectionsAndFormats)
{
    const std::string path = WriteSmallTable("small.qel");
    // Rows asked for out of order come back in row order, as the two checks below show.
    const TCliRun some =
        RunCliForTest({"show", path, "--rows", "3,1", "--sections", "schedule,lender,disclaimer"});
    ASSERT_EQ(some.Code, 0) << some.Err;
    const json table = json::parse(some.Out);
    ASSERT_EQ(table["rows"].size(), 2u);
    EXPECT_EQ(table["rows"][0]["n"], 1);
    EXPECT_EQ(table["rows"][1]["n"], 3);
    EXPECT_EQ(table["lender"], "Bank\r\nof Tallyrate");
    // A requested but empty section is printed as "". An unrequested one, such as borrower, is
    // left out.
    EXPECT_EQ(table["disclaimer"], "");
    EXPECT_FALSE(table.contains("borrower"));

    // The guard is kept for the rest of the test, across the CSV and XML runs.
    FormatSettingsGuard guard;
    const TCliRun csv =
        RunCliForTest({"show", path, "--format", "csv", "--sections", "schedule,lender"});
    ASSERT_EQ(csv.Code, 0) << csv.Err;
    EXPECT_EQ(csv.Out.substr(0, 4), "NBR,");
    // CSV prints money with two decimals and drops trailing zeros, so 1000 and 0 have no decimals.
    // Interest to date is 10.00 + 6.70 + 3.37 = 20.07.
    EXPECT_NE(csv.Out.find("\r\n3,2021-04-01,31,3.37,336.66,340.03,20.07,1000,1020.07,0,"),
              std::string::npos);
    EXPECT_NE(csv.Out.find("Lender:\r\n\"Bank\"\r\n\"of Tallyrate\"\r\n"), std::string::npos);

    // The --option=value spelling is accepted as well as the two-argument form.
    const TCliRun xml = RunCliForTest({"show", path, "--format=xml", "--rows", "0"});
    ASSERT_EQ(xml.Code, 0) << xml.Err;
    // rfind with position 0 succeeds only when the output starts with the XML header.
    EXPECT_EQ(xml.Out.rfind("<?xml version=\"1.0\"?>\r\n<QEL2_File>\r\n<Summary>", 0), 0u);
    EXPECT_NE(xml.Out.find("<NBR>0</NBR>\r\n<Date>2021-01-01</Date>"), std::string::npos);
    EXPECT_EQ(xml.Out.find("<NBR>1</NBR>"), std::string::npos);
}

TEST_F(ShowCommandsTest, BalanceAndAccumulations)
{
    const std::string path = WriteSmallTable("small.qel");
    const TCliRun onDate = RunCliForTest({"balance", path, "--date", "2021-03-01"});
    ASSERT_EQ(onDate.Code, 0) << onDate.Err;
    // The payment due on the date itself counts: principal is 330.02 + 333.32 = 663.34, interest
    // is 10.00 + 6.70 = 16.70, and the total is 680.04.
    EXPECT_EQ(json::parse(onDate.Out), json::parse(R"({"date":"2021-03-01",
        "principal":"663.3400","interest":"16.7000","total":"680.0400","balance":"336.6600"})"));

    // With no options, accumulate gives a calendar-year line and a final line that spans the first
    // row to the last.
    const TCliRun years = RunCliForTest({"accumulate", path});
    ASSERT_EQ(years.Code, 0) << years.Err;
    EXPECT_EQ(json::parse(years.Out), json::parse(R"({"rows":[
        {"period":"Year","start":"2021-01-01","end":"2021-12-31","interest":"20.0700",
         "principal":"1000.0000","total":"1020.0700"},
        {"period":"Final","start":"2021-01-01","end":"2021-04-01","interest":"20.0700",
         "principal":"1000.0000","total":"1020.0700"}]})"));

    // With the fiscal year starting in March, quarters run Dec–Feb, Mar–May and so on. Starting
    // from row 1 puts only its 10.00 interest in the first quarter, and rows 2 and 3 fall in the
    // second.
    const TCliRun quarters = RunCliForTest(
        {"accumulate", path, "--periods", "quarter", "--fiscal-start", "3", "--from", "1"});
    ASSERT_EQ(quarters.Code, 0) << quarters.Err;
    const json rows = json::parse(quarters.Out)["rows"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["start"], "2020-12-01");
    EXPECT_EQ(rows[0]["end"], "2021-02-28");
    EXPECT_EQ(rows[0]["interest"], "10.0000");
    EXPECT_EQ(rows[1]["end"], "2021-05-31");
}

TEST_F(ShowCommandsTest, PasswordsAndRefusals)
{
    const std::string locked = WriteSmallTable("locked.qel", "s3cret");
    const std::string path = WriteSmallTable("small.qel");
    std::ofstream(FDir / "junk.qel", std::ios::binary) << "not a table at all";
    struct Case
    {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    // The small table has rows 0 to 3. Rows out of range fail with 1 after the file is read, while
    // malformed lists fail with 2. "2-9" reports the first missing row, 4.
    const Case cases[] = {
        {{"show", locked}, 1, "tallyrate-cli: Incorrect password!\n"},
        {{"show", locked, "--password", "wrong"}, 1, "tallyrate-cli: Incorrect password!\n"},
        {{"show", path, "--rows", "2-9"}, 1, "tallyrate-cli: Row 4 does not exist\n"},
        {{"accumulate", path, "--to", "4"}, 1, "tallyrate-cli: Row 4 does not exist\n"},
        {{"show", path, "--rows", "3,"}, 2, "tallyrate-cli: invalid row list for --rows: \"3,\"\n"},
        {{"show", path, "--rows", "3,,4"},
         2,
         "tallyrate-cli: invalid row list for --rows: \"3,,4\"\n"},
        {{"show", path, "--rows", "5-3"}, 2, "tallyrate-cli: backwards range \"5-3\" in --rows\n"},
        {{"show", path, "--sections", "notes"},
         2,
         "tallyrate-cli: invalid value for --sections: \"notes\" "
         "(summary|schedule|lender|borrower|personal|printable|disclaimer)\n"},
        {{"show", path, "--format", "pdf"},
         2,
         "tallyrate-cli: invalid value for --format: \"pdf\" "
         "(json|csv|xml|qif|ledger|beancount|accounting-csv)\n"},
        {{"show"}, 2, "tallyrate-cli: show needs a table file\n"},
        {{"balance", path}, 2, "tallyrate-cli: balance needs --date\n"},
        {{"balance", path, "--date", "2021-02-30"},
         2,
         "tallyrate-cli: invalid date for --date: \"2021-02-30\" (use YYYY-MM-DD)\n"},
        {{"accumulate", path, "--fiscal-start", "13"},
         2,
         "tallyrate-cli: invalid value for --fiscal-start: \"13\" (a whole number from 1 to "
         "12)\n"},
        {{"show", path, "--verbose"}, 2, "tallyrate-cli: unknown option \"--verbose\" for show\n"},
    };
    for (const auto& c : cases) {
        const TCliRun run = RunCliForTest(c.args);
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(run.Code, c.code) << joined;
        EXPECT_EQ(run.Err, c.err) << joined;
        // Every refusal, whether it exits with 1 or 2, must leave standard output empty.
        EXPECT_TRUE(run.Out.empty()) << joined;
    }

    // The right password opens the table, and the output still reports that it is protected.
    const TCliRun open = RunCliForTest({"show", locked, "--password", "s3cret", "--rows", "0"});
    ASSERT_EQ(open.Code, 0) << open.Err;
    EXPECT_EQ(json::parse(open.Out)["has_password"], true);

    // Files that cannot be read fail with the reader's message and a full stop.
    const TCliRun junk = RunCliForTest({"show", FDir / "junk.qel"});
    EXPECT_EQ(junk.Code, 1);
    EXPECT_NE(junk.Err.find("is not a Tallyrate table file or is damaged"), std::string::npos)
        << junk.Err;
    EXPECT_EQ(junk.Err.back(), '\n');
    // The reader's message is followed by a full stop and then the newline.
    EXPECT_EQ(junk.Err[junk.Err.size() - 2], '.');
    const TCliRun missing = RunCliForTest({"show", FDir / "missing.qel"});
    EXPECT_EQ(missing.Code, 1);
    // A file that does not exist also fails with 1, and its name appears in the error.
    EXPECT_NE(missing.Err.find("missing.qel"), std::string::npos) << missing.Err;
}

} // namespace

namespace {

// `balance` and `show --rows` decode only the rows they need; their answers must be the whole
// table's on every golden file and on tables with rate changes, notes and mid-period dates.
TEST_F(ShowCommandsTest, AnswersFromAFewRowsEqualTheWholeTables)
{
    // Four golden files come first, and three generated tables are added below.
    std::vector<std::string> paths;
    for (const char* name : {"old479.qel", "old480.qel", "small490.qel", "small491.qel"})
        paths.push_back(std::string(TALLYRATE_TEST_DATA) + "/" + name);
    // For n = 0 the table is weekly, and for 1 and 2 it is monthly. Start dates fall on the 31st
    // of January, March and May, and due dates are found from day 31, which tests month-end
    // handling.
    for (int n = 0; n < 3; ++n) {
        const TInstalFreq freq = n == 0 ? TInstalFreq::Weekly : TInstalFreq::Monthly;
        const TDate start = Ymd(2020, 1 + 2 * n, 31);
        TQelDocument doc;
        doc.Table.BuildFromSetup(LoanSetup(250'000, 4 + n, 1500, n == 0 ? 40 : 30, freq, start,
                                           NextDueDate(freq, 31, start),
                                           NextDueDate(freq, 31, NextDueDate(freq, 31, start))));
        // Rate changes go at rows 300, 900 and 1500 wherever the table is that long. Each new rate
        // is 3.5 + n + row/1000, so n = 1 at row 900 gets 5.4.
        for (const std::size_t row : {300u, 900u, 1500u})
            if (row < doc.Table.Count())
                doc.Table.Recalculate(doc.Table.ApplyRateChange(doc.Table.Rows()[row].Date,
                                                                3.5L + n + row / 1000.0L));
        doc.Table.SetNote(5, "five");
        paths.push_back(FDir / ("t" + std::to_string(n) + ".qel"));
        WriteTableFile(doc, paths.back());
    }
    // The fixed seed makes every random date and row range repeat from run to run.
    std::mt19937_64 rng(17);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // The reference answers come from reading the whole file.
        const TQelDocument whole = ReadDocumentForCli(path, nullptr);
        const TQelTable& t = whole.Table;
        // Picked dates run from 3 days before the first row to 3 days after the last, so dates
        // before the start and after the end are covered.
        const double first = t.Rows().front().Date.DayNumber() - 3;
        const double last = t.Rows().back().Date.DayNumber() + 3;
        std::uniform_real_distribution<double> pickDay(first, last);
        for (int k = 0; k < 60; ++k) {
            // The first three dates are the first row's date minus one, the date itself, and plus
            // one. The rest are random days, and floor turns each into a whole day number.
            const TDate date(std::floor(k < 3 ? first + k + 2 : pickDay(rng)));
            const TBalanceAsOf b = t.BalanceAsOf(date);
            // The command's output must match byte for byte, with its field order and trailing
            // newline.
            const std::string expected =
                "{\"date\":\"" + IsoDateText(date) + "\",\"principal\":" + JsonMoney(b.Principal) +
                ",\"interest\":" + JsonMoney(b.Interest) + ",\"total\":" + JsonMoney(b.Total) +
                ",\"balance\":" + JsonMoney(b.Balance) + "}\n";
            const TCliRun run = RunCliForTest({"balance", path, "--date", IsoDateText(date)});
            ASSERT_EQ(run.Code, 0) << run.Err;
            ASSERT_EQ(run.Out, expected);
        }
        std::uniform_int_distribution<std::size_t> pickRow(0, t.Count() - 1);
        for (int k = 0; k < 6; ++k) {
            // Summed in the pass that checks the file: the whole table's lines, in JSON.
            std::size_t a = k == 0 ? 0 : pickRow(rng), b = k == 0 ? t.Count() - 1 : pickRow(rng);
            if (b < a)
                std::swap(a, b);
            TCumulSettings settings;
            // StartMonth counts from 0 and --fiscal-start from 1, hence the + 1 below. k*5%12
            // gives 0, 5, 10, 3, 8, 1.
            settings.StartMonth = static_cast<std::uint8_t>(k * 5 % 12);
            // Each break flag is mirrored in --periods below: month when k is even, quarter when
            // k%3 == 0, year always, and final except when k == 4.
            settings.Breaks = {k % 2 == 0, k % 3 == 0, false, true, k != 4};
            const TCumulList list(t, a, b, settings);
            const TCliRun run = RunCliForTest(
                {"accumulate", path, "--from", std::to_string(a), "--to", std::to_string(b),
                 "--fiscal-start", std::to_string(settings.StartMonth + 1), "--periods",
                 std::string(k % 2 == 0 ? "month," : "") + (k % 3 == 0 ? "quarter," : "") + "year" +
                     (k != 4 ? ",final" : "")});
            ASSERT_EQ(run.Code, 0) << run.Err;
            const json lines = json::parse(run.Out)["rows"];
            ASSERT_EQ(lines.size(), list.Count()) << a << "-" << b;
            for (std::size_t i = 0; i < list.Count(); ++i) {
                EXPECT_EQ(lines[i]["period"], ControlBreakName(list.Items(i).Kind));
                EXPECT_EQ(lines[i]["start"], IsoDateText(list.Items(i).StartDate));
                EXPECT_EQ(lines[i]["end"], IsoDateText(list.Items(i).EndDate));
                EXPECT_EQ(lines[i]["interest"], json::parse(JsonMoney(list.Items(i).Interest)));
                EXPECT_EQ(lines[i]["principal"], json::parse(JsonMoney(list.Items(i).Principal)));
            }
        }
        for (int k = 0; k < 5; ++k) {
            std::size_t a = pickRow(rng), b = pickRow(rng);
            if (b < a)
                std::swap(a, b);
            // A range followed by row 0 tests unordered lists, and also a repeated row whenever a
            // is 0.
            const std::string list = std::to_string(a) + "-" + std::to_string(b) + ",0";
            const auto ranges = ParseRowList("--rows", list);
            std::ostringstream expected;
            // The expected text comes from the same writer, fed the whole document and the same
            // parsed ranges.
            WriteTableJson(expected, whole, false, ranges, {0, 4});
            const TCliRun run =
                RunCliForTest({"show", path, "--rows", list, "--sections", "lender,disclaimer"});
            ASSERT_EQ(run.Code, 0) << run.Err;
            ASSERT_EQ(run.Out, expected.str()) << list;
        }
    }
}

// `balance` and `show --rows` answer from the check record of a file checked before as from a
// whole read, a protected table's notes included; TALLYRATE_NO_CACHE=1 leaves records unread.
TEST_F(ShowCommandsTest, AnswersFromACheckRecordEqualTheWholeTables)
{
    // Check records go in a cache folder inside the test folder. TALLYRATE_NO_CACHE starts unset
    // so that records are used.
    const TScopedEnv cache("XDG_CACHE_HOME", FDir / "cache");
    const TScopedEnv off("TALLYRATE_NO_CACHE", std::nullopt);
    const TDate start = Ymd(2020, 1, 6);
    TQelDocument doc;
    // A weekly table over this term has more than 2000 rows, which is checked below.
    doc.Table.BuildFromSetup(LoanSetup(250'000, 4, 300, 40, TInstalFreq::Weekly, start,
                                       NextDueDate(TInstalFreq::Weekly, 1, start),
                                       Ymd(2020, 1, 20)));
    // Notes go on every 211th row from row 3, with i % 50 stars so their lengths differ. Row 214,
    // for example, gets 14.
    for (std::size_t i = 3; i < doc.Table.Count(); i += 211)
        doc.Table.SetNote(i, "note " + std::string(i % 50, '*'));
    (void)doc.Table.SetPassword("pw");
    // The prompt accepts any password, so the reference read never fails on protection.
    const TPasswordPrompt AcceptAnyPassword = [](const std::string&, const std::string&) {
        return true;
    };
    const std::string path = FDir / "recorded.qel";
    WriteTableFile(doc, path);
    // value() gives the reference document. The test stops there if the read failed.
    const TQelDocument whole = ReadTableFile(path, AcceptAnyPassword).value();
    ASSERT_GT(whole.Table.Count(), 2000u);

    // The file was just written: the program itself would wait two seconds before it trusts
    // its times. A check "an hour later" makes the record the program then reads.
    TCheckRecordOptions records = TCheckRecordOptions::FromEnvironment();
    // The clock is moved an hour ahead, so the file's times count as settled and Open writes a
    // record.
    records.Now = [] { return std::chrono::system_clock::now() + std::chrono::hours(1); };
    ASSERT_TRUE(TTableFileView::Open(path, AcceptAnyPassword, {}, records));
    const std::string recordPath = CheckRecordPath(records.Folder, path);
    // True when the record was read (or made) since the last call, which dates it back.
    const auto used = [&recordPath] {
        struct stat st;
        // Setting both times to 0 marks the record as not seen. A modification time past
        // 1'000'000'000 seconds means the program has set it again since then.
        const bool read = stat(recordPath.c_str(), &st) == 0 && st.st_mtime > 1'000'000'000;
        const timespec old[2] = {{0, 0}, {0, 0}};
        (void)utimensat(AT_FDCWD, recordPath.c_str(), old, 0);
        return read;
    };
    // Opening the file above made the record, so the first call must find it.
    ASSERT_TRUE(used());

    std::string accumulated[2];
    // Both passes ask the same questions. The first may answer from the record, and the second,
    // with TALLYRATE_NO_CACHE=1, must leave the record alone and still print the same answers.
    for (const bool recorded : {true, false}) {
        SCOPED_TRACE(recorded ? "from the record" : "TALLYRATE_NO_CACHE=1");
        off.Set(recorded ? std::nullopt : std::optional<std::string>("1"));
        // The dates run from the day before the start to far beyond the end of the term.
        for (const TDate date : {start - 1, start + 1, start + 3000, start + 9999, start + 20000}) {
            const TBalanceAsOf b = whole.Table.BalanceAsOf(date);
            const TCliRun run =
                RunCliForTest({"balance", path, "--password", "pw", "--date", IsoDateText(date)});
            ASSERT_EQ(run.Code, 0) << run.Err;
            EXPECT_EQ(run.Out, "{\"date\":\"" + IsoDateText(date) +
                                   "\",\"principal\":" + JsonMoney(b.Principal) + ",\"interest\":" +
                                   JsonMoney(b.Interest) + ",\"total\":" + JsonMoney(b.Total) +
                                   ",\"balance\":" + JsonMoney(b.Balance) + "}\n");
            EXPECT_EQ(used(), recorded);
        }
        // A range alone, and then single rows mixed with a range, none of them in row 0's
        // neighbourhood except the first.
        for (const std::string list : {"0-10", "3,1480-1500,2000"}) {
            std::ostringstream expected;
            WriteTableJson(expected, whole, false, ParseRowList("--rows", list), {0, 4});
            const TCliRun run = RunCliForTest({"show", path, "--password", "pw", "--format", "json",
                                               "--rows", list, "--sections", "lender,disclaimer"});
            ASSERT_EQ(run.Code, 0) << run.Err;
            EXPECT_EQ(run.Out, expected.str()) << list;
            EXPECT_EQ(used(), recorded);
        }
        // accumulate reads the rows in a pass of its own when the record stands for the check.
        const TCliRun sums = RunCliForTest({"accumulate", path, "--password", "pw", "--from", "7",
                                            "--to", std::to_string(whole.Table.Count() - 5),
                                            "--periods", "month,quarter,year,final"});
        ASSERT_EQ(sums.Code, 0) << sums.Err;
        accumulated[recorded ? 0 : 1] = sums.Out;
        EXPECT_EQ(used(), recorded);
        // Without --password the command is refused even when a record exists. The record is still
        // touched only in the recorded pass.
        const TCliRun refused = RunCliForTest({"balance", path, "--date", "2030-01-01"});
        EXPECT_EQ(refused.Err, "tallyrate-cli: Incorrect password!\n");
        EXPECT_EQ(used(), recorded);
    }
    EXPECT_FALSE(accumulated[0].empty());
    // accumulate's output must be the same whether or not the record was used.
    EXPECT_EQ(accumulated[0], accumulated[1]);
}

} // namespace
