#include "BenchSupport.h"
#include "models/TableDocument.h"
#include "models/TableDocumentStore.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The benchmarks never save.
TQelFileStore Store;

// A document over a fresh copy of the daily table; made outside the timing.
std::unique_ptr<TTableDocument> DailyDocument()
{
    TQelDocument doc;
    DailyTable().CopyTo(doc.Table);
    doc.Table.Recalculate(1);
    return std::make_unique<TTableDocument>(std::move(doc), Store, nullptr);
}

// The row an edit starts at: 0 near the end of the table (in its last 10,000 rows), 1 at row 5.
std::size_t EditRow(const TQelTable& table, std::int64_t where)
{
    return where == 0 ? table.Count() - 5000 : 5;
}

// The edit: a new instalment on the row's date, after it, and the recalculation from there.
std::size_t Insert(TQelTable& table, std::size_t row)
{
    const TDate date = table.GetDate(row);
    const std::size_t first = table.FirstRowAfter(date);
    table.InsertInstalment(first, date, TMoney(1000000), 0.0005L);
    table.Recalculate(first);
    return first;
}

void RunInsert(TTableDocument& doc, std::size_t row)
{
    TCommandScope scope;
    scope.FirstRow = doc.Table().FirstRowAfter(doc.Table().GetDate(row));
    doc.RunCommand("New Installments", scope, [row](TQelDocument& d) {
        Insert(d.Table, row);
        return true;
    });
}

// Undo and redo of one edit: the pair is timed; the bytes the step keeps are reported.
void BM_UndoRedoDaily(benchmark::State& state)
{
    const auto doc = DailyDocument();
    RunInsert(*doc, EditRow(doc->Table(), state.range(0)));
    state.counters["step_bytes"] = static_cast<double>(doc->HistoryBytes());
    for (auto _ : state) {
        doc->Undo();
        doc->Redo();
        benchmark::DoNotOptimize(doc->Table().Count());
    }
}
// 0: an edit in the last 10,000 rows; 1: an edit at row 5 (every row changes).
BENCHMARK(BM_UndoRedoDaily)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedoDaily)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Undo alone of the edit at row 5.
void BM_UndoEarlyEditDaily(benchmark::State& state)
{
    const auto doc = DailyDocument();
    RunInsert(*doc, 5);
    for (auto _ : state) {
        doc->Undo();
        state.PauseTiming();
        doc->Redo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoEarlyEditDaily)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same edit done on the bare table (range(1) 0) and as a document command with its
// transaction and undo step (range(1) 1); the difference is what the transaction adds.
void BM_EditDaily(benchmark::State& state)
{
    const auto doc = DailyDocument();
    TQelTable bare;
    doc->Table().CopyTo(bare);
    bare.Recalculate(1);
    const std::size_t row = EditRow(bare, state.range(0));
    const bool transaction = state.range(1) == 1;
    for (auto _ : state) {
        if (transaction) {
            RunInsert(*doc, row);
            state.PauseTiming();
            doc->Undo();
            state.ResumeTiming();
        } else {
            const std::size_t first = Insert(bare, row);
            state.PauseTiming();
            bare.Recalculate(bare.DeleteInstalments({first}));
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_EditDaily)->Args({0, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_EditDaily)->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
