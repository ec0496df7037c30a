/*
 * Drives the command-line program in-process through RunCliForTest and checks its solve, build,
 * edit, show and compare commands, mostly by parsing their JSON output. Most tests start from the
 * loan that DefaultLoanFile builds from the default setup, run edit ops on it into a second file
 * and read that file back with Show. Each test owns the temporary folder FDir, so the paths built
 * by Path never collide between tests. Refusals are checked by their exact exit code and
 * standard-error message, usually with empty standard output and no file written.
 */
#include "CliTestSupport.h"

#include "TestSupport.h"
#include "persistence/TableFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <iterator>

namespace {

using nlohmann::json;

class BuildEditCommandsTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return FDir / name; }

    /// The default loan from 1 January 2021 written to "loan.qel".
    std::string DefaultLoanFile()
    {
        // Only a start date is given, so every other figure comes from the default setup: the 36
        // instalments of 322.67 checked in SolveGivesTheWorkedFigures.
        const TCliRun run =
            RunCliForTest({"build", "--start", "2021-01-01", "-o", Path("loan.qel")});
        EXPECT_EQ(run.Code, 0) << run.Err;
        // With -o the table goes to the file only, so nothing is printed.
        EXPECT_TRUE(run.Out.empty());
        // The path is returned even when the build failed; EXPECT rather than ASSERT lets the
        // calling test carry on and fail on its own checks.
        return Path("loan.qel");
    }

    json Show(const std::string& path)
    {
        const TCliRun run = RunCliForTest({"show", path});
        EXPECT_EQ(run.Code, 0) << run.Err;
        // json::parse throws when show printed no JSON, for instance after a refusal, so such a
        // test fails with an exception instead of a comparison.
        return json::parse(run.Out);
    }

    TTempFolder FDir;
};

TEST_F(BuildEditCommandsTest, WrittenTableOpensAtAReadableSize)
{
    // The desktop program opens a table window at the size its file stores; a table built here
    // has had no window, so it carries the opening size, not the window's minimum.
    const std::optional<TQelDocument> doc = ReadTableFile(DefaultLoanFile(), nullptr);
    ASSERT_TRUE(doc.has_value());
    const TListLayout& schedule = doc->Layout(TListKind::Schedule);
    EXPECT_EQ(schedule.FormWidth, kOpeningFormWidth);
    EXPECT_EQ(schedule.FormHeight, kOpeningFormHeight);
    // Only the size differs from a window's state; the schedule's columns are still the factory
    // ones.
    EXPECT_EQ(schedule.Columns, FactoryLayout(TListKind::Schedule).Columns);
}

TEST_F(BuildEditCommandsTest, SolveGivesTheWorkedFigures)
{
    // With no options solve uses the default setup and solves for the instalment amount.
    const TCliRun amount = RunCliForTest({"solve"});
    ASSERT_EQ(amount.Code, 0) << amount.Err;
    const json a = json::parse(amount.Out);
    EXPECT_EQ(a["unknown"], "Installment Amount");
    EXPECT_EQ(a["amount"], "322.6700");
    EXPECT_EQ(a["installments"], 36);
    EXPECT_EQ(a["principal"], "10000.0000");
    EXPECT_EQ(a["interest"], "1616.1200");
    // Total is principal plus interest, 10000.00 + 1616.12 = 11616.12, which is also 36 × 322.67.
    EXPECT_EQ(a["total"], "11616.1200");
    // The factor for one monthly period at the default 10 % a year: 0.10 / 12 = 0.008333…
    EXPECT_EQ(a["int_factor"], "0.00833333333333333332611");

    struct Case
    {
        std::vector<std::string> args;
        const char* key;
        const char* expected;
    };
    // Each case solves for a different unknown from the same defaults; the years case is read back
    // under the key "duration".
    const Case cases[] = {
        {{"solve", "--unknown", "pv"}, "pv", "9999.9400"},
        {{"solve", "--unknown", "fv"}, "fv", "0.0800"},
        {{"solve", "--unknown", "rate"}, "rate", "9.99959999999999999982"},
        {{"solve", "--unknown", "years"}, "duration", "3"},
        {{"solve", "--unknown", "installments", "--freq", "weekly", "--amount", "100"},
         "installments",
         nullptr},
    };
    for (const auto& c : cases) {
        const TCliRun run = RunCliForTest(c.args);
        ASSERT_EQ(run.Code, 0) << c.key << ": " << run.Err;
        // A null expected value checks only that the weekly instalment count is solved without
        // error.
        if (c.expected) {
            EXPECT_EQ(json::parse(run.Out)[c.key], c.expected) << c.key;
        }
    }
}

TEST_F(BuildEditCommandsTest, BuildPrintsWhatItWrites)
{
    // Without -o build prints the table as JSON on standard output instead of writing a file.
    const TCliRun printed = RunCliForTest({"build", "--start", "2021-01-01"});
    ASSERT_EQ(printed.Code, 0) << printed.Err;
    const json table = json::parse(printed.Out);
    // 37 rows: row 0 is the loan start, rows 1 to 36 the instalments.
    ASSERT_EQ(table["rows"].size(), 37u);
    EXPECT_EQ(table["rows"][1]["date"], "2021-02-01");
    EXPECT_EQ(table["rows"][1]["interest"], "84.9400");
    EXPECT_EQ(table["rows"][36]["balance"], "0.0000");
    // The last instalment is smaller than the regular 322.67 and brings the balance to exactly
    // zero.
    EXPECT_EQ(table["rows"][36]["amount"], "319.8000");

    // The file written by build reads back as the same table.
    EXPECT_EQ(Show(DefaultLoanFile()), table);
}

TEST_F(BuildEditCommandsTest, BuildFollowsTheDatePageRules)
{
    const TCliRun semi =
        RunCliForTest({"build", "--start", "2021-01-01", "--freq", "semi-monthly", "--first-due",
                       "2021-01-15", "--second-due", "2021-01-31", "--solve"});
    ASSERT_EQ(semi.Code, 0) << semi.Err;
    // A second date on the 31st ticks "Month-end installments" by itself.
    EXPECT_EQ(json::parse(semi.Out)["month_end_day"], 31);
    const json rows = json::parse(semi.Out)["rows"];
    // Dates alternate between the 15th and the month's end: row 1 is 2021-01-15, row 2 2021-01-31,
    // row 3 2021-02-15, row 4 the 28th of February, row 6 2021-03-31.
    EXPECT_EQ(rows[3]["date"], "2021-02-15");
    EXPECT_EQ(rows[4]["date"], "2021-02-28");
    EXPECT_EQ(rows[6]["date"], "2021-03-31");

    struct Case
    {
        std::vector<std::string> args;
        int code;
        const char* err;
    };
    // Each case pairs arguments with the exit code and the exact message; a null message means
    // only that some message was printed.
    const Case cases[] = {
        {{"build", "--start", "2021-01-10", "--month-end"},
         2,
         "tallyrate-cli: Month-end installments is not available for these dates\n"},
        {{"build", "--freq", "semi-monthly", "--start", "2021-01-01", "--first-due", "2021-01-05",
          "--second-due", "2021-01-29"},
         1,
         nullptr},
        {{"build", "--kind", "swiss"},
         2,
         "tallyrate-cli: invalid value for --kind: \"swiss\" (american|canadian|personal|car|"
         "custom)\n"},
        {{"build", "--rate", "ten"}, 2, "tallyrate-cli: invalid number for --rate: \"ten\"\n"},
        {{"build", "--pv", "1", "--pv", "2"}, 2, "tallyrate-cli: --pv given twice\n"},
        {{"solve", "--start", "2021-01-01"},
         2,
         "tallyrate-cli: unknown option \"--start\" for solve\n"},
        {{"build", "--setup", "/nonexistent/x.qts"},
         1,
         "tallyrate-cli: Unable to read /nonexistent/x.qts.\n"},
    };
    for (const auto& c : cases) {
        const TCliRun run = RunCliForTest(c.args);
        EXPECT_EQ(run.Code, c.code) << c.args[1] << " " << run.Err;
        if (c.err)
            EXPECT_EQ(run.Err, c.err);
        else
            EXPECT_FALSE(run.Err.empty());
        // A refused build or solve prints nothing on standard output.
        EXPECT_TRUE(run.Out.empty());
    }
}

TEST_F(BuildEditCommandsTest, EditRunsEachOpWithItsRecalculation)
{
    const std::string loan = DefaultLoanFile();
    // All ops run in one call, in the order given, and the output file is written once after the
    // last of them.
    const TCliRun run =
        RunCliForTest({"edit", loan, "-o", Path("edited.qel"), "amount 3-4 500", "rate 6 12",
                       "insert 2021-06-15 100 8 every=1 unit=month until=2021-08-15",
                       "note 5 paid late", "title my loan", "delete 12", "rate-change 2022-01-10 9",
                       "move 3 2021-05-20", "balance 20 1000", "password pw"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    const TCliRun locked = RunCliForTest({"show", Path("edited.qel")});
    // The password op locked the file, so show without a password is refused.
    EXPECT_EQ(locked.Err, "tallyrate-cli: Incorrect password!\n");
    const TCliRun shown = RunCliForTest({"show", Path("edited.qel"), "--password", "pw"});
    ASSERT_EQ(shown.Code, 0) << shown.Err;
    const json t = json::parse(shown.Out);
    // The title is stored in capitals: "title my loan" reads back as "MY LOAN".
    EXPECT_EQ(t["title"], "MY LOAN");
    EXPECT_EQ(t["has_password"], true);
    const json& rows = t["rows"];
    // 36 instalments, 3 inserted, 1 deleted, 1 inserted by the rate change.
    EXPECT_EQ(rows.size(), 37u + 3 - 1 + 1);
    EXPECT_EQ(rows[4]["date"], "2021-05-20");
    EXPECT_EQ(rows[4]["amount"], "500.0000");
    EXPECT_EQ(rows[5]["note"], "paid late");
    EXPECT_EQ(rows[20]["balance"], "1000.0000");
    // Every row after a change is recalculated: totals follow from the rows.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // Balances and principals are four-decimal strings, so the tolerance of 1e-6 only absorbs
        // double rounding.
        const double prev = std::stod(rows[i - 1]["balance"].get<std::string>());
        const double principal = std::stod(rows[i]["principal"].get<std::string>());
        const double balance = std::stod(rows[i]["balance"].get<std::string>());
        EXPECT_NEAR(balance, prev - principal, 1e-6) << "row " << i;
    }
    bool sawNewRate = false;
    // The rate change adds an entry to the rate list; any entry with nominal rate "9" counts.
    for (const auto& rate : t["rates"])
        sawNewRate = sawNewRate || rate["nominal_rate"] == "9";
    EXPECT_TRUE(sawNewRate);
}

// An extra 3,000.00 with row 6 makes a later row pay the loan off; payoff ends the loan there,
// and a recast from row 6 instead spreads the saving over the 30 rows left.
TEST_F(BuildEditCommandsTest, EditPaysOffEarlyAndRecasts)
{
    const std::string loan = DefaultLoanFile();
    // 3322.67 is the regular 322.67 plus 3,000.00 extra on row 6.
    ASSERT_EQ(
        RunCliForTest({"edit", loan, "-o", Path("paid.qel"), "amount 6 3322.67", "payoff"}).Code,
        0);
    const json paid = Show(Path("paid.qel"));
    const json& rows = paid["rows"];
    // Payoff drops the rows after the one that clears the balance.
    ASSERT_LT(rows.size(), 37u);
    EXPECT_EQ(rows.back()["balance"], "0.0000");
    // The row before the last still pays the regular amount, so only the final row is shortened.
    EXPECT_EQ(rows[rows.size() - 2]["amount"], "322.6700");

    ASSERT_EQ(
        RunCliForTest({"edit", loan, "-o", Path("recast.qel"), "amount 6 3322.67", "recast 6"})
            .Code,
        0);
    const json recast = Show(Path("recast.qel"));
    const json& r = recast["rows"];
    // A recast keeps every row; only the amounts after row 6 change.
    ASSERT_EQ(r.size(), 37u);
    EXPECT_EQ(r.back()["balance"], "0.0000");
    // Row 7 is the first instalment after the recast point and sets the new level.
    const std::string level = r[7]["amount"];
    EXPECT_LT(std::stod(level), 322.67);
    // The last row is left out because it may differ from the level to bring the balance to zero.
    for (std::size_t i = 8; i + 1 < r.size(); ++i)
        EXPECT_EQ(r[i]["amount"], level) << "row " << i;
}

// The default loan against itself differs in nothing; against the same loan with 3,000.00
// extra on row 6 paid off early, it shows what the payment saves.
TEST_F(BuildEditCommandsTest, CompareShowsWhatAChangeSaves)
{
    const std::string loan = DefaultLoanFile();
    const TCliRun same = RunCliForTest({"compare", loan, loan});
    ASSERT_EQ(same.Code, 0) << same.Err;
    const json s = json::parse(same.Out);
    // A loan compared with itself gives the same summary on both sides.
    EXPECT_EQ(s["before"], s["now"]);
    EXPECT_EQ(s["before"]["installments"], 36);
    EXPECT_EQ(s["before"]["last_date"], "2024-01-01");
    // All differences are zero: money as four-decimal strings, counts and days as numbers.
    EXPECT_EQ(s["difference"], json::parse(R"({"interest":"0.0000","paid":"0.0000",)"
                                           R"("installments":0,"last_date_days":0})"));

    ASSERT_EQ(
        RunCliForTest({"edit", loan, "-o", Path("paid.qel"), "amount 6 3322.67", "payoff"}).Code,
        0);
    const TCliRun run = RunCliForTest({"compare", loan, Path("paid.qel")});
    ASSERT_EQ(run.Code, 0) << run.Err;
    const json c = json::parse(run.Out);
    const json paid = Show(Path("paid.qel"));
    const json& d = c["difference"];
    // The instalment count is the row count less row 0, the loan start.
    EXPECT_EQ(c["now"]["installments"], paid["rows"].size() - 1);
    EXPECT_EQ(c["now"]["last_date"], paid["rows"].back()["date"]);
    // Paying 3,000.00 early ends the loan sooner, so instalments, days and interest all go down.
    EXPECT_LT(d["installments"].get<int>(), 0);
    EXPECT_LT(d["last_date_days"].get<int>(), 0);
    EXPECT_LT(std::stod(d["interest"].get<std::string>()), 0);
    // Total paid falls by exactly the interest saved: the principal is the same.
    EXPECT_EQ(d["interest"], d["paid"]);

    const TCliRun missing = RunCliForTest({"compare", loan});
    // A missing second file is a usage error, exit code 2.
    EXPECT_EQ(missing.Code, 2);
    EXPECT_EQ(missing.Err, "tallyrate-cli: compare needs two table files\n");
}

TEST_F(BuildEditCommandsTest, EditSetsTablePropertiesAsTheDialogDoes)
{
    const std::string loan = DefaultLoanFile();
    // One set op takes several key=value pairs and applies them together.
    ASSERT_EQ(RunCliForTest({"edit", loan, "-o", Path("set.qel"),
                             "set sm-day1=5 kind=american compound=weekly constant-int=yes "
                             "month-end-day=31 pv=12000 rounding=no"})
                  .Code,
              0);
    const json t = Show(Path("set.qel"));
    EXPECT_EQ(t["kind"], "American Mortgage");
    // The mortgage's rule turns weekly compounding into the instalment frequency.
    EXPECT_EQ(t["compounding"], "Installment frequency");
    EXPECT_EQ(t["constant_interest"], true);
    EXPECT_EQ(t["interest_rounding"], false);
    EXPECT_EQ(t["month_end_day"], 31);
    EXPECT_EQ(t["semi_month_day1"], 5);
    // The second semi-monthly day moves to 20 although only sm-day1 was given.
    EXPECT_EQ(t["semi_month_day2"], 20);
    EXPECT_EQ(t["rows"][0]["balance"], "12000.0000");
    // Recalculated: a whole month at the constant factor, interest kept to four decimals.
    EXPECT_EQ(t["rows"][1]["interest"], "100.0000");
    // 100.0000 is 12,000 × 10 % / 12, the default rate on the new pv for one month.
    EXPECT_EQ(t["rows"][2]["interest"], "98.1444");

    // Without the constant factor the days are not offered and stay as they were.
    ASSERT_EQ(RunCliForTest({"edit", loan, "-o", Path("days.qel"), "set sm-day1=5"}).Code, 0);
    // Default semi_month_day1 of 1 is kept, since the default loan has no constant factor.
    EXPECT_EQ(Show(Path("days.qel"))["semi_month_day1"], 1);

    const TCliRun late = RunCliForTest({"edit", loan, "-o", Path("x.qel"), "set start=2021-03-01"});
    // A start after the first instalment is refused with exit code 1, a repeated key with exit
    // code 2.
    EXPECT_EQ(late.Code, 1);
    EXPECT_EQ(late.Err, "tallyrate-cli: Start date cannot be later than first installment date!\n");
    const TCliRun repeated = RunCliForTest({"edit", loan, "-o", Path("x.qel"), "set pv=1 pv=2"});
    EXPECT_EQ(repeated.Code, 2);
    EXPECT_EQ(repeated.Err, "tallyrate-cli: repeated key \"pv\" in \"set pv=1 pv=2\"\n");
    // Neither refused edit wrote the output file.
    EXPECT_FALSE(std::filesystem::exists(Path("x.qel")));
}

TEST_F(BuildEditCommandsTest, EditRefusesAndWritesNothing)
{
    const std::string loan = DefaultLoanFile();
    const std::string out = Path("out.qel");
    struct Case
    {
        std::vector<std::string> ops;
        int code;
        std::string err;
    };
    // Each case is run on its own against the same output path; a case with several ops checks
    // that a late refusal discards the earlier ones.
    const Case cases[] = {
        {{"amount 0 100"}, 1, "Row 0 is the loan start and cannot be changed"},
        {{"delete 40,0"}, 1, "Row 0 is the loan start and cannot be changed"},
        {{"rate 37-40 5"}, 1, "Row 37 does not exist"},
        {{"move 3 2020-12-31"}, 1, "Instalment date cannot be prior to loan date"},
        {{"insert 2020-06-01 100 5"}, 1, "Instalment date cannot be prior to loan date"},
        {{"insert 2021-06-15 100 5 every=0 unit=day until=2021-07-01"},
         1,
         "Repeat count must be at least 1"},
        {{"rate-change 2024-01-01 5"}, 1, "Invalid start date entered!"},
        // An op refused after others succeeded: nothing of the earlier ones is written either.
        {{"amount 3-4 500", "note 2 x", "rate-change 2024-01-01 5"},
         1,
         "Invalid start date entered!"},
        {{"note 99 x"}, 1, "Row 99 does not exist"},
        {{"password \xE2\x82\xBF"},
         1,
         "The password may only hold characters of the Western (Windows-1252) character set"},
        // Usage errors are found before the file is read or any op runs.
        {{"amount 0 100", "frobnicate"}, 2, "unknown edit op \"frobnicate\""},
        {{"amount 3,,4 100"}, 2, "invalid row list for edit op \"amount\": \"3,,4\""},
        {{"delete 5-3"}, 2, "backwards range \"5-3\" in edit op \"delete\""},
        {{"move 3"}, 2, "edit op \"move\" takes 2 words, not 1: \"move 3\""},
        {{"insert 2021-06-15 100 5 every=1 unit=day"},
         2,
         "a series needs every=, unit= and until=: \"insert 2021-06-15 100 5 every=1 "
         "unit=day\""},
        {{"insert 2021-06-15 100 5 every=1 every=2 unit=day until=2021-07-01"},
         2,
         "repeated key \"every\" in \"insert 2021-06-15 100 5 every=1 every=2 unit=day "
         "until=2021-07-01\""},
        {{"insert 2021-06-15 100 5 every=1000001 unit=day until=2021-07-01"},
         2,
         "invalid value for every: \"1000001\" (a whole number from -9223372036854775808 to "
         "1000000)"},
        {{"title"}, 2, "edit op \"title\" needs a text after one blank"},
        {{"payoff -1"},
         1,
         "The balance never reaches the final value of -1.00: no installment pays the loan off"},
        {{"recast 36"}, 1, "No installment follows row 36 to recast"},
        {{"recast 40"}, 1, "Row 40 does not exist"},
        {{"payoff 0 1"}, 2, "edit op \"payoff\" takes 1 words, not 2: \"payoff 0 1\""},
        {{"recast"}, 2, "edit op \"recast\" takes 2 words, not 0: \"recast\""},
    };
    // Every case must be refused, so the output path stays absent from one case to the next.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"edit", loan, "-o", out};
        args.insert(args.end(), c.ops.begin(), c.ops.end());
        const TCliRun run = RunCliForTest(args);
        EXPECT_EQ(run.Code, c.code) << c.ops[0];
        EXPECT_EQ(run.Err, "tallyrate-cli: " + c.err + "\n") << c.ops[0];
        // The message is matched exactly, after the program name prefix.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.ops[0];
        // No temporary file is left beside the output either: the folder holds the loan only.
        const auto entries = std::distance(
            std::filesystem::directory_iterator(std::filesystem::path(out).parent_path()),
            std::filesystem::directory_iterator());
        EXPECT_EQ(entries, 1) << c.ops[0];
    }
    // An empty password removes the password; an empty title is allowed.
    ASSERT_EQ(RunCliForTest({"edit", loan, "-o", out, "password x", "password ", "title "}).Code,
              0);
    const json t = Show(out);
    EXPECT_EQ(t["has_password"], false);
    // An empty title reads back as an empty string.
    EXPECT_EQ(t["title"], "");
}

} // namespace
