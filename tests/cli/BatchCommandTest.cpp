/*
 * Tests the command-line batch command, which reads one loan per line or record from a JSON-lines
 * or CSV file and writes one result per loan. The fixture writes input files into a temporary
 * folder and turns each loan's option list either into command arguments or into a JSON object, so
 * a batch result can be checked against solve and build run one at a time. Further tests cover
 * error results kept in input order under several jobs, CSV input and output with quoted and
 * multi-line fields, solve output read back as input, and the exit codes for usage errors.
 */
#include "CliTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using nlohmann::json;

// A loan as the options of build and solve; the batch input spells the same as JSON keys.
struct TLoan
{
    // Shown through SCOPED_TRACE so a failure names the loan.
    const char* Name;
    // Option names without dashes, each with its value; the value "false" marks a negated flag,
    // which Args and InputObject spell differently.
    std::vector<std::pair<std::string, std::string>> Options;
};

// Loans that take different paths: each unknown the wizard solves for, the frequencies with
// their own date rules, and a setup file.
const std::vector<TLoan> kLoans = {
    {"monthly amount", {{"pv", "100000"}, {"rate", "6"}, {"duration", "30"}, {"freq", "monthly"}}},
    {"weekly amount", {{"pv", "25000"}, {"rate", "7.25"}, {"duration", "5"}, {"freq", "weekly"}}},
    {"rate",
     {{"pv", "20000"},
      {"amount", "400"},
      {"duration", "60"},
      {"duration-type", "installments"},
      {"unknown", "rate"}}},
    {"present value", {{"amount", "1500"}, {"rate", "4.5"}, {"duration", "20"}, {"unknown", "pv"}}},
    {"semi-monthly",
     {{"pv", "50000"}, {"rate", "5"}, {"duration", "10"}, {"freq", "semi-monthly"}}},
    {"quarterly no rounding",
     {{"pv", "80000"},
      {"rate", "3.125"},
      {"duration", "12"},
      {"freq", "quarterly"},
      {"compound", "monthly"},
      {"rounding", "false"},
      {"title", "Boat, \"Cat\""}}},
};

class BatchCommandTest : public ::testing::Test
{
protected:
    // Writes in binary so CRLF line ends reach the command unchanged; returns the path for the
    // command line.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = FDir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // For example {"rounding","false"} becomes "--no-rounding" and {"pv","100000"} becomes "--pv"
    // "100000"; withDates adds the same start date that InputObject always sets, and solve is run
    // without it.
    static std::vector<std::string> Args(const TLoan& loan, bool withDates)
    {
        std::vector<std::string> args;
        for (const auto& [key, value] : loan.Options) {
            if (value == "false")
                args.push_back("--no-" + key);
            else
                args.insert(args.end(), {"--" + key, value});
        }
        if (withDates)
            args.insert(args.end(), {"--start", "2021-01-01"});
        return args;
    }

    // Values stay JSON strings except "false", which becomes a JSON boolean.
    static json InputObject(const TLoan& loan)
    {
        json object = {{"start", "2021-01-01"}};
        for (const auto& [key, value] : loan.Options)
            object[key] = value == "false" ? json(false) : json(value);
        return object;
    }

    // Every output line must be a JSON document; an empty line would make json::parse throw and
    // fail the test.
    static std::vector<json> Lines(const std::string& text)
    {
        std::vector<json> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(json::parse(line));
        return lines;
    }

    // Removed with everything in it when the fixture is destroyed.
    TTempFolder FDir;
};

TEST_F(BatchCommandTest, ResultsEqualSolveAndBuildRunOneByOne)
{
    std::string input;
    for (const auto& loan : kLoans)
        input += InputObject(loan).dump() + "\n";
    // Three jobs run the loans in parallel; --schedule adds each loan's rows to its result.
    const TCliRun batch =
        RunCliForTest({"batch", Write("loans.jsonl", input), "--schedule", "--jobs", "3"});
    ASSERT_EQ(batch.Code, 0) << batch.Err;
    const auto results = Lines(batch.Out);
    ASSERT_EQ(results.size(), kLoans.size());
    for (std::size_t i = 0; i < kLoans.size(); ++i) {
        SCOPED_TRACE(kLoans[i].Name);
        const TLoan& loan = kLoans[i];
        std::vector<std::string> solveArgs = Args(loan, false);
        solveArgs.insert(solveArgs.begin(), "solve");
        const TCliRun solve = RunCliForTest(solveArgs);
        ASSERT_EQ(solve.Code, 0) << solve.Err;
        std::vector<std::string> buildArgs = Args(loan, true);
        buildArgs.insert(buildArgs.begin(), {"build", "--solve"});
        const TCliRun build = RunCliForTest(buildArgs);
        ASSERT_EQ(build.Code, 0) << build.Err;
        const json table = json::parse(build.Out);

        // The input has no blank lines, so loan i is on file line i + 1.
        EXPECT_EQ(results[i]["line"], i + 1);
        EXPECT_EQ(results[i]["setup"], json::parse(solve.Out));
        EXPECT_EQ(results[i]["rows"], table["rows"]);
        // The summary is checked against the built table's last row: its interest to date as the
        // interest and its balance as the future value.
        const json& last = table["rows"].back();
        EXPECT_EQ(results[i]["summary"]["rows"], table["rows"].size());
        EXPECT_EQ(results[i]["summary"]["start_date"], "2021-01-01");
        EXPECT_EQ(results[i]["summary"]["last_date"], last["date"]);
        EXPECT_EQ(results[i]["summary"]["interest"], last["int_to_date"]);
        EXPECT_EQ(results[i]["summary"]["future_value"], last["balance"]);
    }
}

TEST_F(BatchCommandTest, BadLinesGiveErrorLinesInOrderAndTheRunGoesOn)
{
    // Bad loans among many good ones, so that with several jobs the results come back out of
    // order and must be put back in it.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {R"({"pv":"ten"})", "invalid number for --pv: \"ten\""},
        {R"({"pv":1000,"colour":"red"})", "unknown setup option \"colour\""},
        {R"({"pv":1000,"pv":2000})", "--pv given twice"},
        {R"({"rate":[1,2]})", "the value of \"rate\" is not a single value"},
        {R"([1])", "a line must hold one JSON object"},
        {R"({"pv":1000)", "parse error"},
        {R"({"rounding":"maybe"})", "invalid value for rounding"},
        {R"({"start":"2021-02-30"})", "invalid date for --start"},
        {R"({"freq":"semi-monthly","start":"2021-01-01","second-due":"2021-02-15"})",
         "Number of days between first and second Installment does not constitute a valid "
         "semi-monthly period!"},
    };
    std::string input;
    std::map<std::size_t, std::string> expectedErrors;
    std::size_t line = 0;
    // Loans where i % 13 == 5 and i / 13 < 9 are bad, so i = 5, 18, …, 109: nine bad lines among
    // 120.
    for (std::size_t i = 0; i < 120; ++i) {
        ++line;
        if (i % 13 == 5 && i / 13 < bad.size()) {
            input += bad[i / 13].first + "\n";
            expectedErrors[line] = bad[i / 13].second;
        } else {
            // Good loans differ in pv (1000 + i) and in duration (1 to 30 years), so their results
            // can be told apart.
            input += R"({"pv":)" + std::to_string(1000 + i) + R"(,"rate":5,"duration":)" +
                     std::to_string(1 + i % 30) + "}\n";
        }
        // A blank line follows loans 0, 40 and 80, so file line numbers run ahead of the loan
        // index.
        if (i % 40 == 0) {
            input += "\n"; // blank lines are skipped but counted
            ++line;
        }
    }
    const TCliRun run = RunCliForTest({"batch", Write("mixed.jsonl", input), "--jobs", "4"});
    // Any failed loan makes the exit code 1, and the error stream counts the failures.
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err,
              "tallyrate-cli: " + std::to_string(expectedErrors.size()) + " of 120 loans failed\n");
    const auto results = Lines(run.Out);
    ASSERT_EQ(results.size(), 120u);
    std::size_t previous = 0;
    for (const auto& result : results) {
        // Strictly rising line numbers show the results are printed in input order even with four
        // jobs.
        const std::size_t at = result["line"];
        EXPECT_GT(at, previous);
        previous = at;
        const auto expected = expectedErrors.find(at);
        if (expected == expectedErrors.end()) {
            EXPECT_FALSE(result.contains("error")) << result.dump();
            // The result's index equals the loan index, since each of the 120 loans gives exactly
            // one result; pv is printed with four decimals.
            EXPECT_EQ(result["setup"]["pv"],
                      std::to_string(1000 + (&result - &results[0])) + ".0000");
        } else {
            ASSERT_TRUE(result.contains("error")) << "line " << at;
            // Only a part of the message is required, since the text of a JSON parse error goes
            // beyond "parse error".
            EXPECT_NE(result["error"].get<std::string>().find(expected->second), std::string::npos)
                << result["error"];
        }
    }
}

TEST_F(BatchCommandTest, CsvInAndOutCarryTheSameResults)
{
    // CRLF record ends; empty cells in the rounding and start columns are left for the command's
    // own defaults.
    std::string jsonl, csv = "pv,rate,duration,freq,title,rounding,start\r\n";
    // The second row's title has a comma and doubled quotes, the third has a pv that is not a
    // number, and the fourth's title holds a line break inside quotes.
    const std::vector<std::vector<std::string>> rows = {
        {"100000", "6", "30", "monthly", "Plain", "", "2021-01-01"},
        {"5000", "9.5", "2", "weekly", "\"Quoted, with \"\"comma\"\"\"", "false", "2022-03-04"},
        {"x", "1", "1", "monthly", "Bad", "", ""},
        {"7000", "4", "3", "annual", "\"Two\nlines\"", "yes", "2020-02-29"},
    };
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            csv += (i ? "," : "") + row[i];
        csv += "\r\n";
    }
    const std::string csvPath = Write("loans.csv", csv);
    const TCliRun fromCsv = RunCliForTest({"batch", csvPath, "--jobs", "2"});
    // Exit code 1 comes from the "x" row alone.
    EXPECT_EQ(fromCsv.Code, 1);
    const auto results = Lines(fromCsv.Out);
    ASSERT_EQ(results.size(), 4u);
    // Line numbers are those of the file, the header being line 1; the last record starts on
    // line 5 and goes on over line 6.
    EXPECT_EQ(results[0]["line"], 2);
    // The title comes back in upper case, with the CSV quoting removed.
    EXPECT_EQ(results[1]["setup"]["title"], "QUOTED, WITH \"COMMA\"");
    EXPECT_EQ(results[2]["error"], "invalid number for --pv: \"x\"");
    EXPECT_EQ(results[3]["line"], 5);
    EXPECT_EQ(results[3]["summary"]["start_date"], "2020-02-29");

    // The same results as CSV: a header and one record per loan, each with the header's fields,
    // the solved figures where the JSON has them.
    const TCliRun asCsv = RunCliForTest({"batch", csvPath, "--format", "csv"});
    EXPECT_EQ(asCsv.Code, 1);
    const TCliRun scheduleCsv = RunCliForTest({"batch", csvPath, "--format", "csv", "--schedule"});
    for (const TCliRun* run : {&asCsv, &scheduleCsv}) {
        std::istringstream in(run->Out);
        std::string header;
        std::getline(in, header);
        // Counts fields by the commas outside quotes; a doubled quote toggles twice, so it leaves
        // the state as it was.
        const auto fields = [](const std::string& text) {
            std::size_t count = 1;
            bool quoted = false;
            for (const char c : text) {
                quoted = c == '"' ? !quoted : quoted;
                count += !quoted && c == ',' ? 1 : 0;
            }
            return count;
        };
        std::size_t records = 0;
        for (std::string record; std::getline(in, record); ++records) {
            // An odd count of quotes means a quoted line break, so the next physical line is
            // joined back to the record.
            while (std::count(record.begin(), record.end(), '"') % 2 != 0) {
                std::string more;
                ASSERT_TRUE(std::getline(in, more));
                record += "\n" + more;
            }
            EXPECT_EQ(fields(record), fields(header)) << record;
        }
        // A schedule record for each row of the three good loans, plus one record for the failed
        // loan.
        const std::size_t scheduleRows = results[0]["summary"]["rows"].get<std::size_t>() +
                                         results[1]["summary"]["rows"].get<std::size_t>() +
                                         results[3]["summary"]["rows"].get<std::size_t>() + 1;
        EXPECT_EQ(records, run == &asCsv ? 4u : scheduleRows);
    }
    EXPECT_EQ(asCsv.Out.substr(asCsv.Out.find("\r\n2,,") + 2, 41),
              "2,,PLAIN,Custom Loan,Monthly,Monthly,365,");
    EXPECT_NE(asCsv.Out.find("\r\n3,,\"QUOTED, WITH \"\"COMMA\"\"\",Custom Loan,Weekly,"),
              std::string::npos);
}

TEST_F(BatchCommandTest, SolveOutputReadsBackAsInput)
{
    const TCliRun solve = RunCliForTest(
        {"solve", "--pv", "250000", "--rate", "3.875", "--duration", "25", "--freq", "bi-weekly"});
    ASSERT_EQ(solve.Code, 0) << solve.Err;
    // solve spells the choices as the desktop program shows them; batch reads only the option
    // spellings, so a solved line is read back after its choices are put in option form.
    json setup = json::parse(solve.Out);
    // Puts the choices into the option spellings batch reads.
    setup["kind"] = "custom";
    setup["frequency"] = "bi-weekly";
    setup["compounding"] = "monthly";
    setup["unknown"] = "amount";
    setup["duration_type"] = "years";
    const TCliRun batch = RunCliForTest({"batch", Write("again.jsonl", setup.dump() + "\n")});
    ASSERT_EQ(batch.Code, 0) << batch.Out << batch.Err;
    EXPECT_EQ(Lines(batch.Out).at(0)["setup"], json::parse(solve.Out));
}

TEST_F(BatchCommandTest, UsageErrors)
{
    // Exit code 2 is for usage: no file, two files, zero jobs, or an unknown format.
    EXPECT_EQ(RunCliForTest({"batch"}).Code, 2);
    EXPECT_EQ(RunCliForTest({"batch", "a", "b"}).Code, 2);
    EXPECT_EQ(RunCliForTest({"batch", "a", "--jobs", "0"}).Code, 2);
    EXPECT_EQ(RunCliForTest({"batch", "a", "--format", "xml"}).Code, 2);
    // A file that cannot be read gives exit code 1, not the usage code.
    EXPECT_EQ(RunCliForTest({"batch", FDir / "missing.jsonl"}).Code, 1);
    // A file of blank lines holds no loans: exit code 0, and the CSV header is still written.
    const TCliRun empty = RunCliForTest({"batch", Write("empty", "\n\n"), "--format", "csv"});
    EXPECT_EQ(empty.Code, 0);
    EXPECT_EQ(empty.Out.substr(0, 11), "line,error,");
}

} // namespace
