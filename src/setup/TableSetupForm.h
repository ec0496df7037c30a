#pragma once

#include "models/ComparisonsModel.h"
#include "models/SetupModel.h"
#include "persistence/SetupFile.h"

#include <QDate>
#include <QDialog>

#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class TComparisonsItemModel;
class TDatePicker;
class TNumericEdit;
class TSpinEdit;
class TnvrzListView;

/// The default setup's file, remembered in the settings as "Preferences/TableSetup".
class TSettingsSetupPreference final : public TSetupPreference
{
public:
    [[nodiscard]] std::optional<std::string> TableSetup() const override;
    void SetTableSetup(const std::string& path) override;
    void RemoveTableSetup() override;
};

/// "Table Setup": the wizard a new table is described in, on four pages (comparisons,
/// amortization details, schedule details, confirmation). The values and every rule live in
/// the setup model; the form shows them, passes the user's changes on and shows the model's
/// messages. It never builds a table: the caller reads the setup with GetSetup after OK.
class TfmTableSetup : public QDialog
{
    Q_OBJECT
    /// The help page of the wizard, at the comparisons on their page.
    Q_PROPERTY(QString helpPage READ HelpPage)

public:
    explicit TfmTableSetup(TPrompter& prompter, QWidget* parent = nullptr);
    ~TfmTableSetup() override;

    /// The setup file to open with; empty for the default setup.
    void SetSetupFileName(const QString& path);
    /// The date a loan starts on when the wizard opens (today unless a test sets it).
    void SetToday(const QDate& today) { FToday = today; }
    /// The setup of the controls as they are now.
    void GetSetup(TTableSetup& setup) const;

    [[nodiscard]] TSetupModel& Model() { return FModel; }
    [[nodiscard]] const TComparisonsModel& Comparisons() const { return FComparisons; }
    [[nodiscard]] TSetupPage CurrentPage() const { return FPage; }
    [[nodiscard]] QString HelpPage() const;

    // Pages and navigation
    QTabWidget* PageControl = nullptr;
    QWidget* tsComparisons = nullptr;
    QWidget* tsAmortDetails = nullptr;
    QWidget* tsScheduleDetails = nullptr;
    QWidget* tsConfirmation = nullptr;
    QPushButton* bbBack = nullptr;
    QPushButton* bbNext = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* bbFinish = nullptr;
    QPushButton* bbHelp = nullptr;

    // Amortization details
    QLineEdit* edShortDesc = nullptr;
    QComboBox* cbAmortType = nullptr;
    QComboBox* cbInstalFreq = nullptr;
    QLabel* laCompoundFreq = nullptr;
    QComboBox* cbCompoundFreq = nullptr;
    QComboBox* cbCompoundFreq2 = nullptr;
    QComboBox* cbDaysInYr = nullptr;
    TNumericEdit* nePresentValue = nullptr;
    TNumericEdit* neFutureValue = nullptr;
    TNumericEdit* neInstalAmt = nullptr;
    TSpinEdit* seNominalRate = nullptr;
    TSpinEdit* seDuration = nullptr;
    QComboBox* cbDurationType = nullptr;
    QLabel* laUnknownValue = nullptr;
    QComboBox* cbUnknownValue = nullptr;
    QPushButton* bbCompute = nullptr;
    QLabel* laEffectiveRate = nullptr;
    QLabel* laIntFactor = nullptr;
    QLabel* laPrincValue = nullptr;
    QLabel* laIntValue = nullptr;
    QLabel* laTotalValue = nullptr;
    QPushButton* bbAddToComparisons = nullptr;

    // Schedule details
    QGroupBox* gbDates = nullptr;
    QLabel* laStartDate = nullptr;
    TDatePicker* dpStartDate = nullptr;
    TDatePicker* dpFirstDueDate = nullptr;
    TDatePicker* dpSecondDueDate = nullptr;
    QCheckBox* ckMonthEnd = nullptr;
    QCheckBox* ckConstantInt = nullptr;
    QCheckBox* ckIntRounding = nullptr;
    QCheckBox* ckAdjustLast = nullptr;

    // Confirmation: the value label of each line, in the order of the model's lines.
    std::vector<QLabel*> laConfirmation;

    // Comparisons
    TnvrzListView* lvComparisons = nullptr;
    QPushButton* bbSetAsCurrent = nullptr;
    QPushButton* bbDeleteComparison = nullptr;
    QPushButton* bbMoveComparisonUp = nullptr;
    QPushButton* bbMoveComparisonDown = nullptr;

    // The form's menu and the list's menu
    QMenu* pmSetup = nullptr;
    QAction* acSaveAsDefault = nullptr;
    QAction* acResetToDefault = nullptr;
    QAction* acSaveSetup = nullptr;
    QAction* acRerieveSetup = nullptr;
    QAction* acAddToCompareList = nullptr;
    QMenu* pmComparisons = nullptr;
    QAction* acCopyData = nullptr;
    QAction* acCopyAll = nullptr;
    QAction* acSaveLayoutAsDefault = nullptr;
    QAction* acRestoreLayoutToDefault = nullptr;
    QAction* acSetColumnProperties = nullptr;

    // Handlers, public so that tests can run them as the user would.
    void bbComputeClick();
    void acAddToCompareListExecute();
    void bbSetAsCurrentClick();
    void bbDeleteComparisonClick();
    void bbMoveComparisonUpClick();
    void bbMoveComparisonDownClick();
    void UpdateComparisonButtons();
    void RestoreComparisonsLayout();
    void CopyComparisons(bool withHeaders);
    /// The selected rows of the comparisons list, in list order.
    [[nodiscard]] std::vector<int> SelectedComparisons() const;
    void SelectComparisons(const std::vector<int>& rows);

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildComparisonsPage();
    void BuildAmortDetailsPage();
    void BuildScheduleDetailsPage();
    void BuildConfirmationPage();
    void BuildActions();
    void Wire();
    void FormShow();
    /// Writes every control from the model (signals of the controls blocked).
    void UpdateControls();
    void PageControlChange(int index);
    void EnterPage(TSetupPage page);
    void ShowConfirmation();
    void ShowHelp(const QString& page);
    /// Runs a change of the user through the model and shows the result; errors go to the
    /// application's error report.
    template <typename F> void Change(F&& change);

    TSettingsSetupPreference FPreference;
    TPrompter& FPrompter;
    TSetupModel FModel;
    TComparisonsModel FComparisons;
    TComparisonsItemModel* FComparisonsItems = nullptr;
    TSetupPage FPage = TSetupPage::AmortDetails;
    QDate FToday;
    bool FUpdating = false;
    bool FOpened = false;
    int FColumnPropsPosition = 0;
};
