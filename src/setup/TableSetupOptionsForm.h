#pragma once

#include "setup/TableSetupOptionsModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TDatePicker;
class TNumericEdit;

/// "Table Properties": the settings of an open table that change without building it anew.
/// The caller fills the model (Model()), clears its changed flag, runs the dialog and on OK reads
/// the model back; the form only shows the model and passes the user's changes on.
class TfmTableSetupOptions : public QDialog
{
    Q_OBJECT

public:
    explicit TfmTableSetupOptions(QWidget* parent = nullptr);
    ~TfmTableSetupOptions() override;

    [[nodiscard]] TTableSetupOptionsModel& Model() { return FModel; }

    QComboBox* cbAmortType = nullptr;
    QLabel* laCompoundFreq = nullptr;
    QComboBox* cbCompoundFreq = nullptr;
    QComboBox* cbCompoundFreq2 = nullptr;
    QComboBox* cbDaysInYr = nullptr;
    TNumericEdit* nePresentValue = nullptr;
    TDatePicker* dpStartDate = nullptr;
    QCheckBox* ckIntRounding = nullptr;
    QCheckBox* ckConstantInt = nullptr;
    QLabel* laMonthEndDay = nullptr;
    QSpinBox* seMonthEndDay = nullptr;
    QGroupBox* gbSemiMonthlyDays = nullptr;
    QSpinBox* seSMDay1 = nullptr;
    QSpinBox* seSMDay2 = nullptr;
    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* bbHelp = nullptr;

    void bbOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateControls();
    template <typename F> void Change(F&& change);

    TTableSetupOptionsModel FModel;
    bool FUpdating = false;
};
