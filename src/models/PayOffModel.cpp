/*
 * Decides whether the balance reaches zero before the last row, and builds the refusals and the
 * question for paying off and recasting. TPaidOffTracker caches how far rows were searched and
 * where zero was found, so repeated Overpays calls search only new rows. RowsChanged must be
 * called after every edit so that a cached result before the edit is kept and anything after it is
 * dropped.
 */
#include "models/PayOffModel.h"

#include "engine/Utilities.h"

#include <algorithm>
#include <map>

std::optional<std::size_t> PaidOffEarlyRow(const TQelTable& table)
{
    // With fewer than three rows, any row reaching zero would be the last one.
    if (table.Count() < 3 || table.PV() == kPayOffValue)
        return std::nullopt;
    const std::optional<std::size_t> row = table.PaidOffRow(kPayOffValue);
    if (!row || *row + 1 >= table.Count())
        return std::nullopt;
    return row;
}

void TPaidOffTracker::RowsChanged(std::size_t first)
{
    // The direction of the balance comes from row 0.
    first = std::max<std::size_t>(first, 1);
    // A zero found before the edited rows is still valid.
    if (FFound && *FFound < first)
        return;
    FFound.reset();
    // Moves the search back to the edit, e.g. searched up to 50 and edited from 20 gives 20.
    FSearched = std::min(FSearched, first);
}

bool TPaidOffTracker::Overpays(const TQelTable& table, std::size_t row)
{
    if (table.PV() == kPayOffValue)
        return false;
    if (!FFound && FSearched < row) {
        FFound = table.PaidOffRow(kPayOffValue, FSearched, row);
        FSearched = row;
    }
    // Strictly before: the row that pays the loan off does not itself overpay.
    return FFound && *FFound < row;
}

std::optional<std::size_t> TPaidOffTracker::EarlyRow(const TQelTable& table)
{
    if (table.Count() < 3 || table.PV() == kPayOffValue)
        return std::nullopt;
    (void)Overpays(table, table.Count());
    if (!FFound || *FFound + 1 >= table.Count())
        return std::nullopt;
    return FFound;
}

std::string PaidOffText(const TQelTable& table, std::size_t row)
{
    return "Paid off on " + table.DateText(row) + " (row " + std::to_string(row) +
           "); the rows after it overpay.";
}

std::string PayOffRefusal(const TQelTable& table)
{
    const std::string zero = MoneyText(kPayOffValue);
    if (table.Count() < 2)
        return "The table has no installments to pay off.";
    if (table.PV() == kPayOffValue)
        return "The present value is " + zero + ": there is no balance to pay off.";
    const std::optional<std::size_t> row = table.PaidOffRow(kPayOffValue);
    if (!row)
        return "The balance never reaches " + zero + ": no installment pays the loan off.";
    // Pay off is allowed when the last row passes zero instead of landing exactly on it.
    if (*row + 1 == table.Count() && table.FinalBalance() == kPayOffValue)
        return "The last installment already brings the balance to " + zero +
               ": there is nothing to pay off early.";
    return {};
}

std::string RecastRefusal(const TQelTable& table, std::size_t row)
{
    if (table.Count() < 2)
        return "The table has no installments to recast.";
    if (row + 1 >= table.Count())
        return "No installment follows row " + std::to_string(row) + " to recast.";
    return {};
}

std::vector<std::size_t> OwnAmountRows(const TQelTable& table, std::size_t row)
{
    std::vector<std::size_t> rows;
    // At least one row must lie between `row` and the last row.
    if (row + 2 >= table.Count())
        return rows;
    const std::size_t last = table.Count() - 1;
    // The level amount is the one most rows share; of equally common ones, the earliest.
    std::map<std::int64_t, std::size_t> counts;
    std::size_t best = 0;
    // Amounts are counted by their Count(); `best` is the highest count.
    for (std::size_t i = row + 1; i < last; ++i)
        best = std::max(best, ++counts[table.GetAmount(i).Count()]);
    TMoney level;
    // The first row whose amount reaches `best` gives the level, e.g. amounts 100, 120, 100 give
    // 100 and return the row of 120.
    for (std::size_t i = row + 1; i < last; ++i) {
        const std::size_t n = counts[table.GetAmount(i).Count()];
        if (n == best) {
            level = table.GetAmount(i);
            break;
        }
    }
    for (std::size_t i = row + 1; i < last; ++i)
        if (table.GetAmount(i) != level)
            rows.push_back(i);
    return rows;
}

std::string RecastQuestion(const TQelTable& table, std::size_t row,
                           const std::vector<std::size_t>& rows)
{
    if (rows.empty())
        return {};
    constexpr std::size_t kNamed = 10;
    std::string names;
    for (std::size_t i = 0; i < rows.size() && i < kNamed; ++i) {
        if (i > 0)
            names += ", ";
        names += "row " + std::to_string(rows[i]) + " (" + table.AmountText(rows[i]) + ")";
    }
    if (rows.size() > kNamed)
        names += " and " + std::to_string(rows.size() - kNamed) + " more";
    // Switches the wording between singular and plural.
    const bool one = rows.size() == 1;
    return std::string(one ? "This installment after row " : "These installments after row ") +
           std::to_string(row) + (one ? " has an amount" : " have amounts") + " of " +
           (one ? "its" : "their") + " own: " + names + ". Recasting gives " +
           (one ? "it" : "each of them") + " the new level amount.\n\nRecast from row " +
           std::to_string(row) + "?";
}
