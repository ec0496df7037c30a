#pragma once

#include "models/ExportModel.h"
#include "models/TableDocumentStore.h"
#include "models/TableSetupOptionsModel.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QComboBox;
class QListWidget;
class QMenu;
class QMdiSubWindow;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;
class TCumulListModel;
class TEditDialog;
class TIntRatesListModel;
class TNoteMemo;
class TScheduleListModel;
class TnvrzListView;
class TfmTable;

/// What the print selection dialog shows of a table window.
struct TPrintRequest
{
    QString FileName;
    const TQelTable* Table = nullptr;
    /// The lender, borrower, printable and disclaimer notes (personal notes are never printed).
    std::array<const QPlainTextEdit*, 4> Memos{};
    TCumulSettings CumulSettings;
};

/// What the user chose in the export dialog.
struct TExportChoice
{
    TExportModel Choice;
    /// The accounting layout's options, when the user chose it for a CSV file.
    std::optional<TAccountingOptions> Accounting;
};

/// What a table window needs of the window that holds it.
class TTableHost
{
public:
    virtual ~TTableHost() = default;
    /// The enabled states of Modify, Delete and Bring balance to, from `window`.
    virtual void SetInstalmentCommands(TfmTable* window, bool modify, bool del,
                                       bool bringBalance) = 0;
    /// `window` is closing; `last` when it is the only table window left.
    virtual void TableWindowClosing(TfmTable* window, bool last) = 0;
    /// Puts a full file name at the top of the recent-files list.
    virtual void AddRecentFile(const QString& fileName) = 0;
    /// The default table folder of the preferences.
    [[nodiscard]] virtual QString DefaultFolder() const = 0;
    /// Number of open table windows.
    [[nodiscard]] virtual int TableWindowCount() const = 0;
    /// Opens a help page.
    virtual void ShowHelp(const QString& page) = 0;
    /// Shows the table properties dialog filled from `table`; the accepted values, or nothing
    /// when the user cancelled.
    [[nodiscard]] virtual std::optional<TTableSetupOptionsModel>
    AskTableProperties(TfmTable* window, const TQelTable& table) = 0;
    /// Shows the print selection dialog, which previews or prints the report.
    virtual void ShowPrintDialog(TfmTable* window, const TPrintRequest& request) = 0;
    /// Shows the export dialog for the table file `fileName` with `selectedCount` rows selected;
    /// the choices, or nothing when the user cancelled.
    [[nodiscard]] virtual std::optional<TExportChoice>
    AskExport(TfmTable* window, const QString& fileName, int selectedCount) = 0;
};

/// The window of one open table: summary, amortization schedule, accumulations, interest rates
/// and notes. It owns its table, shows its new and modified states, keeps the instalment note
/// pane bound to its instalment, and writes the table file.
class TfmTable : public QWidget
{
    Q_OBJECT

public:
    /// Minimum size of the window, also the smallest size a stored layout may give it.
    static constexpr int kMinWidth = 530;
    static constexpr int kMinHeight = 341;

    /// `prompter` asks the user and `store` reads and writes the table file; both must outlive
    /// the window.
    TfmTable(TPrompter& prompter, TTableFileStore& store, TTableHost* host,
             QWidget* parent = nullptr);
    ~TfmTable() override;

    /// Attaches a freshly built, read or copied table; called once, after any notes and layouts
    /// have been put in.
    void SetTable(std::unique_ptr<TQelTable> table);
    /// Puts the texts, layouts and accumulation settings read with the table into the window
    /// (the old format carries none: the window keeps its defaults).
    void ReadExtras(const TQelDocument& document);
    /// Puts the window's texts, layouts and accumulation settings into a document to write.
    void CollectExtras(TQelDocument& document) const;
    /// Takes the layouts, accumulation settings and notes of another window (duplicating).
    void CopyExtrasFrom(const TfmTable& other);
    /// Keeps track of the sub-window's normal size and applies the minimum size to it.
    void AttachToSubWindow(QMdiSubWindow* subWindow);

    [[nodiscard]] TQelTable* Table() const { return FTable.get(); }
    void SetModified(bool flag);
    void SetNew(bool flag);

    bool Save();
    bool SaveAs();
    void NewInstalments();
    void ModifyInstalments();
    void DeleteInstalments();
    void BringBalanceTo();
    /// A new interest rate from a date on (the interest-rate list's command).
    void NewIntRate();
    void ShowBalanceAsOf();
    void EditPassword();
    void EditProperties();
    void Print();
    void Export();
    /// Passes the command states to the main window again (on activation).
    void FormActivate();
    /// Asks about unsaved changes; true when the window may close.
    bool FormCloseQuery();
    /// Closes without the unsaved-changes question (the revert of an already open file).
    void Discard();

    /// The normal (restored) size of the window, kept while it is maximised or minimised.
    [[nodiscard]] QSize NormalSize() const { return FNormalSize; }

    // Controls, named as the window's design names them.
    QTabWidget* PageControl = nullptr;
    QWidget* tsSummary = nullptr;
    QWidget* tsInstalments = nullptr;
    QWidget* tsCumulatives = nullptr;
    QWidget* tsIntRates = nullptr;
    QWidget* tsNotes = nullptr;
    QGroupBox* gbSummary = nullptr;
    QLineEdit* edShortDesc = nullptr;
    TnvrzListView* lvInstalments = nullptr;
    TNoteMemo* moInstalmentNote = nullptr;
    QComboBox* cbStartMonth = nullptr;
    QListWidget* clControlBreaks = nullptr;
    TnvrzListView* lvCumulatives = nullptr;
    TnvrzListView* lvIntRates = nullptr;
    std::array<TNoteMemo*, 5> Memos{};
    std::array<QLabel*, 5> MemoPanels{};
    QStatusBar* RzStatusBar1 = nullptr;
    QLabel* spFileName = nullptr;
    QLabel* spFileStatus = nullptr;
    QLabel* gsPassword = nullptr;
    QAction* acNewInstalments = nullptr;
    QAction* acModifyInstalments = nullptr;
    QAction* acDeleteInstalments = nullptr;
    QAction* acSetBalance = nullptr;
    QAction* acNewIntRate = nullptr;
    QAction* acCopyDataToClipboard = nullptr;
    QAction* acCopyAllToClipboard = nullptr;
    QAction* acSaveListLayoutAsDefault = nullptr;
    QAction* acRestoreListLayoutToDefault = nullptr;
    QAction* acSetColumnProperties = nullptr;
    QAction* acSaveNoteAsDefault = nullptr;
    QAction* acSaveAllNotesAsDefault = nullptr;
    QAction* acResetNoteToDefault = nullptr;
    QAction* acResetAllNotesToDefault = nullptr;
    QAction* miMemoUndo = nullptr;
    QAction* miMemoCut = nullptr;
    QAction* miMemoCopy = nullptr;
    QAction* miMemoPaste = nullptr;
    QAction* miMemoDelete = nullptr;
    QAction* miMemoSelectAll = nullptr;
    QMenu* pmInstallments = nullptr;
    QMenu* pmIntRates = nullptr;
    QMenu* pmCumulatives = nullptr;
    QMenu* pmNotes = nullptr;

    /// The three command states as last computed.
    [[nodiscard]] bool CanModify() const { return FCanModify; }
    [[nodiscard]] bool CanDelete() const { return FCanDelete; }
    [[nodiscard]] bool CanBringBalance() const { return FCanBringBalance; }
    /// The summary value shown beside a caption ("Present Value", "Duration", ...).
    [[nodiscard]] QString SummaryValue(const QString& caption) const;
    /// Refreshes the schedule from row `first` (rows before it untouched).
    void RefreshSchedule(int first);
    void RefreshCumulatives();
    /// The list of the active page that the list commands act on.
    [[nodiscard]] TnvrzListView* ActiveList() const;
    /// Copies the active list's selection ("Data only") or with its header line.
    void CopyToClipboard(bool withHeaders);
    void SaveNotesAsDefault(int first, int last);
    void ResetNotesToDefault(int first, int last);
    /// The memo the note menu acts on.
    [[nodiscard]] TNoteMemo* ActiveMemo() const { return FActiveMemo; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildSummaryPage();
    void BuildSchedulePage();
    void BuildCumulativesPage();
    void BuildIntRatesPage();
    void BuildNotesPage();
    void BuildActions();
    void ApplyFactoryLayouts();
    void ApplyFactoryLayout(TnvrzListView* list);
    void RestoreListLayout(TnvrzListView* list);
    void RefreshSummary();
    void RefreshIntRates();
    void PageControlChange();
    void UpdateCommands();
    void lvInstalmentsSelectItem();
    void StoreNotePane();
    void LoadNotePane();
    void edShortDescChange(const QString& text);
    void cbStartMonthChange();
    void clControlBreaksChange(int row);
    void ConnectMemos();
    void MemoEnter(TNoteMemo* memo);
    void MemoExit(TNoteMemo* memo);
    void MemoSelectionChange();
    void SetColumnProperties();
    [[nodiscard]] TCumulSettings CollectCumulSettings() const;
    void ApplyCumulSettings(const TCumulSettings& settings);
    void ApplyFormSize(QSize size);
    void ShowFileName();
    /// The table's file name with its folder: a new table's provisional name in the default
    /// table folder.
    [[nodiscard]] QString FullFileName() const;
    bool WriteTableFile();
    /// After an edit: recalculates from row `from`, refreshes the schedule from it and the
    /// rate list, marks the table modified and the accumulations and summary for refresh.
    void FollowUp(std::size_t from);
    /// Selects the given schedule rows (the note pane follows the selection).
    void SelectScheduleRows(const std::vector<std::pair<int, int>>& rows);
    /// Runs an edit that inserts rows: `apply` edits the table and returns the first row it
    /// changed. The table is followed up from there and the instalments selected before stay
    /// selected wherever the new rows pushed them; `after` then gets that row and the number of
    /// rows added.
    void InsertRows(const std::function<std::size_t()>& apply,
                    const std::function<void(std::size_t first, int added)>& after = {});
    /// Lets a dialog's Help button open its page.
    void ConnectHelp(TEditDialog* dialog);

    TPrompter& FPrompter;
    TTableFileStore& FStore;
    TTableHost* FHost = nullptr;
    std::unique_ptr<TQelTable> FTable;
    TScheduleListModel* FScheduleModel = nullptr;
    TIntRatesListModel* FIntRatesModel = nullptr;
    TCumulListModel* FCumulModel = nullptr;
    TNoteMemo* FActiveMemo = nullptr;
    QPointer<QMdiSubWindow> FSubWindow;
    QSize FNormalSize;
    std::array<QLabel*, 18> FSummaryValues{};
    int FNoteRow = -1; ///< the row whose note the pane shows, -1 for none
    int FColumnPropsPosition = 0;
    bool FCumulativesStale = false;
    bool FSummaryStale = false;
    bool FCanModify = false;
    bool FCanDelete = false;
    bool FCanBringBalance = false;
    bool FPageSignalConnected = false;
    bool FMemosConnected = false;
    bool FLoading = false;
    bool FClosing = false;
    bool FDiscarding = false;
};
