#pragma once

#include "models/BalanceModel.h"
#include "widgets/EditControls.h"

#include <memory>

class QLabel;
class QPushButton;

/// "Balance as of...": what was paid to a date and the balance owed on it. Reads the table,
/// never changes it.
class TfmBalanceAsOf : public TEditDialog
{
    Q_OBJECT

public:
    /// Starts at `today`.
    TfmBalanceAsOf(TPrompter& prompter, const TQelTable& table, TDate today,
                   QWidget* parent = nullptr);

    TDatePicker* dpBalanceDate = nullptr;
    QLabel* laInterest = nullptr;
    QLabel* laPrincipal = nullptr;
    QLabel* laTotal = nullptr;
    QLabel* laBalance = nullptr;
    QPushButton* bbDone = nullptr;
    QPushButton* bbHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowValues();

    TBalanceModel FModel;
};
