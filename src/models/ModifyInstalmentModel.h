#pragma once

#include "engine/TableClass.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

/// Selected rows of the schedule as sorted, disjoint [first, last] intervals of row indices.
using TRowIntervals = std::vector<std::pair<int, int>>;

/// The state and rules of the modify dialog: one row (date, amount, rate) or the amount and
/// rate of several rows. A value is written only when the user changed it: the amount and rate
/// each carry a "change" box that a change ticks, and OK stays disabled until there is
/// something to write.
class TModifyInstalmentModel
{
public:
    /// Presets from the first selected row; `selCount` rows are selected; `loanDate` is row 0's
    /// date. Presetting counts as no change.
    void Preset(int selCount, TDate date, long double amount, long double rate, TDate loanDate);

    /// "Modify (1 installment selected)", "Modify (3 installments selected)".
    [[nodiscard]] std::string Caption() const;
    /// The date can change only for a single row.
    [[nodiscard]] bool DateEnabled() const { return FSelCount == 1; }
    /// The change boxes are shown only for several rows (they are ticked even while hidden).
    [[nodiscard]] bool BoxesVisible() const { return FSelCount > 1; }

    void AmountChanged(long double amount);
    /// A rate change ticks its box only when the user made it (the field had the focus).
    void RateChanged(long double rate, bool byUser);
    void DateChanged(TDate date);
    void SetChangeAmount(bool on) { FChangeAmount = on; }
    void SetChangeRate(bool on) { FChangeRate = on; }

    [[nodiscard]] bool ChangeAmount() const { return FChangeAmount; }
    [[nodiscard]] bool ChangeRate() const { return FChangeRate; }
    [[nodiscard]] bool DateWasChanged() const { return FDateChanged; }
    [[nodiscard]] bool OkEnabled() const { return FChangeAmount || FChangeRate || FDateChanged; }
    [[nodiscard]] TDate Date() const { return FDate; }
    [[nodiscard]] long double Amount() const { return FAmount; }
    [[nodiscard]] long double Rate() const { return FRate; }

    /// The refusal OK shows, if any: a date before the loan date.
    [[nodiscard]] std::optional<std::string> Validate() const;

    /// What an applied change did: the row to recalculate from and, when the row moved, where
    /// it went.
    struct TResult
    {
        std::size_t RecalcFrom = 0;
        std::optional<std::size_t> MovedTo;
    };
    /// Writes the ticked values to every selected row, moves a single row to a changed date.
    /// Nothing (no result) when nothing was ticked or changed.
    [[nodiscard]] std::optional<TResult> Apply(TQelTable& table,
                                               const TRowIntervals& selection) const;

private:
    int FSelCount = 0;
    TDate FDate;
    long double FAmount = 0;
    long double FRate = 0;
    TDate FLoanDate;
    bool FDateChanged = false;
    bool FChangeAmount = false;
    bool FChangeRate = false;
};

/// The question the delete command asks: "Delete selected installment from the table?" for one
/// row, "Delete <n> selected installments from the table?" for more.
[[nodiscard]] std::string DeleteQuestion(int count);
/// Removes the selected rows; returns the row to recalculate from.
[[nodiscard]] std::size_t DeleteSelectedRows(TQelTable& table, const TRowIntervals& selection);
/// The selection after `count` rows were inserted at row `at`: selected rows from `at` on move
/// down by `count` (an interval that spans `at` is split around the new rows).
[[nodiscard]] TRowIntervals ShiftRows(const TRowIntervals& rows, int at, int count);
/// Where the row a moved instalment took lies: the last row dated on or before `date` (rows
/// after row 0 are in date order, a moved row going after the others of its date).
[[nodiscard]] std::size_t LastRowOnOrBefore(const TQelTable& table, TDate date);
