#pragma once

#include "engine/TableClass.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The rules of the table window's "Pay off early" and "Recast..." commands and of the overpaid
// rows it marks, without widgets. The window pays off and recasts to a final value of zero, the
// final value of every loan that is paid off in full.

/// The final value the table window's commands bring the balance to.
inline constexpr TMoney kPayOffValue{};

/// The instalment that pays the loan off before its last row: the first whose balance reaches
/// zero or passes it (going the way the balance runs from the present value). None when that
/// row is the last, when no row gets there, or when the loan starts at zero.
[[nodiscard]] std::optional<std::size_t> PaidOffEarlyRow(const TQelTable& table);

/// Where a table's balance first reaches zero, found as far as it is asked for and kept between
/// edits, so that marking the overpaid rows of a long schedule costs only the rows painted: an
/// edit from row `first` on leaves the rows before it as they were, so only the rest is looked
/// at again.
class TPaidOffTracker
{
public:
    /// Rows from `first` on changed (0: the whole table, the present value included).
    void RowsChanged(std::size_t first);
    /// Whether row `row` comes after the row that first brings the balance to zero, that is
    /// whether it overpays the loan; looks at the rows before `row` not yet looked at.
    [[nodiscard]] bool Overpays(const TQelTable& table, std::size_t row);
    /// PaidOffEarlyRow, looking at every row not yet looked at.
    [[nodiscard]] std::optional<std::size_t> EarlyRow(const TQelTable& table);

private:
    /// Rows 1 to FSearched - 1 were looked at and none of them reaches zero, unless FFound.
    std::size_t FSearched = 1;
    std::optional<std::size_t> FFound;
};

/// "Paid off on <date> (row <n>); the rows after it overpay."
[[nodiscard]] std::string PaidOffText(const TQelTable& table, std::size_t row);

/// Why "Pay off early" cannot run on the table; empty when it can.
[[nodiscard]] std::string PayOffRefusal(const TQelTable& table);

/// Why "Recast" from `row` cannot run; empty when it can.
[[nodiscard]] std::string RecastRefusal(const TQelTable& table, std::size_t row);

/// The rows after `row` that carry an amount of their own, which a recast replaces: those whose
/// amount differs from the amount most of them share (the earliest of equally common amounts).
/// The last row is left out: a recast always sets it to what brings the balance to the final
/// value, as the last row of every built table already is.
[[nodiscard]] std::vector<std::size_t> OwnAmountRows(const TQelTable& table, std::size_t row);

/// The confirmation naming those rows with their amounts (at most ten, then how many more);
/// empty when `rows` is empty.
[[nodiscard]] std::string RecastQuestion(const TQelTable& table, std::size_t row,
                                         const std::vector<std::size_t>& rows);
