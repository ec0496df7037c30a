// The charts of the daily 10,000-year table (3,650,001 rows), drawn as the Charts page draws
// them: into a picture of a typical on-screen size through the one renderer.
#include "BenchSupport.h"
#include "models/ChartModel.h"
#include "widgets/ChartRenderer.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kWidth = 900; // a maximised table window's chart at 1280 by 800
constexpr int kHeight = 480;

double Draw(TChartModel& model, TChartKind kind, QImage& image)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    TChartStyle style;
    style.Font = QFont(QStringLiteral("DejaVu Sans"), 9);
    style.Device = &image;
    TChartMarks marks;
    marks.Readout = model.Table().Count() / 3;
    TChartRenderer renderer(model, kind);
    const TChartLayout layout = renderer.LayOut(QRectF(image.rect()), style);
    renderer.Draw(painter, layout, style, marks);
    return layout.Plot.width();
}

// The first chart of a page just opened: nothing kept yet, every row read.
void BM_ChartFirstDrawDaily(benchmark::State& state)
{
    const TQelTable& table = DailyTable();
    const auto kind = kChartKinds[static_cast<std::size_t>(state.range(0))];
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        TChartModel model(table);
        benchmark::DoNotOptimize(Draw(model, kind, image));
    }
    state.SetLabel(ChartKindText(kind));
}
BENCHMARK(BM_ChartFirstDrawDaily)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A resize: a width not drawn before, so the rows are reduced again; the value range is kept.
void BM_ChartResizeDaily(benchmark::State& state)
{
    const TQelTable& table = DailyTable();
    const auto kind = kChartKinds[static_cast<std::size_t>(state.range(0))];
    TChartModel model(table);
    int step = 0;
    for (auto _ : state) {
        QImage image(kWidth - 200 + (step++ % 400), kHeight, QImage::Format_ARGB32_Premultiplied);
        benchmark::DoNotOptimize(Draw(model, kind, image));
    }
    state.SetLabel(ChartKindText(kind));
}
BENCHMARK(BM_ChartResizeDaily)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Hovering: the same size again, from the kept columns.
void BM_ChartRepaintDaily(benchmark::State& state)
{
    const TQelTable& table = DailyTable();
    TChartModel model(table);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    Draw(model, TChartKind::Balance, image);
    const std::size_t passes = model.PassCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(Draw(model, TChartKind::Balance, image));
    if (model.PassCount() != passes)
        state.SkipWithError("a repaint at the same size read the rows again");
}
BENCHMARK(BM_ChartRepaintDaily)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Pictures need fonts, and fonts a GUI application, but no display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
