#include "table/RowDecoder.h"

#include "widgets/AppPrompter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QStatusBar>

#include <exception>

namespace {

// A slice ends after about this long, so that input and painting wait no longer than a frame.
constexpr qint64 kSliceMilliseconds = 12;
// Rows between two looks at the clock. The file's pages of the rows read are let go after each
// step, so a step's pages (about 180 KiB here) are what the read holds above the table itself.
constexpr std::size_t kRowsPerStep = 2048;
constexpr int kProgressSteps = 1000;
// The least time between two reports of new rows to the window.
constexpr qint64 kTellMilliseconds = 250;

} // namespace

TRowDecoder::TRowDecoder(TTableDecode decode, TQelTable& table, QStatusBar* statusBar,
                         const QString& fileName, QObject* parent)
    : QObject(parent), FDecode(std::move(decode)), FTable(table), FStatusBar(statusBar),
      FFileName(QFileInfo(fileName).fileName()), FToldRows(table.Count())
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

void TRowDecoder::ReadToEnd()
{
    TBusyCursor busy;
    FToEnd = true;
    Slice();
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
    if (FFailed)
        return;
    QElapsedTimer clock;
    clock.start();
    bool done = FDecode.Done();
    try {
        while (!done && (FToEnd || clock.elapsed() < kSliceMilliseconds))
            done = FDecode.Continue(FTable, kRowsPerStep);
    } catch (const std::exception& error) {
        // Nothing may leave a slice run by the event loop; the window decides what follows.
        FFailed = true;
        FTimer.stop();
        delete FBar;
        emit Failed(QString::fromUtf8(error.what()));
        return;
    }
    ShowProgress();
    // The list lays out all its rows again for every insertion: it hears of new rows a few
    // times a second, not after every slice.
    if (FTable.Count() > FToldRows &&
        (done || !FTold.isValid() || FTold.elapsed() >= kTellMilliseconds)) {
        const std::size_t first = FToldRows;
        FToldRows = FTable.Count();
        FTold.start();
        emit RowsAdded(first);
    }
    if (done) {
        FTimer.stop();
        delete FBar;
        emit Finished();
    }
}
