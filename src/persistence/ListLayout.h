#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// How a column aligns its contents; stored as one byte.
enum class TColumnAlignment : std::uint8_t
{
    Left,
    Right,
    Centre
};
inline constexpr int kColumnAlignmentCount = 3;

/// One column of a list at one display position.
struct TLayoutColumn
{
    /// The data the column shows: 0 the item's caption, k >= 1 the item's sub-item k - 1. A tag
    /// names the data, not the position, so reordering columns never touches the items.
    std::int32_t Tag = 0;
    std::string Caption;    ///< header text (UTF-8; a file keeps at most 255 characters)
    std::int32_t Width = 0; ///< pixels; 0 hides the column but keeps its place
    TColumnAlignment Alignment = TColumnAlignment::Left;

    bool operator==(const TLayoutColumn&) const = default;
};

/// The three lists of a table window whose layouts travel with the table file.
enum class TListKind : std::uint8_t
{
    Schedule,
    Accumulations,
    IntRates
};
inline constexpr int kListKindCount = 3;

/// The columns of a list (12 for the schedule, 6 for the accumulations, 3 for the rates). A
/// table file does not store the count: each list reads exactly its own.
[[nodiscard]] int ListColumnCount(TListKind kind);

/// True for the schedule list: it fills its window, so its layout also records the size of the
/// window's normal (restored) rectangle.
[[nodiscard]] bool ListKeepsFormSize(TListKind kind);

/// The column layout of one list as plain data, independent of any widget: for each display
/// position the column's tag, caption, width and alignment, and for the schedule list the size
/// of its window.
struct TListLayout
{
    std::vector<TLayoutColumn> Columns; ///< in display order
    std::int32_t FormHeight = 0;        ///< pixels; only for a list that keeps its window's size
    std::int32_t FormWidth = 0;         ///< pixels; only for a list that keeps its window's size

    bool operator==(const TListLayout&) const = default;
};

/// The size a table window opens at when nothing chose one for it (a table built without the
/// desktop program): the factory schedule columns side by side with the window's frame, tabs and
/// a screenful of rows.
inline constexpr std::int32_t kOpeningFormWidth = 880;
inline constexpr std::int32_t kOpeningFormHeight = 560;

/// The layout a list has before the user changes it: columns in tag order with their design
/// captions, widths and alignments; the schedule's window at its minimum size, 530 x 341.
[[nodiscard]] TListLayout FactoryLayout(TListKind kind);

/// The list's name as the user knows it ("schedule", "accumulations", "interest rates").
[[nodiscard]] const char* ListKindName(TListKind kind);
