// The table window while the rows of a large file are still being read: the rows appear as
// they come, and the commands that would see only part of the table wait.
#include "table/TableForm.h"

#include "table/ChartPage.h"
#include "table/TableListModels.h"
#include "widgets/AppPrompter.h"
#include "widgets/QtText.h"

#include <QAction>
#include <QTabWidget>

void TfmTable::ReadRest(TTableDecode decode, QStatusBar* statusBar)
{
    FDecoder = new TRowDecoder(std::move(decode), FDoc->TableBeingRead(), statusBar,
                               Q(FDoc->FileName()), this);
    connect(FDecoder, &TRowDecoder::RowsAdded, this, &TfmTable::RowsRead);
    connect(FDecoder, &TRowDecoder::Finished, this, &TfmTable::ReadFinished);
    connect(FDecoder, &TRowDecoder::Failed, this, &TfmTable::ReadFailed);
    // The summary, the accumulations and the charts are of the whole table: showing one of
    // them reads the remaining rows at once.
    connect(PageControl, &QTabWidget::currentChanged, FDecoder, [this] {
        QWidget* page = PageControl->currentWidget();
        if (Reading() && (page == tsSummary || page == tsCumulatives || page == tsCharts))
            FDecoder->ReadToEnd();
    });
    EnableWholeTableCommands(false);
    UpdateCommands();
}

bool TfmTable::ReadingRefused() const
{
    if (!Reading())
        return false;
    FDecoder->ShowRefusal();
    return true;
}

void TfmTable::RowsRead(std::size_t first)
{
    RefreshSchedule(int(first));
}

void TfmTable::ReadFinished()
{
    FDecoder->deleteLater();
    FDecoder = nullptr;
    // What was worked out from the first rows is worked out again from all of them.
    AttachBaseline();
    FSummaryStale = true;
    FCumulativesStale = true;
    tsCharts->TableChanged();
    QWidget* page = PageControl->currentWidget();
    if (page == tsSummary)
        RefreshSummary();
    else if (page == tsCumulatives)
        RefreshCumulatives();
    EnableWholeTableCommands(true);
    UpdateCommands();
}

void TfmTable::ReadFailed(const QString& message)
{
    // Part of a table must never be saved over the file: the window goes without asking, and
    // every command that needs the whole table stays refused until it has gone.
    FDiscarding = true;
    ShowError(FPrompter,
              message + QStringLiteral("\n\nOnly part of the table could be read, so its window "
                                       "closes without saving; the file was not changed."));
    QMetaObject::invokeMethod(this, &TfmTable::Discard, Qt::QueuedConnection);
}

void TfmTable::EnableWholeTableCommands(bool enabled)
{
    // Modify, Delete and Bring balance to follow the selection (UpdateCommands).
    for (QAction* action :
         {acNewInstalments, acNewIntRate, acPayOffEarly, acRecast, acSetAsBaseline})
        action->setEnabled(enabled);
}

void TfmTable::ReadToEndBeforeSaving()
{
    if (Reading() && FDoc->Modified())
        FDecoder->ReadToEnd();
}
