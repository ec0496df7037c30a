// A book of loans split into shards by GNU parallel and run through one `tallyrate-cli batch`
// each, exactly as the README shows, must give what one run over the whole book gives: the same
// results in the same order, each result's line number counting within its shard.

#include "InteropSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kCli = TALLYRATE_CLI;

// 600 loans, one per line, with bad lines among them: the same book as JSON lines and as CSV.
struct TBook
{
    std::string Json;
    std::string Csv = "pv,rate,duration,start,freq\n";

    TBook()
    {
        static const char* const kFreqs[] = {"monthly", "weekly", "quarterly", "bi-weekly"};
        for (int i = 1; i <= 600; ++i) {
            if (i == 17 || i == 600) {
                Json += "{\"pv\":\"abc\"}\n";
                Csv += "abc,1,1,2025-01-01,monthly\n";
                continue;
            }
            if (i == 250) {
                Json += "not json\n";
                Csv += "1000,1,1,2025-02-30,monthly\n";
                continue;
            }
            const std::string pv = std::to_string(10000 + (i * 7919) % 890000);
            const std::string rate =
                std::to_string(1 + (i * 37) % 11) + "." + std::to_string(i % 1000);
            const std::string duration = std::to_string(1 + i % 30);
            const std::string start =
                "2025-" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "-01";
            const std::string freq = kFreqs[i % 4];
            Json += "{\"pv\":" + pv + ",\"rate\":" + rate + ",\"duration\":" + duration +
                    ",\"start\":\"" + start + "\",\"freq\":\"" + freq + "\"}\n";
            Csv += pv + "," + rate + "," + duration + "," + start + "," + freq + "\n";
        }
    }
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The number a result line starts with, the rest after it, for JSON lines
// ({"line":N,...}) or CSV (N,...).
std::pair<int, std::string> SplitLineNumber(const std::string& line, bool json)
{
    const std::size_t start = json ? line.find(':') + 1 : 0;
    const std::size_t end = line.find(',', start);
    return {std::stoi(line.substr(start, end - start)), line.substr(end)};
}

// Checks that the sharded results are the whole run's, line numbers aside, and that each
// shard's numbers run on from `first` (the first record's line number in a file).
void ExpectSameResults(const std::string& whole, const std::string& sharded, bool json, int first)
{
    std::vector<std::string> a = Lines(whole), b = Lines(sharded);
    if (!json) {
        ASSERT_FALSE(a.empty());
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(a.front(), b.front()) << "the CSV header";
        a.erase(a.begin());
        b.erase(b.begin());
    }
    ASSERT_EQ(a.size(), 600u);
    ASSERT_EQ(b.size(), a.size());
    int shards = 0, previous = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto [wholeNumber, wholeRest] = SplitLineNumber(a[i], json);
        const auto [shardNumber, shardRest] = SplitLineNumber(b[i], json);
        EXPECT_EQ(wholeNumber, static_cast<int>(i) + first);
        EXPECT_EQ(shardRest, wholeRest) << "result " << i + 1;
        if (shardNumber == first)
            ++shards;
        else
            EXPECT_EQ(shardNumber, previous + 1) << "result " << i + 1;
        previous = shardNumber;
    }
    EXPECT_GE(shards, 3) << "the book was meant to be cut into several shards";
}

class BatchShardsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasProgram("parallel"))
            GTEST_SKIP() << "GNU parallel is not installed (scripts/test installs it)";
    }

    // Runs a shell command; its standard output. The exit status goes to `status`.
    static std::string Shell(const std::string& command, int& status)
    {
        return RunCommand("(" + command + ") 2>/dev/null", status);
    }

    TTempFolder FTemp;
    TBook FBook;
};

TEST_F(BatchShardsTest, JsonLinesThroughParallelKeepOrderAndResults)
{
    const std::string book = FTemp / "book.jsonl";
    WriteWholeFile(book, FBook.Json);
    int status = 0;
    const std::string whole = Shell("'" + kCli + "' batch '" + book + "'", status);
    EXPECT_NE(status, 0) << "bad lines make the exit code say so";
    const std::string sharded = Shell("parallel --will-cite --pipe --block 8k --keep-order "
                                      "--jobs 2 '" +
                                          kCli + "' batch - --jobs 2 < '" + book + "'",
                                      status);
    EXPECT_NE(status, 0) << "parallel reports the shards that had bad lines";
    ExpectSameResults(whole, sharded, true, 1);
}

TEST_F(BatchShardsTest, CsvThroughParallelWithTheHeaderOnEveryShard)
{
    const std::string book = FTemp / "book.csv";
    WriteWholeFile(book, FBook.Csv);
    int status = 0;
    const std::string whole = Shell("'" + kCli + "' batch '" + book + "' --format csv", status);
    const std::string sharded =
        Shell("parallel --will-cite --pipe --header : --block 8k --keep-order --jobs 2 '" + kCli +
                  "' batch - --format csv < '" + book + "' | awk 'NR == 1 || !/^line,error,/'",
              status);
    // The header is line 1 of every shard, so records count from line 2 in each.
    ExpectSameResults(whole, sharded, false, 2);
}

} // namespace
