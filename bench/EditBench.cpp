/*
 * Times edits and queries on the daily 10,000-year table. These are recalculation from three
 * starting rows, a weekly series insert, scattered deletes, a rate change, balance lookups and
 * accumulations by period. Benchmarks that change the table take a fresh copy each round with
 * timing paused, so every round edits the same table. The read-only ones share DailyTable. The row
 * an edit returns is passed to Recalculate, so only the rows from there on are computed again.
 */
#include "BenchSupport.h"
#include "engine/CumulativeClass.h"
#include "engine/TableClass.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A fresh copy of the daily table for a benchmark that changes it; made outside the timing.
TQelTable FreshDailyTable()
{
    TQelTable copy;
    DailyTable().CopyTo(copy);
    // The copy is recalculated in full here, before any timing starts.
    copy.Recalculate(1);
    return copy;
}

void BM_RecalculateDaily(benchmark::State& state)
{
    TQelTable table = FreshDailyTable();
    // Argument 0 picks row 1, 1 the middle row and 2 the last row; with 3,650,001 rows the middle
    // is 1,825,000.
    const auto from = static_cast<std::size_t>(state.range(0)) == 0   ? std::size_t{1}
                      : static_cast<std::size_t>(state.range(0)) == 1 ? table.Count() / 2
                                                                      : table.Count() - 1;
    for (auto _ : state) {
        table.Recalculate(from);
        benchmark::DoNotOptimize(table.Rows().back().Balance);
    }
    // The rows recalculated, from `from` to the end; from row 1 that is 3,650,000.
    state.counters["rows"] = static_cast<double>(table.Count() - from);
}
// 0: from row 1, 1: from the middle, 2: from the last row.
BENCHMARK(BM_RecalculateDaily)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
// Recalculating from the last row is short, so it is timed in microseconds without a fixed
// iteration count.
BENCHMARK(BM_RecalculateDaily)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_InsertSeries10000Daily(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TQelTable table = FreshDailyTable();
        const TDate start = table.Rows()[table.Count() / 2].Date + 0.0;
        state.ResumeTiming();
        // 10,000 weekly instalments from the middle of the table on, then the recalculation.
        const std::size_t from = table.InsertInstalments(
            true, 1, start, MoneyFromUnits(100), 0.0005L, TRepeatUnit::Weeks, start + 7 * 9999, 1);
        // The series runs from start to 9,999 weeks later, so it holds 10,000 dates; the
        // recalculation begins at the first row the insert returns.
        table.Recalculate(from);
        benchmark::DoNotOptimize(table.Count());
    }
}
BENCHMARK(BM_InsertSeries10000Daily)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Delete10000ScatteredDaily(benchmark::State& state)
{
    // The generator is seeded outside the loop, so each round draws other rows but every run draws
    // the same sequence.
    std::mt19937_64 rng(7);
    for (auto _ : state) {
        state.PauseTiming();
        TQelTable table = FreshDailyTable();
        // Rows are drawn from 1 to Count − 1, so the start row 0 is never picked; the same row can
        // be drawn more than once.
        std::uniform_int_distribution<std::size_t> pick(1, table.Count() - 1);
        std::vector<std::size_t> rows(10000);
        for (auto& r : rows)
            r = pick(rng);
        state.ResumeTiming();
        table.Recalculate(table.DeleteInstalments(rows));
        benchmark::DoNotOptimize(table.Count());
    }
}
BENCHMARK(BM_Delete10000ScatteredDaily)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RateChangeMiddleDaily(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TQelTable table = FreshDailyTable();
        const TDate date = table.Rows()[table.Count() / 2].Date + 0.0;
        state.ResumeTiming();
        table.Recalculate(table.ApplyRateChange(date, 0.001L));
        benchmark::DoNotOptimize(table.Count());
    }
}
BENCHMARK(BM_RateChangeMiddleDaily)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BalanceAsOfDaily(benchmark::State& state)
{
    const TQelTable& table = DailyTable();
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> pick(table.Rows().front().Date.DayNumber(),
                                                table.Rows().back().Date.DayNumber());
    for (auto _ : state)
        benchmark::DoNotOptimize(table.BalanceAsOf(TDate(std::floor(pick(rng)))).Balance);
}
BENCHMARK(BM_BalanceAsOfDaily)->Unit(benchmark::kMicrosecond);

void BM_AccumulateDaily(benchmark::State& state)
{
    const TQelTable& table = DailyTable();
    TCumulSettings settings;
    // The fifth break is set in every case, and the argument turns on one of the first four as
    // well.
    settings.Breaks = {false, false, false, false, true};
    settings.Breaks[static_cast<std::size_t>(state.range(0))] = true;
    for (auto _ : state) {
        // The list covers every row, 0 to Count − 1.
        const TCumulList list(table, 0, table.Count() - 1, settings);
        benchmark::DoNotOptimize(list.Count());
    }
}
// 0: by month, 1: quarter, 2: half-year, 3: year.
BENCHMARK(BM_AccumulateDaily)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
