#include "table/RowDecoder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QStatusBar>

namespace {

// A slice ends after about this long, so that input and painting wait no longer than a frame.
constexpr qint64 kSliceMilliseconds = 12;
// Rows between two looks at the clock.
constexpr std::size_t kRowsPerStep = 8192;
constexpr int kProgressSteps = 1000;

} // namespace

TRowDecoder::TRowDecoder(TTableDecode decode, TQelTable& table, QStatusBar* statusBar,
                         const QString& fileName, QObject* parent)
    : QObject(parent), FDecode(std::move(decode)), FTable(table), FStatusBar(statusBar),
      FFileName(QFileInfo(fileName).fileName())
{
    if (statusBar) {
        FBar = new QProgressBar(statusBar);
        FBar->setObjectName(QStringLiteral("pbReadingTable"));
        FBar->setAccessibleName(QStringLiteral("Reading table"));
        FBar->setRange(0, kProgressSteps);
        FBar->setFormat(QStringLiteral("Reading %1: %p%").arg(FFileName));
        FBar->setFixedWidth(260);
        statusBar->addPermanentWidget(FBar);
        FBar->show();
    }
    ShowProgress();
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, &TRowDecoder::Slice);
    FTimer.start();
}

TRowDecoder::~TRowDecoder()
{
    delete FBar;
}

void TRowDecoder::ShowRefusal() const
{
    if (FStatusBar)
        FStatusBar->showMessage(
            QStringLiteral("Still reading %1: edits, saving, printing and exports are "
                           "available when the whole table is read.")
                .arg(FFileName),
            8000);
}

void TRowDecoder::ShowProgress()
{
    if (FBar && FDecode.Count() > 0)
        FBar->setValue(int(double(FDecode.Decoded()) / double(FDecode.Count()) * kProgressSteps));
}

void TRowDecoder::Slice()
{
    const std::size_t first = FTable.Count();
    QElapsedTimer clock;
    clock.start();
    bool done = FDecode.Done();
    while (!done && clock.elapsed() < kSliceMilliseconds)
        done = FDecode.Continue(FTable, kRowsPerStep);
    ShowProgress();
    if (FTable.Count() > first)
        emit RowsAdded(first);
    if (done) {
        FTimer.stop();
        delete FBar;
        emit Finished();
    }
}
