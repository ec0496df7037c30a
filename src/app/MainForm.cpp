#include "MainForm.h"

#include <QMdiArea>
#include <QStatusBar>

TfmMain::TfmMain(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tallyrate"));
    setObjectName(QStringLiteral("fmMain"));
    FMdiArea = new QMdiArea(this);
    FMdiArea->setObjectName(QStringLiteral("MdiArea"));
    FMdiArea->setAccessibleName(QStringLiteral("Open tables"));
    setCentralWidget(FMdiArea);
    statusBar()->setAccessibleName(QStringLiteral("Status"));
    resize(1024, 700);
}
