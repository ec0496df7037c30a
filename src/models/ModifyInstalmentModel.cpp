/*
 * Holds the modify dialog's state and applies its edits to the schedule. Preset loads the first
 * selected row and clears every change flag. The change handlers store the new values and tick the
 * flags. Apply writes the ticked amount and rate to each selected row, marking those rows stale,
 * and moves a single row when its date was changed. Free helpers word the delete question, delete
 * the selected rows, find the row a date falls on, and shift a selection after rows are inserted.
 */
#include "models/ModifyInstalmentModel.h"

#include "models/EditFieldModel.h"

#include <algorithm>

void TModifyInstalmentModel::Preset(int selCount, TDate date, long double amount, long double rate,
                                    TDate loanDate)
{
    FSelCount = selCount;
    FDate = date;
    FAmount = amount;
    FRate = ClampEditRate(rate);
    FLoanDate = loanDate;
    // Clearing the flags keeps OK disabled right after presetting.
    FDateChanged = FChangeAmount = FChangeRate = false;
}

std::string TModifyInstalmentModel::Caption() const
{
    return "Modify (" + std::to_string(FSelCount) + " installment" + (FSelCount > 1 ? "s" : "") +
           " selected)";
}

void TModifyInstalmentModel::AmountChanged(long double amount)
{
    FAmount = amount;
    FChangeAmount = true;
}

void TModifyInstalmentModel::RateChanged(long double rate, bool byUser)
{
    // The rate is always clamped, but a refresh not made by the user leaves the box unticked, so
    // that rate is not written.
    FRate = ClampEditRate(rate);
    if (byUser)
        FChangeRate = true;
}

void TModifyInstalmentModel::DateChanged(TDate date)
{
    FDate = date;
    FDateChanged = true;
}

std::optional<std::string> TModifyInstalmentModel::Validate() const
{
    // Only a changed date is checked, so an unchanged preset date passes.
    if (FDateChanged && FDate < FLoanDate)
        return std::string("Instalment date cannot be prior to loan date");
    return std::nullopt;
}

std::optional<TModifyInstalmentModel::TResult>
TModifyInstalmentModel::Apply(TQelTable& table, const TRowIntervals& selection) const
{
    // A date change with several rows selected is ignored, matching DateEnabled.
    const bool moveDate = FDateChanged && FSelCount == 1;
    if (!FChangeAmount && !FChangeRate && !moveDate)
        return std::nullopt;
    if (selection.empty())
        return std::nullopt;
    TResult result;
    // The selection is sorted, so its front interval starts at the lowest selected row.
    const auto first = std::size_t(selection.front().first);
    result.RecalcFrom = first;
    // The amount is converted once and the same money is written to every selected row.
    const TMoney amount = MoneyFromUnits(FAmount);
    for (const auto& [low, high] : selection) {
        for (int row = low; row <= high; ++row) {
            if (FChangeAmount) {
                table.SetAmount(std::size_t(row), amount);
                table.MarkStale(std::size_t(row));
            }
            if (FChangeRate) {
                table.SetNominalRate(std::size_t(row), FRate);
                table.MarkStale(std::size_t(row));
            }
        }
    }
    if (moveDate) {
        // SetDate's returned row replaces the recalculation start. The row's new place is then
        // found by date, since the move can reorder it.
        result.RecalcFrom = table.SetDate(first, FDate);
        result.MovedTo = LastRowOnOrBefore(table, FDate);
    }
    return result;
}

std::string DeleteQuestion(int count)
{
    if (count == 1)
        return "Delete selected installment from the table?";
    return "Delete " + std::to_string(count) + " selected installments from the table?";
}

std::size_t DeleteSelectedRows(TQelTable& table, const TRowIntervals& selection)
{
    std::vector<std::size_t> rows;
    for (const auto& [low, high] : selection)
        for (int row = low; row <= high; ++row)
            rows.push_back(std::size_t(row));
    // The intervals are flattened to indices: [2,3] and [6,6] give 2, 3, 6.
    return table.DeleteInstalments(std::move(rows));
}

std::size_t LastRowOnOrBefore(const TQelTable& table, TDate date)
{
    const auto& rows = table.Rows();
    // The search starts after row 0. A date before row 1 gives 0, and with rows 1 ... 3 dated d1 <
    // d2 < d3, date d2 gives 2.
    if (rows.size() < 2)
        return 0;
    const auto after =
        std::upper_bound(rows.begin() + 1, rows.end(), date,
                         [](TDate d, const TInstalment& row) { return d < row.Date; });
    return std::size_t(after - rows.begin()) - 1;
}

TRowIntervals ShiftRows(const TRowIntervals& rows, int at, int count)
{
    // Inserting nothing leaves the selection as it is.
    if (count <= 0)
        return rows;
    TRowIntervals shifted;
    for (const auto& [low, high] : rows) {
        if (high < at) {
            shifted.emplace_back(low, high);
        } else if (low >= at) {
            shifted.emplace_back(low + count, high + count);
        } else {
            shifted.emplace_back(low, at - 1);
            shifted.emplace_back(at + count, high + count);
        }
    }
    return shifted;
}
