#include "BenchSupport.h"
#include "cli/Cli.h"
#include "cli/CliTable.h"
#include "models/TableWriter.h"
#include "persistence/TableFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const TQelDocument& DailyDocument()
{
    static const TQelDocument doc = [] {
        TQelDocument d;
        DailyTable().CopyTo(d.Table);
        d.Table.Recalculate(1);
        return d;
    }();
    return doc;
}

// The daily table's file, written once for the benchmarks that read it.
const std::string& DailyFile()
{
    static const std::string path = [] {
        const std::string p = BenchFolder() + "/daily.qel";
        WriteTableFile(DailyDocument(), p, false);
        return p;
    }();
    return path;
}

// The folder of the check records the command-line runs make (BenchSupport.h points
// XDG_CACHE_HOME into the run's folder).
std::string RecordFolder()
{
    return BenchFolder() + "/cache/tallyrate";
}

// The daily file as the usual case finds it: old enough to be remembered (the program trusts a
// file's times only two seconds after its last change, so the first call waits out what is
// left of those seconds, once a run), and checked once, so that its record is there.
const std::string& RecordedDailyFile()
{
    static const std::string path = [] {
        const std::string& p = DailyFile();
        struct stat st;
        if (stat(p.c_str(), &st) == 0) {
            const auto changed = std::chrono::system_clock::time_point(
                std::chrono::seconds(st.st_ctim.tv_sec) +
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::nanoseconds(st.st_ctim.tv_nsec)));
            std::this_thread::sleep_until(changed + std::chrono::milliseconds(2100));
        }
        std::ostringstream out, err;
        (void)RunCli({"balance", p, "--date", "2026-06-30"}, out, err);
        return p;
    }();
    return path;
}

void SetBytes(benchmark::State& state, std::uintmax_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_WriteDailyFile(benchmark::State& state)
{
    const bool sync = state.range(0) != 0;
    const std::string path = BenchFolder() + "/written.qel";
    for (auto _ : state)
        WriteTableFile(DailyDocument(), path, sync);
    SetBytes(state, std::filesystem::file_size(path));
}
// 0: without the final syncs to disk, 1: with them.
BENCHMARK(BM_WriteDailyFile)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_ReadDailyFile(benchmark::State& state)
{
    const std::string& path = DailyFile();
    for (auto _ : state) {
        auto doc = ReadTableFile(path, [](const std::string&, const std::string&) { return true; });
        benchmark::DoNotOptimize(doc->Table.Count());
    }
    SetBytes(state, std::filesystem::file_size(path));
}
BENCHMARK(BM_ReadDailyFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ExportDaily(benchmark::State& state)
{
    const bool xml = state.range(0) != 0;
    TExportInput input;
    input.Table = &DailyDocument().Table;
    const std::string path = BenchFolder() + (xml ? "/daily.xml" : "/daily.csv");
    for (auto _ : state)
        ExportToFile(path, xml, input);
    SetBytes(state, std::filesystem::file_size(path));
}
// 0: CSV, 1: XML.
BENCHMARK(BM_ExportDaily)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// The usual case: the file's record is there (see RecordedDailyFile).
void BM_CliShowDailyFirstRows(benchmark::State& state)
{
    const std::string& path = RecordedDailyFile();
    if (!std::filesystem::exists(RecordFolder()))
        state.SkipWithError("the daily file got no check record");
    for (auto _ : state) {
        std::ostringstream out, err;
        const int code = RunCli({"show", path, "--format", "json", "--rows", "0-10"}, out, err);
        if (code != 0)
            state.SkipWithError(err.str().c_str());
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(BM_CliShowDailyFirstRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// A stream buffer that only counts, for the size of what a writer gives.
class TCountingBuffer : public std::streambuf
{
public:
    std::uintmax_t Count = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        Count += static_cast<std::uintmax_t>(n);
        return n;
    }
    int_type overflow(int_type c) override
    {
        ++Count;
        return c;
    }
};

// The schedule writers alone, from the table in memory to /dev/null: 0 CSV, 1 XML, 2 JSON (the
// command line's).
void WriteDaily(std::ostream& stream, int format)
{
    if (format == 2) {
        WriteTableJson(stream, DailyDocument(), true, {}, {});
        return;
    }
    TExportInput input;
    input.Table = &DailyDocument().Table;
    TOutputBuffer out(stream);
    if (format == 0)
        WriteCsv(out, input);
    else
        WriteXml(out, input);
    out.Flush();
}

void BM_WriteDailyToNull(benchmark::State& state)
{
    const int format = static_cast<int>(state.range(0));
    TCountingBuffer counter;
    std::ostream counted(&counter);
    WriteDaily(counted, format);
    std::ofstream null("/dev/null", std::ios::binary);
    for (auto _ : state)
        WriteDaily(null, format);
    SetBytes(state, counter.Count);
}
BENCHMARK(BM_WriteDailyToNull)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// Commands that need a few rows of the daily file, or one pass over it. `firstOpen`: every
// iteration finds no check record (removed, untimed, before it), as after the file changed:
// the whole check, and the writing of the record it then makes.
void RunOnDailyFile(benchmark::State& state, const std::vector<std::string>& tail,
                    bool firstOpen = false)
{
    std::vector<std::string> args = {tail.front(), RecordedDailyFile()};
    args.insert(args.end(), tail.begin() + 1, tail.end());
    for (auto _ : state) {
        if (firstOpen) {
            state.PauseTiming();
            std::filesystem::remove_all(RecordFolder());
            state.ResumeTiming();
        }
        std::ostringstream out, err;
        if (RunCli(args, out, err) != 0)
            state.SkipWithError(err.str().c_str());
        benchmark::DoNotOptimize(out.str().size());
    }
    if (!std::filesystem::exists(RecordFolder()))
        state.SkipWithError("the daily file got no check record");
}

// The usual case: the file's record is there (see RecordedDailyFile).
void BM_CliBalanceDaily(benchmark::State& state)
{
    RunOnDailyFile(state, {"balance", "--date", "5000-02-28"});
}
BENCHMARK(BM_CliBalanceDaily)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The first answer after the file changed: no record, the whole check.
void BM_CliBalanceDailyFirstOpen(benchmark::State& state)
{
    RunOnDailyFile(state, {"balance", "--date", "5000-02-28"}, true);
}
BENCHMARK(BM_CliBalanceDailyFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_CliAccumulateYearDaily(benchmark::State& state)
{
    RunOnDailyFile(state, {"accumulate", "--periods", "year"});
}
BENCHMARK(BM_CliAccumulateYearDaily)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
