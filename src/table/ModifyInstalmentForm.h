#pragma once

#include "models/ModifyInstalmentModel.h"
#include "widgets/EditControls.h"

class QCheckBox;
class QLabel;
class QPushButton;

/// The modify dialog: the date, amount and rate of one row, or the amount and rate of several
/// rows, each written only when changed (ticked).
class TfmModifyInstalment : public TEditDialog
{
    Q_OBJECT

public:
    explicit TfmModifyInstalment(TPrompter& prompter, QWidget* parent = nullptr);

    /// Presets from the first of `selCount` selected rows; `loanDate` is row 0's date.
    void Preset(int selCount, TDate date, long double amount, long double rate, TDate loanDate);
    [[nodiscard]] const TModifyInstalmentModel& Model() const { return FModel; }

    QLabel* laInstalDate = nullptr;
    TDatePicker* dpInstalDate = nullptr;
    TMoneyEdit* neInstalAmt = nullptr;
    QCheckBox* ckChangeAmount = nullptr;
    TRateSpinEdit* seNominalRate = nullptr;
    QCheckBox* ckChangeRate = nullptr;
    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* bbHelp = nullptr;

private:
    void ShowState();
    void bbOKClick();

    TModifyInstalmentModel FModel;
};
