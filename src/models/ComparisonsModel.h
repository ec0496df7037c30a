#pragma once

#include "models/SetupModel.h"

#include <array>
#include <string>
#include <vector>

// The comparisons list of the setup wizard without its widgets: rows of texts, each a snapshot
// of the wizard's values and results as the wizard showed them when the row was added, and the
// rules for adding, deleting, moving and making a row the current setup again. The list lives
// only as long as the wizard; nothing here is ever saved.

/// Texts in a row: the caption and fourteen sub-items.
inline constexpr int kComparisonColumns = 15;
/// Columns of the list: the row's texts, then "Interest saved", which is not a text of the row
/// but worked out against the current setup whenever that changes.
inline constexpr int kComparisonListColumns = kComparisonColumns + 1;
/// The tag of the "Interest saved" column.
inline constexpr int kInterestSavedTag = kComparisonColumns;

/// One compared setup. Index k is the text the column with tag k shows: 0 short description,
/// 1 kind, 2 instalment frequency, 3 compounding, 4 days in a year, 5 present value, 6 future
/// value, 7 instalment amount, 8 nominal rate ("10%"), 9 duration ("3 Years"), 10 principal,
/// 11 interest, 12 total, 13 effective rate, 14 interest factor.
using TComparisonRow = std::array<std::string, kComparisonColumns>;

/// The buttons beside the list, enabled from the selection.
struct TComparisonButtons
{
    bool SetAsCurrent = false;
    bool Delete = false;
    bool MoveUp = false;
    bool MoveDown = false;

    bool operator==(const TComparisonButtons&) const = default;
};

/// The built-in column layout: captions, widths and alignments (0 left, 1 right) by tag.
struct TComparisonColumn
{
    const char* Caption;
    int Width;
    int Alignment;
};
inline constexpr std::array<TComparisonColumn, kComparisonListColumns> kComparisonLayout = {{
    {"Short Description", 120, 0},
    {"Kind of Amortization", 107, 0},
    {"Installment Frequency", 115, 0},
    {"Compounding", 82, 0},
    {"Days in Year", 110, 0},
    {"Present Value", 82, 1},
    {"Future Value", 75, 1},
    {"Installment Amount", 104, 1},
    {"Nominal Rate", 74, 0},
    {"Duration", 85, 0},
    {"Principal", 75, 1},
    {"Interest", 75, 1},
    {"Total", 75, 1},
    {"Effective Rate", 115, 0},
    {"Interest Factor", 125, 0},
    {"Interest saved", 95, 1},
}};

/// Reads a number as the wizard shows it: the format settings' decimal and thousands
/// separators, an optional minus sign or parentheses for a negative amount, surrounding spaces
/// ignored. Raises EQelError "'<text>' is not a valid floating point value" for anything else.
[[nodiscard]] long double NumberFromText(const std::string& text);

class TComparisonsModel
{
public:
    [[nodiscard]] const std::vector<TComparisonRow>& Rows() const { return FRows; }
    [[nodiscard]] int Count() const { return static_cast<int>(FRows.size()); }

    /// The row of the setup as the wizard shows it now (summary and rates as their labels show
    /// them, rate and duration in the general format).
    [[nodiscard]] static TComparisonRow RowOf(const TSetupModel& setup);
    /// "Interest saved" of a row against the current setup: the current setup's interest minus
    /// the row's, each as its label shows it, as a money text (negative when the row's setup
    /// costs more); empty while the current setup needs computing or when the row's interest
    /// no longer reads as a number.
    [[nodiscard]] static std::string InterestSavedText(const TComparisonRow& row,
                                                       const TSetupModel& current);
    /// Appends the setup as the last row; a setup that needs computing is refused (false), so
    /// every row holds consistent values and real results.
    bool Add(const TSetupModel& setup);

    /// The buttons for a selection (row numbers, in any order): "Set as current" for exactly
    /// one row, "Delete" for any, "Move Up" unless the first selected row is the first row,
    /// "Move Down" unless the last row is selected.
    [[nodiscard]] TComparisonButtons Buttons(std::vector<int> selected) const;

    /// Removes the selected rows; the selection is empty afterwards.
    void Delete(std::vector<int> selected);
    /// Moves every selected row up one place; returns the new selection (the same rows in their
    /// new places). Refused, leaving all as it was, when the button would be disabled.
    [[nodiscard]] std::vector<int> MoveUp(std::vector<int> selected);
    /// Moves every selected row down one place; returns the new selection.
    [[nodiscard]] std::vector<int> MoveDown(std::vector<int> selected);

    /// Makes a row the wizard's current setup: description, kind, frequency (with its rules
    /// when it differs), compounding (then the kind's compounding rule), days in a year, the
    /// amounts, the rate and the duration; then the rates are recomputed and the unknown value
    /// currently chosen is computed again ("Compute unknown"). The dates, the check boxes and
    /// the choice of the unknown value keep their values. A list text that matches no entry
    /// leaves that value as it was. Returns the result of the computation; a number that does
    /// not convert raises EQelError, the values already put back staying.
    static bool SetAsCurrent(const TComparisonRow& row, TSetupModel& setup);

private:
    std::vector<TComparisonRow> FRows;
};
