#pragma once

#include "models/NewIntRateModel.h"
#include "widgets/EditControls.h"

class QPushButton;

/// "New Interest Rate": a new nominal rate from an effective date on.
class TfmNewIntRate : public TEditDialog
{
    Q_OBJECT

public:
    explicit TfmNewIntRate(TPrompter& prompter, QWidget* parent = nullptr);

    /// Presets from the table and the selected rate record (-1 for none).
    void Preset(const TQelTable& table, int selectedRate, TDate today);
    [[nodiscard]] const TNewIntRateModel& Model() const { return FModel; }

    TRateSpinEdit* seNominalRate = nullptr;
    TDatePicker* dpStartDate = nullptr;
    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* bbHelp = nullptr;

private:
    void bbOKClick();

    TNewIntRateModel FModel;
};
