/*
 * Measures the engine building loan tables of three sizes from a setup. It reports the row count,
 * rows per second and the growth in resident memory per row. A bare loop over plain structs
 * repeats the daily build's arithmetic per row. It gives the floor for building 3,650,001 rows.
 */
#include "BenchSupport.h"
#include "engine/TableClass.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

void Build(benchmark::State& state, const TTableSetup& setup)
{
    std::size_t rows = 0;
    long bytes = 0;
    for (auto _ : state) {
        // Resident memory is read before the table exists and again after it is built, while it is
        // still alive, so the difference covers the built rows.
        const long before = ResidentBytes();
        TQelTable table;
        table.BuildFromSetup(setup);
        bytes = ResidentBytes() - before;
        rows = table.Count();
        // Reading the last balance keeps the build from being optimised away.
        benchmark::DoNotOptimize(table.Rows().back().Balance);
    }
    state.counters["rows"] = static_cast<double>(rows);
    // kIsIterationInvariantRate multiplies the row count by the iterations and divides by the
    // elapsed time, which gives rows built per second.
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows),
                                                  benchmark::Counter::kIsIterationInvariantRate);
    // Both figures come from the last round.
    state.counters["bytes/row"] = static_cast<double>(bytes) / static_cast<double>(rows);
}

void BM_BuildMonthly30Years(benchmark::State& state)
{
    Build(state, BenchSetup(TInstalFreq::Monthly, TCompoundFreq::Monthly, 30, 536.82L));
}
BENCHMARK(BM_BuildMonthly30Years)->Unit(benchmark::kMicrosecond);

void BM_BuildWeekly100Years(benchmark::State& state)
{
    Build(state, BenchSetup(TInstalFreq::Weekly, TCompoundFreq::Monthly, 100, 100));
}
BENCHMARK(BM_BuildWeekly100Years)->Unit(benchmark::kMillisecond);

void BM_BuildDaily10000Years(benchmark::State& state)
{
    Build(state, DailyTenThousandYears());
}
BENCHMARK(BM_BuildDaily10000Years)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same arithmetic as the daily build in a bare loop over plain structs, with
// nothing but the rounding calls the figures need.
struct BareRow
{
    long double IntFactor, NominalRate;
    std::int64_t Amount, Balance;
    double Date;
    std::int64_t Interest, IntToDate, PrincToDate;
    std::int32_t Days;
    std::uint32_t NoteId;
};

void BM_BareLoopDaily10000Years(benchmark::State& state)
{
    const TTableSetup s = DailyTenThousandYears();
    const std::size_t n = 3650000;
    for (auto _ : state) {
        std::vector<BareRow> rows;
        // Reserving the start row plus 3,650,000 daily rows up front keeps push_back from
        // reallocating, so the loop times the arithmetic alone.
        rows.reserve(n + 1);
        rows.push_back(
            BareRow{0, s.NominalRate, 0, s.PV.Count(), s.StartDate.DayNumber(), 0, 0, 0, 0, 0});
        for (std::size_t i = 1; i <= n; ++i) {
            const BareRow& p = rows.back();
            BareRow r{};
            r.IntFactor = s.IntFactor;
            r.NominalRate = s.NominalRate;
            r.Date = p.Date + 1;
            r.Days = 1;
            r.Amount = s.InstalAmt.Count();
            // The interest is factor × balance rounded to a whole count, then rounded to two
            // decimals of a ten-thousandth and scaled back: raw 1,234,567 gives 123.4567, then
            // 123.46, then 1,234,600.
            const long double raw = std::rintl(s.IntFactor * static_cast<long double>(p.Balance));
            r.Interest =
                static_cast<std::int64_t>(std::rintl(std::rintl(raw / 10000 * 100) / 100 * 10000));
            r.IntToDate = static_cast<std::int64_t>(
                std::rintl(static_cast<long double>(p.IntToDate) + r.Interest));
            const auto principal = static_cast<std::int64_t>(
                std::rintl(static_cast<long double>(r.Amount) - r.Interest));
            r.PrincToDate = static_cast<std::int64_t>(
                std::rintl(static_cast<long double>(p.PrincToDate) + principal));
            // The balance falls by the principal, which is the instalment minus the interest.
            r.Balance = static_cast<std::int64_t>(
                std::rintl(static_cast<long double>(p.Balance) - principal));
            rows.push_back(r);
        }
        benchmark::DoNotOptimize(rows.back().Balance);
    }
    state.counters["rows"] = static_cast<double>(n + 1);
}
BENCHMARK(BM_BareLoopDaily10000Years)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
