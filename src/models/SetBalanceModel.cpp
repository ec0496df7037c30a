/*
 * Captures one row's index and date text, then sets that row's balance and recalculates the rows
 * after it.
 */
#include "models/SetBalanceModel.h"

#include "models/EditFieldModel.h"

TSetBalanceModel::TSetBalanceModel(const TQelTable& table, std::size_t row)
    : FRow(row), FDateText(table.DateText(row))
{}

void TSetBalanceModel::Apply(TQelTable& table) const
{
    // FBalance is held in currency units and becomes a money count only here.
    table.SetBalance(FRow, MoneyFromUnits(FBalance));
    table.Recalculate(FRow + 1);
}
