#pragma once

#include "models/SetBalanceModel.h"
#include "widgets/EditControls.h"

#include <memory>

class QLabel;
class QPushButton;

/// "Bring balance to...": the balance of the selected row becomes a given value.
class TfmSetBalance : public TEditDialog
{
    Q_OBJECT

public:
    explicit TfmSetBalance(TPrompter& prompter, QWidget* parent = nullptr);

    /// Presets from the row to change.
    void Preset(const TQelTable& table, std::size_t row);
    [[nodiscard]] const TSetBalanceModel& Model() const { return *FModel; }

    QLabel* laInstalNumber = nullptr;
    QLabel* laInstalDate = nullptr;
    TMoneyEdit* neBalance = nullptr;
    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* bbHelp = nullptr;

private:
    std::unique_ptr<TSetBalanceModel> FModel;
};
