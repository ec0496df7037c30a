#include "engine/Finance.h"
#include "engine/Utilities.h"
#include "models/Prompter.h"
#include "models/SetupModel.h"

#include <benchmark/benchmark.h>

namespace {

const long double kRate = PeriodicRate(10, 12, 12);

void BM_PresentValue(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PresentValue(kRate, 36, -322.67L, 0));
}
BENCHMARK(BM_PresentValue);

void BM_FutureValue(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FutureValue(kRate, 36, -322.67L, 10000));
}
BENCHMARK(BM_FutureValue);

void BM_Payment(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Payment(kRate, 36, 10000, 0));
}
BENCHMARK(BM_Payment);

void BM_NumberOfPeriods(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(NumberOfPeriods(kRate, -322.67L, 10000, 0));
}
BENCHMARK(BM_NumberOfPeriods);

void BM_InterestRate(benchmark::State& state)
{
    const long double n = static_cast<long double>(state.range(0));
    // A payment that repays 10,000 over n periods at 0.01 % a period.
    const long double payment = -Payment(0.0001L, n, 10000, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(InterestRate(n, -payment, 10000, 0));
}
BENCHMARK(BM_InterestRate)->Arg(36)->Arg(40000)->Arg(3650000);

// The setup model answers no questions here: every unknown below has a solution.
class TSilentPrompter : public TPrompter
{
public:
    TMessageAnswer ShowMessage(const std::string&, TMessageType, TMessageButtons) override
    {
        return TMessageAnswer::OK;
    }
    std::vector<std::string> AskOpenFileNames(const TFileDialogOptions&) override { return {}; }
    std::optional<std::string> AskSaveFileName(const TFileDialogOptions&) override { return {}; }
};

void BM_ComputeUnknown(benchmark::State& state)
{
    TSilentPrompter prompter;
    TSetupModel model(prompter);
    model.LoadSetup(TSetupValues{});
    model.FinishLoad(EncodeDate(2026, 1, 1));
    model.ChangeUnknownValue(static_cast<TUnknownValue>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.ComputeUnknown());
        // Put the default setup back so that every round solves the same problem.
        state.PauseTiming();
        model.LoadSetup(TSetupValues{});
        model.ChangeUnknownValue(static_cast<TUnknownValue>(state.range(0)));
        state.ResumeTiming();
    }
}
// Every unknown: present value, future value, instalment, rate, years, months, instalments.
BENCHMARK(BM_ComputeUnknown)->DenseRange(0, 6);

} // namespace
