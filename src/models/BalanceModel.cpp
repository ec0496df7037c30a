/*
 * Reads the table's figures as of a date and formats them as the dialog's four money texts,
 * interest first.
 */
#include "models/BalanceModel.h"

#include "engine/Utilities.h"

std::array<std::string, 4> TBalanceModel::Texts(TDate date) const
{
    const TBalanceAsOf values = FTable.BalanceAsOf(date);
    return {MoneyText(values.Interest), MoneyText(values.Principal), MoneyText(values.Total),
            MoneyText(values.Balance)};
}
