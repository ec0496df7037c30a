/*
 * Times the command line's batch command over a file of 10,000 loans, written once into the run's
 * folder on first use. Each round builds the argument list and runs it through RunCli with the job
 * count from the second argument. Summaries go into a string stream whose size is kept, and CSV
 * schedules go to /dev/null. A non-zero exit code stops the benchmark with the command's error
 * text.
 */
#include "BenchSupport.h"
#include "cli/Cli.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// 10,000 monthly 30-year loans, amounts and rates varied so that no two are alike.
const std::string& BatchInput()
{
    // The lambda runs once per process, so the file is written only on the first call and every
    // later call returns the same path.
    static const std::string path = [] {
        const std::string name = BenchFolder() + "/batch.jsonl";
        std::ofstream out(name, std::ios::binary);
        // Line i has present value 50,000 + 37·i and rate 3 + (i mod 400)/100; for example, i =
        // 450 gives 66,650 at 3.5.
        for (int i = 0; i < 10'000; ++i)
            out << "{\"pv\":" << 50'000 + 37 * i << ",\"rate\":" << 3 + (i % 400) / 100.0
                << ",\"duration\":30,\"freq\":\"monthly\",\"start\":\"2026-01-01\"}\n";
        // The stream is closed when the lambda returns, so the file is complete before any caller
        // reads it.
        return name;
    }();
    return path;
}

// Arguments: 0 summaries as JSON lines, 1 schedules as CSV; the number of jobs.
void BM_Batch10000Monthly(benchmark::State& state)
{
    const std::string& input = BatchInput();
    const bool schedules = state.range(0) == 1;
    const std::string jobs = std::to_string(state.range(1));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream err;
        std::ofstream out("/dev/null", std::ios::binary);
        std::vector<std::string> args = {"batch", input, "--jobs", jobs};
        if (schedules)
            args.insert(args.end(), {"--schedule", "--format", "csv"});
        std::ostringstream counted;
        // The cast gives both branches of the conditional the same type, std::ostream&.
        const int code = RunCli(args, schedules ? static_cast<std::ostream&>(out) : counted, err);
        if (code != 0)
            state.SkipWithError(err.str().c_str());
        bytes = counted.str().size();
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_Batch10000Monthly)
    ->Args({0, 2})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace
