/*
 * Shows the HTML help pages built into the resources in a top-level window, with Contents and Back
 * buttons above a text browser. ShowPage loads a page by name from "qrc:/help/" and brings the
 * window to the front; Contents goes to index.html through it. Back follows the browser's history
 * and is enabled only while there is a page to go back to.
 */
#include "HelpForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

static void InitHelpResources()
{
    // The pages live in the GUI library's resources; a static library must register them.
    Q_INIT_RESOURCE(help);
}

// The Qt::Window flag makes the form a window of its own, even though it has a parent.
THelpForm::THelpForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    InitHelpResources();
    setObjectName(QStringLiteral("fmHelp"));
    setWindowTitle(QStringLiteral("Tallyrate Help"));
    FBrowser = new QTextBrowser(this);
    FBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    FBrowser->setAccessibleName(QStringLiteral("Help page"));
    // Links to outside pages open in the system's browser instead of inside the help window.
    FBrowser->setOpenExternalLinks(true);
    // Relative links inside the pages resolve against the help resources.
    FBrowser->setSearchPaths({QStringLiteral(":/help")});
    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    contents->setAccessibleName(QStringLiteral("Contents"));
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    back->setAccessibleName(QStringLiteral("Back"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(FBrowser);
    connect(contents, &QPushButton::clicked, this,
            [this] { ShowPage(QStringLiteral("index.html")); });
    connect(back, &QPushButton::clicked, FBrowser, &QTextBrowser::backward);
    connect(FBrowser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    // backwardAvailable is sent only on a change, so Back starts disabled: before any navigation
    // there is nothing to go back to.
    back->setEnabled(false);
    resize(640, 560);
}

void THelpForm::ShowPage(const QString& page)
{
    // The page may carry an anchor: "tablewindow.html#undo" becomes
    // "qrc:/help/tablewindow.html#undo".
    FBrowser->setSource(QUrl(QStringLiteral("qrc:/help/") + page));
    show();
    raise();
    activateWindow();
}
