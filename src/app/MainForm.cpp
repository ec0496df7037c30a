/*
 * Hosts the table windows in an MDI area and builds the actions, menus and toolbar that drive
 * them; table commands reach the active table window through OnActive, which runs them under
 * Guarded so a failure is reported through the prompter. FWindows lists the table windows still
 * live, and ActiveTableWindow and TableWindows return only windows in that list, so a closing
 * window stops taking commands before its sub-window goes away. A new window goes through
 * CreateTableWindow, SetDocument and ShowTableWindow; if a guarded step fails it is taken out of
 * FWindows and deleted. UpdateTableCommands hides the table-only commands while no table is open,
 * and the recent-files list feeds both the Reopen menu and the Open button's drop-down.
 */
#include "app/MainForm.h"

#include "app/AboutForm.h"
#include "app/UpdateCheck.h"
#include "engine/Utilities.h"
#include "export/CSVOptionsForm.h"
#include "export/ExportForm.h"
#include "persistence/SetupFile.h"
#include "print/ReportForm.h"
#include "setup/PreferencesForm.h"
#include "setup/TableSetupForm.h"
#include "setup/TableSetupOptionsForm.h"
#include "table/PasswordForm.h"
#include "widgets/ActionSupport.h"
#include "widgets/AppPrompter.h"
#include "widgets/HelpForm.h"
#include "widgets/nvrzListView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// The table setup wizard, started on a setup file or (empty) on the default setup; the setup
// it ends with, or nothing when the user cancelled.
std::optional<TTableSetup> RunSetupWizard(TPrompter& prompter, QWidget* parent,
                                          const QString& setupFile)
{
    // Only an accepted wizard yields a setup; Cancel gives nothing, and NewTable then stops
    // without creating a window.
    TfmTableSetup wizard(prompter, parent);
    wizard.SetSetupFileName(setupFile);
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    TTableSetup setup;
    wizard.GetSetup(setup);
    return setup;
}

// Doubles each '&' so menus show a name as written: "R&D.qel" becomes "R&&D.qel", which the menu
// shows as "R&D.qel" without making D a mnemonic.
QString Escaped(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

} // namespace

TfmMain::TfmMain(TPrompter& prompter, QWidget* parent) : QMainWindow(parent), FPrompter(prompter)
{
    setWindowTitle(QStringLiteral("Tallyrate"));
    setObjectName(QStringLiteral("fmMain"));
    // Every window of the program, the table windows inside this one included, carries its icon.
    QApplication::setWindowIcon(ApplicationIcon());
    FMdiArea = new QMdiArea(this);
    FMdiArea->setObjectName(QStringLiteral("MdiArea"));
    FMdiArea->setAccessibleName(QStringLiteral("Open tables"));
    // The empty area behind the table windows is painted with the palette's highlight colour.
    FMdiArea->setBackground(palette().brush(QPalette::Active, QPalette::Highlight));
    setCentralWidget(FMdiArea);
    statusBar()->setAccessibleName(QStringLiteral("Status"));
    // Kept in a member that NewTable calls, so the wizard runs with this window's prompter
    // whenever a table is created.
    SetupWizard = [this](QWidget* parent, const QString& setupFile) {
        return RunSetupWizard(FPrompter, parent, setupFile);
    };

    // Actions must exist before menus and toolbar add them; BuildMenus also creates pmRecentFiles,
    // which BuildToolbar attaches to the Open button, and the miReopen items that
    // RebuildReopenMenu fills below.
    BuildActions();
    BuildMenus();
    BuildToolbar();
    // F1 shows the help of the window and page in front, the contents command the contents.
    qApp->installEventFilter(new THelpKey(this));
    // Activation tells the table window it is now in front and refreshes the Undo and Redo texts;
    // sub is null when no sub-window is active, and then only the edit commands are updated.
    connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (auto* window = sub ? qobject_cast<TfmTable*>(sub->widget()) : nullptr)
            window->FormActivate();
        UpdateEditCommands();
    });

    // The stored list is loaded before the menu is rebuilt, so the Reopen items show the stored
    // names from the start.
    FRecentFiles.Load();
    RebuildReopenMenu();
    FDefaultFolder = QString::fromStdString(TSettingsFileLocation().FileLocation());
    // With no windows open UpdateTableCommands computes false; starting from true makes the two
    // differ, so the first call really hides the table-only commands, the Edit menu and the
    // Installments menu.
    FCommandsShown = true;
    UpdateTableCommands();
    resize(1024, 700);
}

TfmMain::~TfmMain()
{
    // The windows go after the members: their activation must not reach the main window.
    disconnect(FMdiArea, nullptr, this, nullptr);
}

void TfmMain::BuildActions()
{
    acAppPreferences = MakeAction(this, "acAppPreferences", QStringLiteral("&Preferences..."));
    acAppExit = MakeAction(this, "acAppExit", QStringLiteral("E&xit"));
    // Ctrl+Q first, so the menu shows the key a new user tries; Alt+F4 stays for old hands.
    acAppExit->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::ALT | Qt::Key_F4)});
    acTableNew =
        MakeAction(this, "acTableNew", QStringLiteral("&New..."), QStringLiteral("New table..."));
    // Two keys: Ctrl+Insert and the platform's standard New key.
    acTableNew->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Insert), QKeySequence::New});
    acTableNew->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    acTableOpen = MakeAction(this, "acTableOpen", QStringLiteral("&Open..."),
                             QStringLiteral("Open table..."));
    acTableOpen->setShortcut(QKeySequence::Open);
    acTableOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    acTableDuplicate = MakeAction(this, "acTableDuplicate", QStringLiteral("&Duplicate"));
    acTableSave =
        MakeAction(this, "acTableSave", QStringLiteral("&Save"), QStringLiteral("Save table"));
    acTableSave->setShortcut(QKeySequence::Save);
    acTableSaveAs = MakeAction(this, "acTableSaveAs", QStringLiteral("Save &as..."));
    // Spelled out: the standard Save As key is empty on some platforms' key schemes.
    acTableSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    acTableExport = MakeAction(this, "acTableExport", QStringLiteral("&Export..."));
    acTablePrint =
        MakeAction(this, "acTablePrint", QStringLiteral("&Print..."), QStringLiteral("Reports..."));
    acTablePrint->setShortcut(QKeySequence::Print);
    acTableExportPdf = MakeAction(this, "acTableExportPdf", QStringLiteral("Export P&DF..."));
    acTableBalance = MakeAction(this, "acTableBalance", QStringLiteral("&Balance as of..."));
    acTableSetupOptions = MakeAction(this, "acTableSetupOptions", QStringLiteral("Pr&operties..."),
                                     QStringLiteral("Table properties..."));
    acTableSetupOptions->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    acTablePassword = MakeAction(this, "acTablePassword", QStringLiteral("Pass&word..."),
                                 QStringLiteral("Set / Change password..."));
    acTablePassword->setIcon(QIcon::fromTheme(QStringLiteral("dialog-password"),
                                              style()->standardIcon(QStyle::SP_DialogYesButton)));
    acTableClose = MakeAction(this, "acTableClose", QStringLiteral("&Close"));
    acTableClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    acEditUndo = MakeAction(this, "acEditUndo", QStringLiteral("&Undo"));
    acEditUndo->setShortcuts(QKeySequence::Undo);
    acEditUndo->setIconText(QStringLiteral("Undo"));
    acEditUndo->setIcon(
        QIcon::fromTheme(QStringLiteral("edit-undo"), style()->standardIcon(QStyle::SP_ArrowBack)));
    acEditUndo->setWhatsThis(
        QStringLiteral("Takes the table's last change back; the menu names the change."));
    acEditRedo = MakeAction(this, "acEditRedo", QStringLiteral("&Redo"));
    acEditRedo->setShortcuts(QKeySequence::Redo);
    acEditRedo->setIconText(QStringLiteral("Redo"));
    acEditRedo->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo"),
                                         style()->standardIcon(QStyle::SP_ArrowForward)));
    acEditRedo->setWhatsThis(
        QStringLiteral("Makes the change last taken back again; the menu names the change."));
    acWindowTile = MakeAction(this, "acWindowTile", QStringLiteral("&Tile"));
    acWindowTile->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    acWindowCascade = MakeAction(this, "acWindowCascade", QStringLiteral("&Cascade"));
    acWindowCascade->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4));
    acWindowArrangeIcons =
        MakeAction(this, "acWindowArrangeIcons", QStringLiteral("Arra&nge icons"));
    acWindowClose = MakeAction(this, "acWindowClose", QStringLiteral("C&lose"));
    acWindowMinimizeAll = MakeAction(this, "acWindowMinimizeAll", QStringLiteral("&Minimize all"));
    acWindowCloseAll = MakeAction(this, "acWindowCloseAll", QStringLiteral("Close &all"));
    miInstallNew = MakeAction(this, "miInstallNew", QStringLiteral("&New..."),
                              QStringLiteral("New installments..."));
    // Plain Insert, without a modifier, adds installments in the active table.
    miInstallNew->setShortcut(QKeySequence(Qt::Key_Insert));
    miInstallNew->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    miInstallEdit = MakeAction(this, "miInstallEdit", QStringLiteral("&Modify..."),
                               QStringLiteral("Modify installments..."));
    // Qt's Enter is the keypad key; the main Enter key is Return.
    miInstallEdit->setShortcuts(
        {QKeySequence(Qt::SHIFT | Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::Key_Enter)});
    miInstallEdit->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    miInstallDel = MakeAction(this, "miInstallDel", QStringLiteral("&Delete..."),
                              QStringLiteral("Delete installments..."));
    // Shift+Delete, so plain Delete stays free for editing text in the table window.
    miInstallDel->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    miInstallDel->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    miInstallSetBal = MakeAction(this, "miInstallSetBal", QStringLiteral("&Bring balance to..."));
    miInstallPayOff = MakeAction(this, "miInstallPayOff", QStringLiteral("Pay off &early"));
    miInstallRecast = MakeAction(this, "miInstallRecast", QStringLiteral("&Recast..."));
    miInstallBaseline = MakeAction(this, "miInstallBaseline", QStringLiteral("Set as base&line"));
    miCheckForUpdates = MakeAction(this, "miCheckForUpdates", QStringLiteral("Check for &updates"));
    mnHContent = MakeAction(this, "mnHContent", QStringLiteral("&Contents"));
    mnHContent->setShortcut(QKeySequence::HelpContents);
    mnTechSupp = MakeAction(this, "mnTechSupp", QStringLiteral("&Technical Support on the Web"));
    mnHAbout = MakeAction(this, "mnHAbout", QStringLiteral("&About Tallyrate..."));
    sbTableSave =
        MakeAction(this, "sbTableSave", QStringLiteral("Save"), QStringLiteral("Save table"));
    sbTableSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    sbTablePrint =
        MakeAction(this, "sbTablePrint", QStringLiteral("Print"), QStringLiteral("Print table..."));
    sbTablePrint->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));

    connect(acAppExit, &QAction::triggered, this, &QWidget::close);
    connect(acAppPreferences, &QAction::triggered, this, &TfmMain::acAppPreferencesExecute);
    connect(miCheckForUpdates, &QAction::triggered, this, &TfmMain::miCheckForUpdatesClick);
    connect(acTableNew, &QAction::triggered, this, [this] { NewTable(QString()); });
    connect(acTableOpen, &QAction::triggered, this, &TfmMain::acTableOpenExecute);
    connect(acTableDuplicate, &QAction::triggered, this, &TfmMain::Duplicate);
    connect(acTableSave, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->Save(); }); });
    // The toolbar's Save only triggers the menu's Save, so both run one handler and stay in step;
    // the toolbar's Print works the same way below.
    connect(sbTableSave, &QAction::triggered, acTableSave, &QAction::trigger);
    connect(acTableSaveAs, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->SaveAs(); }); });
    connect(acTableExport, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->Export(); }); });
    connect(acTablePrint, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->Print(); }); });
    connect(sbTablePrint, &QAction::triggered, acTablePrint, &QAction::trigger);
    connect(acTableExportPdf, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->Print(true); }); });
    connect(acTableBalance, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->ShowBalanceAsOf(); }); });
    connect(acTableSetupOptions, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->EditProperties(); }); });
    connect(acTablePassword, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->EditPassword(); }); });
    // Both Close commands close the active sub-window, which goes through the table window's own
    // closing.
    connect(acTableClose, &QAction::triggered, FMdiArea, &QMdiArea::closeActiveSubWindow);
    connect(acWindowClose, &QAction::triggered, FMdiArea, &QMdiArea::closeActiveSubWindow);
    connect(acEditUndo, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->Undo(); }); });
    connect(acEditRedo, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->Redo(); }); });
    connect(acWindowTile, &QAction::triggered, FMdiArea, &QMdiArea::tileSubWindows);
    connect(acWindowCascade, &QAction::triggered, FMdiArea, &QMdiArea::cascadeSubWindows);
    connect(acWindowArrangeIcons, &QAction::triggered, this, &TfmMain::ArrangeIcons);
    // Minimizes every sub-window, active or not.
    connect(acWindowMinimizeAll, &QAction::triggered, this, [this] {
        for (QMdiSubWindow* sub : FMdiArea->subWindowList())
            sub->showMinimized();
    });
    connect(acWindowCloseAll, &QAction::triggered, this, &TfmMain::CloseAll);
    connect(miInstallNew, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->NewInstalments(); }); });
    connect(miInstallEdit, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->ModifyInstalments(); }); });
    connect(miInstallDel, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->DeleteInstalments(); }); });
    connect(miInstallSetBal, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->BringBalanceTo(); }); });
    connect(miInstallPayOff, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->PayOffEarly(); }); });
    connect(miInstallRecast, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->Recast(); }); });
    connect(miInstallBaseline, &QAction::triggered, this,
            [this] { OnActive([](TfmTable* w) { w->SetAsBaseline(); }); });
    connect(mnHContent, &QAction::triggered, this,
            [this] { ShowHelp(QStringLiteral("index.html")); });
    connect(mnTechSupp, &QAction::triggered, this, [this] {
        // Guarded reports a failure to open the support shortcut through the prompter instead of
        // letting it escape the slot.
        Guarded(FPrompter, [] {
            OpenInternetShortcut(QString::fromStdString(ProgramDataFolder()) +
                                 QStringLiteral("Support.url"));
        });
    });
    connect(mnHAbout, &QAction::triggered, this, [this] { ShowAbout(false); });
    // Commands that only make sense with a table open; UpdateTableCommands hides them all while
    // none is, and BuildToolbar appends its separators here too.
    FTableOnly = {acTableSave,         acTableSaveAs,   acTableExport,   acTableDuplicate,
                  acTableSetupOptions, acTablePassword, acTablePrint,    acTableBalance,
                  acTableClose,        sbTableSave,     sbTablePrint,    miInstallNew,
                  miInstallEdit,       miInstallDel,    miInstallSetBal, acEditUndo,
                  acEditRedo,          miInstallPayOff, miInstallRecast, miInstallBaseline,
                  acTableExportPdf};
}

void TfmMain::BuildMenus()
{
    QMenu* application = menuBar()->addMenu(QStringLiteral("&Application"));
    application->addAction(acAppPreferences);
    application->addSeparator();
    application->addAction(miCheckForUpdates);
    application->addSeparator();
    application->addAction(acAppExit);

    QMenu* table = menuBar()->addMenu(QStringLiteral("&Table"));
    table->setObjectName(QStringLiteral("mnTable"));
    table->addAction(acTableNew);
    table->addAction(acTableOpen);
    miTableReopen = table->addMenu(QStringLiteral("&Reopen"));
    miTableReopen->setObjectName(QStringLiteral("miTableReopen"));
    pmRecentFiles = new QMenu(this);
    pmRecentFiles->setObjectName(QStringLiteral("pmRecentFiles"));
    // kCount slots are made once in both the Reopen menu and the drop-down; RebuildReopenMenu sets
    // their texts and visibility, and the captured position p makes Reopen look up the file that
    // is at that slot when clicked.
    for (int p = 0; p < TRecentFiles::kCount; ++p) {
        QAction* reopen = miTableReopen->addAction(QString());
        reopen->setObjectName(QStringLiteral("miReopen%1").arg(p));
        QAction* recent = pmRecentFiles->addAction(QString());
        recent->setObjectName(QStringLiteral("miRecent%1").arg(p));
        connect(reopen, &QAction::triggered, this, [this, p] { Reopen(p); });
        connect(recent, &QAction::triggered, this, [this, p] { Reopen(p); });
        miReopen.push_back(reopen);
        miRecent.push_back(recent);
    }
    table->addAction(acTableDuplicate);
    table->addSeparator();
    table->addAction(acTableSave);
    table->addAction(acTableSaveAs);
    table->addAction(acTableExport);
    table->addAction(acTablePrint);
    table->addAction(acTableExportPdf);
    table->addSeparator();
    table->addAction(acTableBalance);
    table->addSeparator();
    table->addAction(acTableSetupOptions);
    table->addAction(acTablePassword);
    table->addSeparator();
    table->addAction(acTableClose);

    mnEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnEdit->setObjectName(QStringLiteral("mnEdit"));
    mnEdit->addAction(acEditUndo);
    mnEdit->addAction(acEditRedo);

    miInstallments = menuBar()->addMenu(QStringLiteral("&Installments"));
    miInstallments->setObjectName(QStringLiteral("miInstallments"));
    miInstallments->addAction(miInstallNew);
    miInstallments->addAction(miInstallEdit);
    miInstallments->addAction(miInstallDel);
    miInstallments->addSeparator();
    miInstallments->addAction(miInstallSetBal);
    miInstallments->addSeparator();
    miInstallments->addAction(miInstallPayOff);
    miInstallments->addAction(miInstallRecast);
    miInstallments->addAction(miInstallBaseline);

    mnWindow = menuBar()->addMenu(QStringLiteral("&Window"));
    mnWindow->setObjectName(QStringLiteral("mnWindow"));
    // Rebuilt each time it opens, so the list of windows and the check mark on the active one are
    // current.
    connect(mnWindow, &QMenu::aboutToShow, this, &TfmMain::RebuildWindowMenu);
    // Built once now as well, so the window commands are in the menu before it is first opened.
    RebuildWindowMenu();

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(mnHContent);
    help->addAction(mnTechSupp);
    help->addSeparator();
    help->addAction(mnHAbout);
}

void TfmMain::BuildToolbar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("RzToolbar2"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addAction(acTableNew);
    // The toolbar button for New gets an object name of its own, distinct from the action's.
    bar->widgetForAction(acTableNew)->setObjectName(QStringLiteral("sbTableNew"));
    // A split button: clicking it runs Open, its arrow shows the recent files from pmRecentFiles.
    mbTableOpen = new QToolButton(bar);
    mbTableOpen->setObjectName(QStringLiteral("mbTableOpen"));
    mbTableOpen->setDefaultAction(acTableOpen);
    mbTableOpen->setMenu(pmRecentFiles);
    mbTableOpen->setPopupMode(QToolButton::MenuButtonPopup);
    mbTableOpen->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mbTableOpen->setAccessibleName(QStringLiteral("Open table"));
    bar->addWidget(mbTableOpen);
    // Separators are hidden with the table-only buttons, so no bare separators remain beside New
    // and Open while no table is open.
    FTableOnly.push_back(bar->addSeparator());
    bar->addAction(sbTableSave);
    bar->addAction(sbTablePrint);
    FTableOnly.push_back(bar->addSeparator());
    for (const auto& [action, name] :
         {std::pair{acEditUndo, "sbEditUndo"}, std::pair{acEditRedo, "sbEditRedo"}}) {
        bar->addAction(action);
        QWidget* button = bar->widgetForAction(action);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(action->iconText());
        // The Undo and Redo buttons carry the help page for undo, for the F1 handling installed in
        // the constructor.
        button->setProperty(kHelpPageProperty, QStringLiteral("tablewindow.html#undo"));
    }
    FTableOnly.push_back(bar->addSeparator());
    bar->addAction(acTableSetupOptions);
    bar->addAction(acTablePassword);
    FTableOnly.push_back(bar->addSeparator());
    bar->addAction(miInstallNew);
    bar->addAction(miInstallEdit);
    bar->addAction(miInstallDel);
}

void TfmMain::RebuildReopenMenu()
{
    const QStringList& files = FRecentFiles.Files();
    for (int p = 0; p < TRecentFiles::kCount; ++p) {
        // Slots past the number of stored files are hidden: with two files, slots 0 and 1 show "&0
        // name" and "&1 name" and the rest are hidden.
        const bool used = p < files.size();
        const QString name = used ? files.at(p) : QString();
        miReopen[std::size_t(p)]->setText(QStringLiteral("&%1 ").arg(p) + Escaped(name));
        miReopen[std::size_t(p)]->setVisible(used);
        miRecent[std::size_t(p)]->setText(Escaped(name));
        miRecent[std::size_t(p)]->setVisible(used);
    }
    // With an empty list the whole Reopen submenu is disabled.
    miTableReopen->setEnabled(!files.isEmpty());
}

void TfmMain::RebuildWindowMenu()
{
    // clear drops the per-window items made on the last opening; the six window commands are added
    // back each time ahead of them.
    mnWindow->clear();
    for (QAction* action : {acWindowTile, acWindowCascade, acWindowArrangeIcons, acWindowClose,
                            acWindowMinimizeAll, acWindowCloseAll})
        mnWindow->addAction(action);
    const QList<QMdiSubWindow*> subs = FMdiArea->subWindowList();
    if (!subs.isEmpty())
        mnWindow->addSeparator();
    int n = 1;
    for (QMdiSubWindow* sub : subs) {
        QString title = sub->windowTitle();
        // "[*]" is Qt's placeholder for the modified mark in window titles; the menu shows the
        // plain title.
        title.remove(QStringLiteral("[*]"));
        // Only the first nine windows get the mnemonics &1 to &9; later ones get none.
        QAction* item = mnWindow->addAction((n <= 9 ? QStringLiteral("&%1 ").arg(n) : QString()) +
                                            Escaped(title));
        item->setCheckable(true);
        item->setChecked(sub == FMdiArea->activeSubWindow());
        connect(item, &QAction::triggered, this,
                [this, sub] { FMdiArea->setActiveSubWindow(sub); });
        ++n;
    }
}

void TfmMain::UpdateTableCommands()
{
    // Both flags are false while the last window is closing; FClosingLast is reset on either
    // return path, so it affects a single call.
    const bool shown = !FWindows.empty() && !FClosingLast;
    const bool anyWindow = !FWindows.empty() && !FClosingLast;
    for (QAction* action :
         {acWindowTile, acWindowCascade, acWindowArrangeIcons, acWindowClose, acWindowMinimizeAll})
        action->setEnabled(anyWindow);
    // Visibility changes only when crossing between no table and some table; the window commands
    // above are refreshed on every call.
    if (shown == FCommandsShown) {
        FClosingLast = false;
        return;
    }
    FCommandsShown = shown;
    for (QAction* action : FTableOnly)
        action->setVisible(shown);
    // The Installments and Edit menus are hidden whole, not just their entries.
    miInstallments->menuAction()->setVisible(shown);
    mnEdit->menuAction()->setVisible(shown);
    acWindowCloseAll->setEnabled(shown);
    FClosingLast = false;
}

void TfmMain::UpdateEditCommands()
{
    TfmTable* window = ActiveTableWindow();
    const TTableDocument* document = window ? &window->Document() : nullptr;
    // An empty name means there is nothing to undo or redo: the action is disabled and shows the
    // bare verb. With an undo name "Delete installments" the menu reads "&Undo Delete
    // installments" and the tooltip "Undo Delete installments".
    const QString undo = document ? QString::fromStdString(document->UndoName()) : QString();
    const QString redo = document ? QString::fromStdString(document->RedoName()) : QString();
    const auto show = [](QAction* action, const QString& verb, const QString& command) {
        action->setEnabled(!command.isEmpty());
        const QString named = command.isEmpty() ? verb : verb + QLatin1Char(' ') + command;
        action->setText(QLatin1Char('&') + Escaped(named));
        action->setToolTip(named);
        action->setStatusTip(named);
    };
    show(acEditUndo, QStringLiteral("Undo"), undo);
    show(acEditRedo, QStringLiteral("Redo"), redo);
}

void TfmMain::HistoryChanged(TfmTable* window)
{
    // A history change in a window that is not in front leaves the Edit commands alone.
    if (window == ActiveTableWindow())
        UpdateEditCommands();
}

std::unique_ptr<TTableDocument> TfmMain::MakeDocument(TQelDocument document)
{
    auto created = std::make_unique<TTableDocument>(std::move(document), FFileStore, &FPrompter);
    // The lambda reads FDefaultFolder when called, so a folder changed later in Preferences
    // reaches documents already open.
    created->DefaultFolder = [this] { return FDefaultFolder.toStdString(); };
    return created;
}

std::optional<TQelDocument> TfmMain::TBusyFileStore::Read(const std::string& fileName,
                                                          const TPasswordPrompt& prompt)
{
    return FStore.Read(fileName, prompt);
}

void TfmMain::TBusyFileStore::Write(const TQelDocument& document, const std::string& fileName)
{
    // The wait cursor is restored when busy leaves scope, also when Write throws; Read passes
    // straight through without it.
    TBusyCursor busy;
    FStore.Write(document, fileName);
}

TfmTable* TfmMain::ActiveTableWindow() const
{
    // activeSubWindow is null while a window outside the MDI area, such as a dialog, is active;
    // currentSubWindow then still gives the table window the user was working in.
    QMdiSubWindow* sub = FMdiArea->activeSubWindow();
    if (!sub && !FMdiArea->subWindowList().isEmpty())
        sub = FMdiArea->currentSubWindow();
    auto* window = sub ? qobject_cast<TfmTable*>(sub->widget()) : nullptr;
    // A window that is closing no longer takes commands.
    for (const auto& live : FWindows)
        if (live == window)
            return window;
    return nullptr;
}

std::vector<TfmTable*> TfmMain::TableWindows() const
{
    std::vector<TfmTable*> windows;
    // Keeps the sub-windows' order and returns only windows still listed in FWindows.
    for (QMdiSubWindow* sub : FMdiArea->subWindowList())
        if (auto* window = qobject_cast<TfmTable*>(sub->widget()))
            for (const auto& live : FWindows)
                if (live == window)
                    windows.push_back(window);
    return windows;
}

template <typename F> void TfmMain::OnActive(F&& f)
{
    // Does nothing with no active window or one whose reading was refused; Guarded reports
    // anything the command throws.
    if (TfmTable* window = ActiveTableWindow(); window && !window->ReadingRefused())
        Guarded(FPrompter, [&] { f(window); });
}

TfmTable* TfmMain::CreateTableWindow()
{
    auto* window = new TfmTable(FPrompter, this);
    // FWindows holds QPointers, so an entry turns null when its window is deleted elsewhere;
    // TableWindowClosing drops such entries.
    FWindows.emplace_back(window);
    return window;
}

void TfmMain::ShowTableWindow(TfmTable* window)
{
    QMdiSubWindow* sub = FMdiArea->addSubWindow(window);
    // Closing the sub-window deletes it, and with it the table window that addSubWindow made its
    // child.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A sub-window draws the toolkit's own logo unless it is given an icon: the program's, set
    // once, whose pictures every window shares.
    sub->setWindowIcon(QApplication::windowIcon());
    window->AttachToSubWindow(sub);
    // The sub-window's own Close takes Ctrl+W too, which makes the key ambiguous and dead; the
    // table's Close command owns it, and the sub-window keeps Ctrl+F4.
    const QKeySequence closeKey(Qt::CTRL | Qt::Key_W);
    // For example, an action with Ctrl+W and Ctrl+F4 keeps only Ctrl+F4; actions without Ctrl+W
    // are left untouched.
    for (QAction* action : sub->systemMenu()->actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        if (keys.removeAll(closeKey) > 0)
            action->setShortcuts(keys);
    }
    // A size a layout gave the window wins over the opening size.
    const QSize stored = window->NormalSize();
    // A size from a layout is used only when valid; otherwise the fixed opening size applies.
    sub->resize(stored.isValid() ? stored : QSize(kOpeningFormWidth, kOpeningFormHeight));
    sub->show();
    // Runs after show so the list and sub-window report their real widths.
    ShowWholeSchedule(sub, window->lvInstalments);
    FMdiArea->setActiveSubWindow(sub);
    window->FormActivate();
}

void TfmMain::ShowWholeSchedule(QMdiSubWindow* sub, TnvrzListView* list)
{
    // A size stored by another machine, another font or a program without fonts may cut the
    // schedule's columns short: widen them to their texts, then the window to its columns, as
    // far as the main window allows.
    if (sub->isMaximized() || sub->isMinimized())
        return;
    list->FitColumnsToText();
    // For example, columns needing 900 pixels in a list 780 wide leave 120 missing; zero or less
    // means everything already fits.
    const int missing = list->FullWidth() - list->width();
    if (missing <= 0)
        return;
    const QRect area = FMdiArea->viewport()->rect();
    // Continuing the example: a sub-window 800 wide at x 40 in an area 880 wide becomes min(920,
    // 880) = 880 wide, and left becomes max(0, min(40, 0)) = 0, so it stays inside the area.
    const int width = std::min(sub->width() + missing, area.width());
    const int left = std::max(0, std::min(sub->x(), area.width() - width));
    sub->setGeometry(left, sub->y(), width, sub->height());
}

void TfmMain::NewTable(const QString& setupFile)
{
    // A cancelled wizard creates nothing and leaves the commands as they are.
    const std::optional<TTableSetup> setup = SetupWizard(this, setupFile);
    if (!setup)
        return;
    TfmTable* created = nullptr;
    const bool ok = Guarded(FPrompter, [&] {
        TBusyCursor busy;
        // The counter goes up even when creation fails, so each new table gets a name not used
        // before, such as table1.qel, then table2.qel.
        ++FTableCounter;
        TQelDocument document;
        document.Table.SetFileName(QStringLiteral("table%1.qel").arg(FTableCounter).toStdString());
        document.Table.BuildFromSetup(*setup);
        document.Table.SetIsNew(true);
        created = CreateTableWindow();
        created->FillNewExtras(document);
        created->SetDocument(MakeDocument(std::move(document)));
        ShowTableWindow(created);
    });
    // The window was made but a later step threw; it is the last entry CreateTableWindow appended,
    // so pop_back removes it before it is deleted.
    if (!ok && created) {
        FWindows.pop_back();
        delete created;
    }
    UpdateTableCommands();
}

bool TfmMain::OpenTable(const QString& fileName)
{
    // The absolute path is used throughout, so the recent list and the already-open check compare
    // one form of each name.
    const QString full = QFileInfo(fileName).absoluteFilePath();
    TfmTable* window = nullptr;
    bool opened = false;
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        // Called when the file asks for a password; the arrow cursor is pushed over the busy one
        // and popped after the dialog, leaving the busy cursor in place.
        const TPasswordPrompt check = [this](const std::string& password, const std::string& file) {
            // The prompt waits for the user: no busy cursor over it.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            TfmPwdRequired prompt(FPrompter, password, file, this);
            connect(&prompt, &TEditDialog::HelpRequested, this, &TfmMain::ShowHelp);
            const bool accepted = prompt.exec() == QDialog::Accepted;
            QApplication::restoreOverrideCursor();
            return accepted;
        };
        // The whole file is checked first, so a damaged one opens nothing; a large table's
        // window shows its first rows while the others are read.
        std::optional<TTableDecode> decode = TTableDecode::Open(full.toStdString(), check);
        // Without a decoder nothing is opened; opened stays false and no window exists yet.
        if (!decode)
            return;
        // A table with more rows than kRowsReadAtOnce starts with only kRowsShownFirst rows, and
        // ReadRest reads the others into the window, given the status bar; a smaller table is read
        // whole at once.
        const bool large = decode->Count() > TRowDecoder::kRowsReadAtOnce;
        TQelDocument document =
            decode->Start(large ? TRowDecoder::kRowsShownFirst : decode->Count());
        document.Table.SetFileName(full.toStdString());
        document.Table.SetIsNew(false);
        document.Table.SetModified(false);
        window = CreateTableWindow();
        window->SetDocument(MakeDocument(std::move(document)));
        if (large)
            window->ReadRest(std::move(*decode), statusBar());
        ShowTableWindow(window);
        opened = true;
    });
    // If the window already sits in a sub-window, that sub-window is deleted later, taking the
    // table window with it; otherwise the window is deleted at once.
    if (!opened && window) {
        std::erase(FWindows, QPointer<TfmTable>(window));
        if (window->parentWidget())
            window->parentWidget()->deleteLater();
        else
            delete window;
    }
    // Only a table that opened updates the commands and goes into the recent list.
    if (opened) {
        UpdateTableCommands();
        AddRecentFile(full);
    }
    return opened;
}

bool TfmMain::CheckAlreadyOpen(const QString& fileName)
{
    for (TfmTable* window : TableWindows()) {
        if (!SameFile(QString::fromStdString(window->Table()->FileName()), fileName))
            continue;
        const TMessageAnswer answer = Ask(FPrompter, TMessageType::Confirmation,
                                          QStringLiteral("Do you want to revert to saved %1?")
                                              .arg(QFileInfo(fileName).fileName()),
                                          TMessageButtons::YesNo);
        // Yes: the open window is discarded and false is returned, so the caller opens the file
        // again from disk.
        if (answer == TMessageAnswer::Yes) {
            window->Discard();
            return false;
        }
        // No: the window already open comes to the front and true tells the caller not to open the
        // file again.
        FMdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
        return true;
    }
    return false;
}

void TfmMain::acTableOpenExecute()
{
    TFileDialogOptions options;
    options.Title = "Open";
    // Pairs of description and pattern, separated by '|'.
    options.Filter = "QEL Tables (*.qel)|*.qel|QEL Table Setup Files (*.qts)|*.qts|All Files (*)|*";
    options.InitialDir = FDefaultFolder.toStdString();
    for (const std::string& name : FPrompter.AskOpenFileNames(options)) {
        const QString file = QString::fromStdString(name);
        // A setup file does not open a table; it starts the wizard on that setup.
        if (file.endsWith(QStringLiteral(".qts"), Qt::CaseInsensitive))
            NewTable(file);
        else if (!CheckAlreadyOpen(file))
            OpenTable(file);
    }
}

void TfmMain::Reopen(int position)
{
    const QStringList& files = FRecentFiles.Files();
    // A position outside the current list is ignored.
    if (position < 0 || position >= files.size())
        return;
    const QString file = files.at(position);
    if (CheckAlreadyOpen(file))
        return;
    // A file that no longer exists is reported, then removed from the list and the menus.
    if (QFileInfo::exists(file)) {
        OpenTable(file);
        return;
    }
    Ask(FPrompter, TMessageType::Error,
        QStringLiteral("\"%1\" is not found or not available!").arg(file), TMessageButtons::OK);
    FRecentFiles.Remove(position);
    RebuildReopenMenu();
}

void TfmMain::Duplicate()
{
    TfmTable* source = ActiveTableWindow();
    if (!source || source->ReadingRefused())
        return;
    TfmTable* created = nullptr;
    const bool ok = Guarded(FPrompter, [&] {
        TBusyCursor busy;
        ++FTableCounter;
        // The source is only read; the new document is built separately so the source window is
        // untouched.
        const TQelDocument& from = source->Document().Document();
        // The copy keeps the texts, layouts and accumulation settings, not the file or the
        // password.
        TQelDocument document;
        document.Table.SetFileName(QStringLiteral("table%1.qel").arg(FTableCounter).toStdString());
        from.Table.CopyTo(document.Table);
        document.Table.SetIsNew(true);
        document.Texts = from.Texts;
        document.Layouts = from.Layouts;
        document.CumulSettings = from.CumulSettings;
        created = CreateTableWindow();
        created->SetDocument(MakeDocument(std::move(document)));
        ShowTableWindow(created);
    });
    // On failure the window is taken out of FWindows by value and deleted, as in NewTable.
    if (!ok && created) {
        std::erase(FWindows, QPointer<TfmTable>(created));
        delete created;
    }
    UpdateTableCommands();
}

void TfmMain::acAppPreferencesExecute()
{
    TfmAppPreferences dialog(FPrompter, FDefaultFolder, this);
    connect(&dialog, &TEditDialog::HelpRequested, this, &TfmMain::ShowHelp);
    dialog.exec();
    // The folder is taken over only when the dialog reports a change.
    if (dialog.Changed())
        FDefaultFolder = dialog.FileLocation();
}

void TfmMain::miCheckForUpdatesClick()
{
    Guarded(FPrompter, [this] {
        TNetworkVersionSource network;
        // An assigned FVersionSource is used when present; otherwise a local network source lives
        // for this check only.
        TVersionSource& source = FVersionSource ? *FVersionSource : network;
        if (CheckForUpdates(source, FPrompter))
            OpenInternetShortcut(QString::fromStdString(ProgramDataFolder()) +
                                 QString::fromLatin1(kInstallShortcutName));
    });
}

void TfmMain::CloseAll()
{
    const QList<QMdiSubWindow*> subs = FMdiArea->subWindowList();
    // Closes from last to first; a window whose close is refused stays open and the loop goes on
    // with the others.
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        (*it)->close();
}

void TfmMain::ArrangeIcons()
{
    // Lines the minimized windows up along the bottom edge, left to right: three of width 160 land
    // at x 0, 160 and 320.
    int x = 0;
    const int bottom = FMdiArea->viewport()->height();
    for (QMdiSubWindow* sub : FMdiArea->subWindowList()) {
        if (!sub->isMinimized())
            continue;
        sub->move(x, bottom - sub->height());
        x += sub->width();
    }
}

void TfmMain::SetInstalmentCommands(TfmTable* window, bool modify, bool del, bool bringBalance)
{
    // A window not in front cannot change the commands, unless no table window is active at all.
    if (window != ActiveTableWindow() && ActiveTableWindow() != nullptr)
        return;
    miInstallEdit->setEnabled(modify);
    miInstallDel->setEnabled(del);
    miInstallSetBal->setEnabled(bringBalance);
}

void TfmMain::TableWindowClosing(TfmTable* window, bool last)
{
    // Entries whose window is already gone are dropped in the same pass.
    std::erase_if(FWindows, [window](const QPointer<TfmTable>& w) { return w == window || !w; });
    // For the last window FClosingLast forces UpdateTableCommands to hide the table commands.
    if (last) {
        FClosingLast = true;
        UpdateTableCommands();
    }
}

void TfmMain::AddRecentFile(const QString& fileName)
{
    FRecentFiles.Add(fileName);
    RebuildReopenMenu();
}

void TfmMain::ShowHelp(const QString& page)
{
    ShowHelpPage(this, page);
}

std::optional<TTableSetupOptionsModel> TfmMain::AskTableProperties(TfmTable* window,
                                                                   const TQelTable& table)
{
    TfmTableSetupOptions dialog(FPrompter, window);
    connect(&dialog, &TEditDialog::HelpRequested, this, &TfmMain::ShowHelp);
    dialog.Fill(table);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Model();
}

void TfmMain::ShowPrintDialog(TfmTable* window, const TPrintRequest& request)
{
    TfmReport dialog(FPrompter, window);
    dialog.SetPrintDialog(PrintDialog);
    connect(&dialog, &TEditDialog::HelpRequested, this, &TfmMain::ShowHelp);
    dialog.SetFileName(request.FileName);
    dialog.SetTable(request.Table);
    dialog.SetNotes(request.Notes);
    dialog.SetCumulSettings(request.CumulSettings);
    dialog.SetComparison(request.Comparison);
    if (request.Pdf)
        dialog.ForPdf();
    dialog.exec();
}

std::optional<TExportChoice> TfmMain::AskExport(TfmTable* window, const QString& fileName,
                                                int selectedCount)
{
    if (!FCSVOptions)
        FCSVOptions = std::make_unique<TfmCSVOptions>(FPrompter);
    TfmExport dialog(FPrompter, *FCSVOptions, window);
    connect(&dialog, &TEditDialog::HelpRequested, this, &TfmMain::ShowHelp);
    dialog.SetTableFileName(fileName);
    dialog.PresetSelection(selectedCount);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    TExportChoice choice{dialog.Model(), std::nullopt};
    if (dialog.AccountingLayout()) {
        choice.Accounting = FCSVOptions->Model().Options();
        // The journals' commodity: the user's currency.
        const QString currency = QLocale().currencySymbol(QLocale::CurrencyIsoCode);
        if (!currency.isEmpty())
            choice.Accounting->Currency = currency.toStdString();
    }
    return choice;
}

QString TfmMain::HelpPage() const
{
    // With no table window the help contents open; otherwise the page follows the tab shown, and
    // any tab not listed leads to notes.html.
    TfmTable* window = ActiveTableWindow();
    if (!window)
        return QStringLiteral("index.html");
    const QWidget* tab = window->PageControl->currentWidget();
    if (tab == window->tsSummary)
        return QStringLiteral("tablewindow.html#summary");
    if (tab == window->tsInstalments)
        return QStringLiteral("tablewindow.html#schedule");
    if (tab == window->tsCumulatives)
        return QStringLiteral("tablewindow.html#accumulations");
    if (tab == window->tsIntRates)
        return QStringLiteral("tablewindow.html#rates");
    return QStringLiteral("notes.html");
}

void TfmMain::ShowAbout(bool startup)
{
    // The start-up box is shown without blocking and frees itself; the one from the Help menu is
    // modal and lives on the stack.
    if (startup) {
        auto* about = new TfmAbout(true, this);
        about->show();
        return;
    }
    TfmAbout about(false, this);
    about.exec();
}

void TfmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // showEvent also comes again after the window is restored; FShown makes the splash and the
    // command-line files run once.
    if (FShown)
        return;
    FShown = true;
    if (FShowSplash)
        ShowAbout(true);
    // Names ending in .QEL, in any case, open as tables; any other name is taken as a setup file
    // for the new-table wizard.
    for (const QString& file : FCommandLine) {
        if (file.toUpper().endsWith(QStringLiteral(".QEL")))
            OpenTable(file);
        else
            NewTable(file);
    }
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // Every window may refuse (Cancel on its unsaved-changes question); only when none does
    // does anything close.
    for (TfmTable* window : TableWindows()) {
        // A single refusal cancels closing the program, and the windows asked before it stay open.
        if (!window->FormCloseQuery()) {
            event->ignore();
            return;
        }
    }
    // Only after all windows agreed are they discarded, so none loses its changes when another
    // refuses.
    for (TfmTable* window : TableWindows())
        window->Discard();
    FRecentFiles.Save();
    // The help form, a direct child shown as its own window, is closed with the main window.
    if (auto* help = findChild<THelpForm*>(QString(), Qt::FindDirectChildrenOnly))
        help->close();
    event->accept();
}
