#pragma once

#include "models/NewInstalmentModel.h"
#include "widgets/EditControls.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

/// "New Installments": one new instalment, or a series repeated every so many days, weeks,
/// months or years for a duration or until a date.
class TfmNewInstalment : public TEditDialog
{
    Q_OBJECT

public:
    explicit TfmNewInstalment(TPrompter& prompter, QWidget* parent = nullptr);

    /// Presets the date, amount (currency units) and rate from the reference row; `loanDate`
    /// is row 0's date, before which no instalment may go.
    void Preset(TDate date, long double amount, long double rate, TDate loanDate);
    [[nodiscard]] TNewInstalmentModel& Model() { return FModel; }

    TDatePicker* dpInstalDate = nullptr;
    TMoneyEdit* neInstalAmt = nullptr;
    TRateSpinEdit* seNominalRate = nullptr;
    QCheckBox* ckRepeat = nullptr;
    TCountSpinEdit* seEveryCount = nullptr;
    QComboBox* cbEveryType = nullptr;
    QRadioButton* rbFor = nullptr;
    TCountSpinEdit* seDurationCount = nullptr;
    QComboBox* cbDurationType = nullptr;
    QRadioButton* rbUntil = nullptr;
    TDatePicker* dpUntilDate = nullptr;
    QCheckBox* ckMonthEnd = nullptr;
    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* bbHelp = nullptr;

private:
    void ShowModel();
    void bbOKClick();

    TNewInstalmentModel FModel;
    TDate FLoanDate;
};
