/*
 * Declares the Table Properties dialog. Its controls are public members created by the
 * constructor, and a private model holds the values they show. Fill loads a table into the model
 * and the controls; ShowModel and bbOKClick run only in response to the controls' signals.
 */
#pragma once

#include "models/TableSetupOptionsModel.h"
#include "widgets/EditControls.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedLayout;

/// "Table Properties": the settings of an open table that can change without building it anew.
class TfmTableSetupOptions : public TEditDialog
{
    Q_OBJECT

public:
    explicit TfmTableSetupOptions(TPrompter& prompter, QWidget* parent = nullptr);

    /// Fills the controls from the table; clears the changed flag.
    void Fill(const TQelTable& table);
    [[nodiscard]] const TTableSetupOptionsModel& Model() const { return FModel; }

    QComboBox* cbAmortType = nullptr;
    QComboBox* cbCompoundFreq = nullptr;
    QComboBox* cbCompoundFreq2 = nullptr;
    QComboBox* cbDaysInYr = nullptr;
    TMoneyEdit* nePresentValue = nullptr;
    TDatePicker* dpStartDate = nullptr;
    QCheckBox* ckIntRounding = nullptr;
    QCheckBox* ckConstantInt = nullptr;
    QSpinBox* seMonthEndDay = nullptr;
    QGroupBox* gbSemiMonthly = nullptr;
    QSpinBox* seSMDay1 = nullptr;
    QSpinBox* seSMDay2 = nullptr;
    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* bbHelp = nullptr;

private:
    void ShowModel();
    void bbOKClick();

    TTableSetupOptionsModel FModel;
    // Holds both compounding boxes, only one of them visible at a time; FCompoundLabel is made the
    // buddy of the visible one.
    QStackedLayout* FCompoundStack = nullptr;
    QLabel* FCompoundLabel = nullptr;
    QLabel* FMonthEndLabel = nullptr;
    QLabel* FDay1Label = nullptr;
    QLabel* FDay2Label = nullptr;
};
