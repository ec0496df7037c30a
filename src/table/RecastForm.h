#pragma once

#include "widgets/EditControls.h"

#include <cstddef>

class QLabel;
class QPushButton;
class QSpinBox;
class TQelTable;

/// "Recast...": asks the row after which every installment gets one new level amount.
class TfmRecast : public TEditDialog
{
    Q_OBJECT

public:
    explicit TfmRecast(TPrompter& prompter, QWidget* parent = nullptr);

    /// Offers the rows of `table` that an installment follows, `row` chosen (brought into
    /// range).
    void Preset(const TQelTable& table, std::size_t row);
    /// The row chosen.
    [[nodiscard]] std::size_t Row() const;

    QSpinBox* seRow = nullptr;
    QLabel* laRowDate = nullptr;
    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* bbHelp = nullptr;

private:
    void ShowRowDate();

    const TQelTable* FTable = nullptr;
};
