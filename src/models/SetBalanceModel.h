#pragma once

#include "engine/TableClass.h"

#include <string>

/// The "Bring balance to..." dialog: the balance of one row becomes a given value. For an
/// instalment the difference is paid with it (its amount grows by old balance - new balance);
/// on row 0 the present value changes.
class TSetBalanceModel
{
public:
    /// The row to change.
    TSetBalanceModel(const TQelTable& table, std::size_t row);

    /// The row to change.
    [[nodiscard]] std::size_t Row() const { return FRow; }
    /// "Installment number:" shows the row's index.
    [[nodiscard]] std::string NumberText() const { return std::to_string(FRow); }
    /// "Installment date:" shows its date.
    [[nodiscard]] std::string DateText() const { return FDateText; }
    /// The new balance in currency units (0.00 until changed).
    void SetBalance(long double units) { FBalance = units; }
    [[nodiscard]] long double Balance() const { return FBalance; }

    /// Sets the balance and recalculates the rows after it.
    void Apply(TQelTable& table) const;

private:
    std::size_t FRow = 0;
    std::string FDateText;
    long double FBalance = 0;
};
