#pragma once

#include "models/ReportModel.h"
#include "print/MainReport.h"
#include "widgets/EditControls.h"

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TQelTable;
class TRowDateListModel;

/// The print selection dialog: what to print of a table (title page, summary, simple or
/// extended schedule, accumulations, the range of rows, the file name in the footers), then a
/// preview or a print run. It stays open after each run. Part of the selection can be saved as
/// the user's default ("Preferences/RepSel").
class TfmReport : public TEditDialog
{
    Q_OBJECT

public:
    explicit TfmReport(TPrompter& prompter, QWidget* parent = nullptr);
    ~TfmReport() override;

    /// The table's full file name (or the provisional name of a new table); shown in the
    /// caption without its folder.
    void SetFileName(const QString& fileName);
    /// The table to print (not owned): both range lists get the date of every row.
    void SetTable(const TQelTable* table);
    /// The Lender, Borrower, Printable Notes and Disclaimer texts of the table.
    void SetNotes(const std::array<std::string, 4>& notes);
    /// The table window's accumulation settings: fiscal-year start and periods.
    void SetCumulSettings(const TCumulSettings& settings);
    /// The table window's comparison with its baseline; none leaves its box disabled.
    void SetComparison(const std::optional<TComparisonTexts>& comparison);

    /// What sets the printer up for a print run; empty: the print dialog.
    void SetPrintDialog(TPrintDialog dialog) { FPrintDialog = std::move(dialog); }

    /// Opened for "Export PDF...": its button is the default one.
    void ForPdf();
    /// The paper chosen for the preview and the PDF file, and offered to the print dialog.
    [[nodiscard]] TPaper Paper() const;

    /// The selection as the controls show it.
    [[nodiscard]] TReportModel Selection() const;

    QCheckBox* ckTitlePage = nullptr;
    QCheckBox* ckSummary = nullptr;
    QCheckBox* ckAmortSched = nullptr;
    QRadioButton* rbSimpleAmortSched = nullptr;
    QRadioButton* rbExtendedAmortSched = nullptr;
    QCheckBox* ckAccumulations = nullptr;
    QCheckBox* ckCharts = nullptr;
    QLabel* laFyMonth = nullptr;
    QComboBox* cbFyMonth = nullptr;
    QLabel* laPeriods = nullptr;
    QListWidget* clPeriods = nullptr;
    QCheckBox* ckPrintInColor = nullptr;
    QLabel* laAmortPeriod = nullptr;
    QLabel* laFrom = nullptr;
    QComboBox* cbFrom = nullptr;
    QLabel* laTo = nullptr;
    QComboBox* cbTo = nullptr;
    QCheckBox* ckPrintFileName = nullptr;
    QCheckBox* ckComparison = nullptr;
    QLabel* laPaper = nullptr;
    QComboBox* cbPaper = nullptr;
    QPushButton* bbPreview = nullptr;
    QPushButton* bbPrint = nullptr;
    QPushButton* bbPdf = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* bbHelp = nullptr;
    QAction* miSaveAsDefault = nullptr;
    QAction* miRestoreToDefault = nullptr;

    void bbPreviewClick();
    void bbPrintClick();
    void bbPdfClick();
    void miSaveAsDefaultClick();
    void miRestoreToDefaultClick();

private:
    void FormCreate();
    void ckAmortSchedClick();
    void ckAccumulationsClick();
    void RangeRule();
    /// Shows the saved choices of a selection in the controls.
    void ShowChoices(const TReportModel& model);
    enum class TRun
    {
        Preview,
        Print,
        Pdf
    };
    void Run(TRun run);

    const TQelTable* FTable = nullptr;
    QString FFileName;
    std::array<std::string, 4> FNotes;
    std::optional<TComparisonTexts> FComparison;
    TRowDateListModel* FFromDates = nullptr;
    TRowDateListModel* FToDates = nullptr;
    TPrintDialog FPrintDialog;
};
