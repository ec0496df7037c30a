#pragma once

#include "models/BaselineComparison.h"
#include "models/ExportModel.h"
#include "models/TableDocument.h"
#include "models/TableDocumentStore.h"
#include "models/TableSetupOptionsModel.h"
#include "table/RowDecoder.h"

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
class QStatusBar;
class QTabWidget;
class TChartPage;
class TBaselinePane;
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
    std::array<std::string, 4> Notes;
    TCumulSettings CumulSettings;
    /// The table against its baseline, as the Summary page shows it.
    std::optional<TComparisonTexts> Comparison;
    /// Asked for by "Export PDF...": the print selection dialog offers the PDF first.
    bool Pdf = false;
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
    /// Whether undo and redo are possible in `window`'s document, or their command names,
    /// changed.
    virtual void HistoryChanged(TfmTable* window) = 0;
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
/// and notes. It shows a table document and passes the user's edits to it as commands; it keeps
/// the instalment note pane bound to its instalment and follows the document's changes, undo and
/// redo included.
class TfmTable : public QWidget
{
    Q_OBJECT

public:
    /// Minimum size of the window, also the smallest size a stored layout may give it.
    static constexpr int kMinWidth = 530;
    static constexpr int kMinHeight = 341;

    /// `prompter` asks the user and must outlive the window.
    TfmTable(TPrompter& prompter, TTableHost* host, QWidget* parent = nullptr);
    ~TfmTable() override;

    /// Puts what a new table starts with into `document`: the default notes and the list
    /// layouts saved as default (or the factory layouts).
    void FillNewExtras(TQelDocument& document);
    /// Shows `document` from now on; called once. The window owns it.
    void SetDocument(std::unique_ptr<TTableDocument> document);
    /// Reads the rows `decode` has not handed out yet into the table shown (after SetDocument),
    /// with a progress bar in `statusBar`; until every row is in, the commands that need the
    /// whole table are refused (ReadingRefused) or disabled.
    void ReadRest(TTableDecode decode, QStatusBar* statusBar);
    /// Rows of the table's file are still being read.
    [[nodiscard]] bool Reading() const { return FDecoder != nullptr; }
    /// While reading, says in the status bar why a command does not run and returns true.
    bool ReadingRefused() const;
    /// Keeps track of the sub-window's normal size and applies the minimum size to it.
    void AttachToSubWindow(QMdiSubWindow* subWindow);

    /// The document shown; only after SetDocument.
    [[nodiscard]] TTableDocument& Document() const { return *FDoc; }
    /// The table shown, nullptr before SetDocument.
    [[nodiscard]] const TQelTable* Table() const { return FDoc ? &FDoc->Table() : nullptr; }

    bool Save();
    bool SaveAs();
    void NewInstalments();
    void ModifyInstalments();
    void DeleteInstalments();
    void BringBalanceTo();
    /// A new interest rate from a date on (the interest-rate list's command).
    void NewIntRate();
    void ShowBalanceAsOf();
    /// "Pay off early": the first row whose balance reaches 0.00 becomes the last.
    void PayOffEarly();
    /// "Recast...": one new level amount after a row, asked for (the current row offered).
    void Recast();
    /// "Set as baseline": the Summary page compares with the table as it stands from now on.
    void SetAsBaseline();
    /// The comparison with the baseline as shown; nothing before SetDocument.
    [[nodiscard]] std::optional<TComparisonTexts> BaselineTexts() const;
    void EditPassword();
    void EditProperties();
    /// The print selection dialog; for "Export PDF..." (pdf) its PDF button is the default.
    void Print(bool pdf = false);
    void Export();
    /// Takes the document's last command back, and selects the first row it changed.
    void Undo();
    /// Does the last command taken back again, and selects the first row it changed.
    void Redo();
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
    /// The charts of the table, the page after the notes.
    TChartPage* tsCharts = nullptr;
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
    QAction* acPayOffEarly = nullptr;
    QAction* acRecast = nullptr;
    QAction* acSetAsBaseline = nullptr;
    TBaselinePane* BaselinePane = nullptr;
    /// "Paid off on <date> (row <n>); the rows after it overpay.", shown only then.
    QLabel* laPaidOff = nullptr;
    QAction* acCopyDataToClipboard = nullptr;
    QAction* acCopyAllToClipboard = nullptr;
    QAction* acSelectAllRows = nullptr;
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
    /// The summary value shown beside a caption ("Present Value", "Duration", ...), as shown.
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
    void BuildPayOffCommands();
    void AddPayOffCommands(QMenu* menu);
    /// Starts comparing the document with its baseline.
    void AttachBaseline();
    /// Says on the Summary page where the loan is paid off when overpaid rows follow.
    void ShowPaidOff();
    void ApplyFactoryLayouts();
    void ApplyFactoryLayout(TnvrzListView* list);
    void RestoreListLayout(TnvrzListView* list);
    /// The notes a new table starts with, as the preferences keep them.
    [[nodiscard]] std::array<std::string, kNoteTextCount> DefaultTexts() const;
    void RefreshSummary();
    void RefreshIntRates();
    void PageControlChange();
    void UpdateCommands();
    void lvInstalmentsSelectItem();
    /// Passes the note pane's text to the document (typing passes each change already).
    void StoreNotePane();
    void LoadNotePane();
    /// Binds the note pane to the selection again after a change, leaving a pane that already
    /// shows its row's note alone (the user is typing in it).
    void RebindNotePane();
    void edShortDescChange(const QString& text);
    void StoreCumulSettings();
    void ConnectMemos();
    void MemoEnter(TNoteMemo* memo);
    void MemoExit(TNoteMemo* memo);
    void MemoSelectionChange();
    void SetColumnProperties();
    /// Passes a list's layout to the document as the command `name`.
    void StoreLayout(TnvrzListView* list, const char* name);
    [[nodiscard]] TCumulSettings CollectCumulSettings() const;
    void ApplyCumulSettings(const TCumulSettings& settings);
    void ApplyFormSize(QSize size);
    // What follows the document.
    void DocumentChanged(const TDocumentChange& change);
    void ShowFileState();
    void ShowTexts();
    void ShowLayouts();
    void ShowCumulSettings();
    void ShowPassword();
    /// Asks before a command that cannot be undone.
    bool ConfirmUnrecordable(const std::string& command);
    /// Selects the given schedule rows (the note pane follows the selection).
    void SelectScheduleRows(const std::vector<std::pair<int, int>>& rows);
    /// Selects the rows of a finished edit: the instalments selected before stay selected
    /// wherever the edit's new rows pushed them.
    void SelectAfterInsert(const TRowIntervals& selection, const TRowEditResult& result);
    /// Undo or redo, through `step`.
    void StepHistory(const std::function<std::optional<TDocumentChange>()>& step);
    /// Lets a dialog's Help button open its page.
    void ConnectHelp(TEditDialog* dialog);

    TPrompter& FPrompter;
    TTableHost* FHost = nullptr;
    std::unique_ptr<TTableDocument> FDoc;
    /// Declared after the document, so that it lets go of it first.
    std::unique_ptr<TBaselineComparison> FBaseline;
    int FListenerKey = 0;
    TScheduleListModel* FScheduleModel = nullptr;
    TIntRatesListModel* FIntRatesModel = nullptr;
    TCumulListModel* FCumulModel = nullptr;
    TNoteMemo* FActiveMemo = nullptr;
    QPointer<QMdiSubWindow> FSubWindow;
    QSize FNormalSize;
    std::array<QLabel*, 18> FSummaryValues{};
    int FNoteRow = -1; ///< the row whose note the pane shows, -1 for none
    int FColumnPropsPosition = 0;
    TCumulSettings FShownCumulSettings; ///< what the accumulations list shows
    bool FCumulativesStale = false;
    bool FSummaryStale = false;
    bool FCanModify = false;
    bool FCanDelete = false;
    bool FCanBringBalance = false;
    bool FPageSignalConnected = false;
    bool FLoading = false;
    bool FClosing = false;
    bool FDiscarding = false;
    /// Appends the rows of a large file after the window opened; null once all are in.
    QPointer<TRowDecoder> FDecoder;
    void RowsRead(std::size_t first);
    void ReadFinished();
    void ReadFailed(const QString& message);
    void EnableWholeTableCommands(bool enabled);
    /// A close that may save reads the remaining rows first: a save writes the whole table.
    void ReadToEndBeforeSaving();
};
