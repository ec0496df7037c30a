#include "BenchSupport.h"
#include "cli/Cli.h"
#include "models/TableWriter.h"
#include "persistence/TableFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

std::string BenchFolder()
{
    static const std::string folder = [] {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("tallyrate-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    return folder;
}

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

void BM_CliShowDailyFirstRows(benchmark::State& state)
{
    const std::string& path = DailyFile();
    for (auto _ : state) {
        std::ostringstream out, err;
        const int code = RunCli({"show", path, "--format", "json", "--rows", "0-10"}, out, err);
        if (code != 0)
            state.SkipWithError(err.str().c_str());
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(BM_CliShowDailyFirstRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
