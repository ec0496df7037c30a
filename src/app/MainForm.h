#pragma once

#include "app/RecentFiles.h"
#include "print/MainReport.h"
#include "table/TableForm.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolButton;
class TVersionSource;
class TfmCSVOptions;

/// The main window: a multiple-document area holding one window per open table, the menus,
/// the toolbar and the commands that act on the active table window, and the recent files.
class TfmMain : public QMainWindow, public TTableHost
{
    Q_OBJECT
    /// The page F1 shows: that of the active table window's current tab, the contents when no
    /// table is open.
    Q_PROPERTY(QString helpPage READ HelpPage)

public:
    /// `prompter` asks the user for every window and dialog of the program and must outlive
    /// the main window.
    explicit TfmMain(TPrompter& prompter, QWidget* parent = nullptr);
    ~TfmMain() override;

    [[nodiscard]] QMdiArea* MdiArea() const { return FMdiArea; }

    /// Opens each file named on the command line once the window is first shown: ".qel" in any
    /// case opens a table, any other file starts a new table with it as setup file.
    void SetCommandLineFiles(const QStringList& files) { FCommandLine = files; }
    /// Whether the About box shows for three seconds at start.
    void SetShowSplash(bool show) { FShowSplash = show; }

    /// The setup a new table is built from; empty when the user cancelled. Given the setup file
    /// to start from (empty for New).
    std::function<std::optional<TTableSetup>(QWidget*, const QString&)> SetupWizard;
    /// Sets the printer up for a print run in place of the print dialog; empty: the print
    /// dialog.
    TPrintDialog PrintDialog;

    /// Where the update check reads the latest version from (not owned); nullptr: the maker's
    /// web server.
    void SetVersionSource(TVersionSource* source) { FVersionSource = source; }

    /// Shows the application preferences; a new default folder applies from then on.
    void acAppPreferencesExecute();
    /// Asks the web server for the latest version and offers the update instructions.
    void miCheckForUpdatesClick();

    void NewTable(const QString& setupFile);
    bool OpenTable(const QString& fileName);
    /// True when an open window of the file stays open unchanged (the user chose not to revert).
    bool CheckAlreadyOpen(const QString& fileName);
    void Reopen(int position);
    void Duplicate();
    void CloseAll();
    [[nodiscard]] TfmTable* ActiveTableWindow() const;
    [[nodiscard]] std::vector<TfmTable*> TableWindows() const;
    [[nodiscard]] QString HelpPage() const;
    [[nodiscard]] const TRecentFiles& RecentFiles() const { return FRecentFiles; }

    // TTableHost
    void SetInstalmentCommands(TfmTable* window, bool modify, bool del, bool bringBalance) override;
    void TableWindowClosing(TfmTable* window, bool last) override;
    void AddRecentFile(const QString& fileName) override;
    void HistoryChanged(TfmTable* window) override;
    [[nodiscard]] QString DefaultFolder() const override { return FDefaultFolder; }
    [[nodiscard]] int TableWindowCount() const override { return int(FWindows.size()); }
    void ShowHelp(const QString& page) override;
    [[nodiscard]] std::optional<TTableSetupOptionsModel>
    AskTableProperties(TfmTable* window, const TQelTable& table) override;
    void ShowPrintDialog(TfmTable* window, const TPrintRequest& request) override;
    [[nodiscard]] std::optional<TExportChoice> AskExport(TfmTable* window, const QString& fileName,
                                                         int selectedCount) override;

    QAction* acAppPreferences = nullptr;
    QAction* acAppExit = nullptr;
    QAction* acTableNew = nullptr;
    QAction* acTableOpen = nullptr;
    QAction* acTableDuplicate = nullptr;
    QAction* acTableSave = nullptr;
    QAction* acTableSaveAs = nullptr;
    QAction* acTableExport = nullptr;
    QAction* acTablePrint = nullptr;
    QAction* acTableExportPdf = nullptr;
    QAction* acTableBalance = nullptr;
    QAction* acTableSetupOptions = nullptr;
    QAction* acTablePassword = nullptr;
    QAction* acTableClose = nullptr;
    QAction* acEditUndo = nullptr;
    QAction* acEditRedo = nullptr;
    QAction* acWindowTile = nullptr;
    QAction* acWindowCascade = nullptr;
    QAction* acWindowArrangeIcons = nullptr;
    QAction* acWindowClose = nullptr;
    QAction* acWindowMinimizeAll = nullptr;
    QAction* acWindowCloseAll = nullptr;
    QAction* miInstallNew = nullptr;
    QAction* miInstallEdit = nullptr;
    QAction* miInstallDel = nullptr;
    QAction* miInstallSetBal = nullptr;
    QAction* miInstallPayOff = nullptr;
    QAction* miInstallRecast = nullptr;
    QAction* miInstallBaseline = nullptr;
    QAction* miCheckForUpdates = nullptr;
    QAction* mnHContent = nullptr;
    QAction* mnTechSupp = nullptr;
    QAction* mnHAbout = nullptr;
    QAction* sbTableSave = nullptr;
    QAction* sbTablePrint = nullptr;
    QMenu* mnEdit = nullptr;
    QMenu* miInstallments = nullptr;
    QMenu* miTableReopen = nullptr;
    QMenu* mnWindow = nullptr;
    QMenu* pmRecentFiles = nullptr;
    QToolButton* mbTableOpen = nullptr;
    std::vector<QAction*> miReopen;
    std::vector<QAction*> miRecent;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolbar();
    TfmTable* CreateTableWindow();
    void ShowTableWindow(TfmTable* window);
    /// Widens the schedule's columns to their texts and the window to its columns.
    void ShowWholeSchedule(QMdiSubWindow* sub, TnvrzListView* list);
    void UpdateTableCommands();
    /// Undo and Redo as the active table window's document allows, naming its commands.
    void UpdateEditCommands();
    /// A document over `document`, saved through the program's store and asking through the
    /// program's prompter.
    [[nodiscard]] std::unique_ptr<TTableDocument> MakeDocument(TQelDocument document);
    void RebuildReopenMenu();
    void RebuildWindowMenu();
    void acTableOpenExecute();
    void ArrangeIcons();
    void ShowAbout(bool startup);
    template <typename F> void OnActive(F&& f);

    /// The program's table files, written under the busy cursor.
    class TBusyFileStore final : public TTableFileStore
    {
    public:
        [[nodiscard]] std::optional<TQelDocument> Read(const std::string& fileName,
                                                       const TPasswordPrompt& prompt) override;
        void Write(const TQelDocument& document, const std::string& fileName) override;

    private:
        TQelFileStore FStore;
    };

    TPrompter& FPrompter;
    TBusyFileStore FFileStore;
    /// The accounting options of CSV exports, kept from the first export dialog to the end of
    /// the program so its entries are offered again.
    std::unique_ptr<TfmCSVOptions> FCSVOptions;
    QMdiArea* FMdiArea = nullptr;
    std::vector<QPointer<TfmTable>> FWindows;
    TRecentFiles FRecentFiles;
    QString FDefaultFolder;
    QStringList FCommandLine;
    TVersionSource* FVersionSource = nullptr;
    std::vector<QAction*> FTableOnly;
    std::uint16_t FTableCounter = 0;
    bool FClosingLast = false;
    bool FCommandsShown = false;
    bool FShown = false;
    bool FShowSplash = true;
};
