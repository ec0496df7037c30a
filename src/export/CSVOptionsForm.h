#pragma once

#include "models/CSVOptionsModel.h"
#include "widgets/EditControls.h"

#include <array>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTextEdit;

/// "Amortization CSV Export Options": the accounting details of a CSV export of the schedule, on
/// one page for a loan and on five for a mortgage. One wizard serves the whole run of the
/// program, so its entries are offered again at the next export.
class TfmCSVOptions : public TEditDialog
{
    Q_OBJECT

public:
    explicit TfmCSVOptions(TPrompter& prompter, QWidget* parent = nullptr);

    [[nodiscard]] const TCSVOptionsModel& Model() const { return FModel; }

    QLabel* laTitle = nullptr;
    QStackedWidget* paPages = nullptr;
    QWidget* paPI = nullptr;
    QWidget* paPMI = nullptr;
    QWidget* paTax = nullptr;
    QWidget* paInsurance = nullptr;
    QWidget* paConfirmation = nullptr;
    QRadioButton* rbLoan = nullptr;
    QRadioButton* rbMortgage = nullptr;
    QLineEdit* edPayingAccount = nullptr;
    QLineEdit* edPrincipalAccount = nullptr;
    QLineEdit* edInterestCategory = nullptr;
    QLineEdit* edInterestPayee = nullptr;
    QLineEdit* edPaymentCategory = nullptr;
    QLineEdit* edDescription = nullptr;
    QDoubleSpinBox* nePMIAmount = nullptr;
    QSpinBox* nePMILastPmtNo = nullptr;
    QLineEdit* edPMICategory = nullptr;
    QLineEdit* edPMIPayee = nullptr;
    QDoubleSpinBox* neTaxAmount = nullptr;
    QRadioButton* rbTaxAccount = nullptr;
    QRadioButton* rbTaxCategory = nullptr;
    QLineEdit* edTaxName = nullptr;
    QLabel* laTaxPayee = nullptr;
    QLineEdit* edTaxPayee = nullptr;
    QDoubleSpinBox* neInsAmount = nullptr;
    QRadioButton* rbInsAccount = nullptr;
    QRadioButton* rbInsCategory = nullptr;
    QLineEdit* edInsName = nullptr;
    QLabel* laInsPayee = nullptr;
    QLineEdit* edInsPayee = nullptr;
    QTextEdit* reDetails = nullptr;
    QPushButton* buBack = nullptr;
    QPushButton* buNext = nullptr;
    QPushButton* buOK = nullptr;
    QPushButton* buCancel = nullptr;
    QPushButton* buHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildPIPage();
    void BuildPMIPage();
    void BuildChargePage(QWidget* page, QDoubleSpinBox*& amount, QRadioButton*& account,
                         QRadioButton*& category, QLineEdit*& name, QLabel*& payeeLabel,
                         QLineEdit*& payee, const char* prefix, TAccountingCharge& entries);
    void rbLoanClick();
    void rbMortgageClick();
    void buBackClick();
    void buNextClick();
    void buOKClick();
    void rbTaxAccountClick();
    void rbInsAccountClick();
    /// Shows the model's page, title and buttons, and focuses `field`.
    void ShowPage(TCsvOptionsField field);
    void FillDetails();
    void RefuseCheck(const TCsvOptionsRefusal& refusal);
    [[nodiscard]] QWidget* FieldWidget(TCsvOptionsField field) const;

    TCSVOptionsModel FModel;
};
