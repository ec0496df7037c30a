/*
 * Provides the built-in column layouts of a table window's three lists, and the per-list facts
 * that the table file format depends on. Three constant tables give each list's columns in design
 * order. MakeLayout turns one table into a TListLayout whose tags are the column positions, and
 * FactoryLayout adds the schedule window's minimum size. ListColumnCount returns the sizes of
 * those same tables, so the column count a file reader expects always matches the factory layout.
 */
#include "persistence/ListLayout.h"

#include <array>

namespace {

// One design column: its caption, its width in pixels and its alignment. It has no tag field,
// because the tag is the column's position in its table.
struct TFactoryColumn
{
    const char* Caption;
    std::int32_t Width;
    TColumnAlignment Alignment;
};

// Short aliases that keep each row of the tables below on one line.
constexpr auto L = TColumnAlignment::Left;
constexpr auto R = TColumnAlignment::Right;
constexpr auto C = TColumnAlignment::Centre;

// The twelve schedule columns in tag order, from tag 0 (NBR) to tag 11 (Interest Factor).
constexpr std::array<TFactoryColumn, 12> kSchedule = {{{"NBR", 35, L},
                                                       {"Date", 70, C},
                                                       {"Days", 38, C},
                                                       {"Interest", 55, R},
                                                       {"Principal", 55, R},
                                                       {"Total", 55, R},
                                                       {"Int. to Date", 80, R},
                                                       {"Princ. to Date", 80, R},
                                                       {"Total to Date", 80, R},
                                                       {"Balance", 80, R},
                                                       {"Nominal Rate", 76, C},
                                                       {"Interest Factor", 120, L}}};
constexpr std::array<TFactoryColumn, 6> kAccumulations = {{{"Period", 72, L},
                                                           {"Start Date", 70, C},
                                                           {"End Date", 70, C},
                                                           {"Interest", 70, R},
                                                           {"Principal", 70, R},
                                                           {"Total", 70, R}}};
constexpr std::array<TFactoryColumn, 3> kIntRates = {
    {{"Date", 70, L}, {"Nominal Rate", 76, C}, {"Effective Rate", 120, L}}};

// The table window's minimum size: a window restored from the factory layout is never smaller.
constexpr std::int32_t kMinFormHeight = 341;
constexpr std::int32_t kMinFormWidth = 530;

// Numbers the columns 0 to N-1 by position, so a factory layout shows every column in tag order.
// For kIntRates the tags are 0, 1 and 2.
template <std::size_t N> TListLayout MakeLayout(const std::array<TFactoryColumn, N>& columns)
{
    TListLayout layout;
    layout.Columns.reserve(N);
    for (std::size_t i = 0; i < N; ++i)
        layout.Columns.push_back(TLayoutColumn{static_cast<std::int32_t>(i), columns[i].Caption,
                                               columns[i].Width, columns[i].Alignment});
    return layout;
}

} // namespace

// Returns the table sizes: 12, 6 and 3. Any kind other than Schedule or Accumulations gets the
// rates' count, including a value outside the enumeration.
int ListColumnCount(TListKind kind)
{
    switch (kind) {
    case TListKind::Schedule:
        return static_cast<int>(kSchedule.size());
    case TListKind::Accumulations:
        return static_cast<int>(kAccumulations.size());
    case TListKind::IntRates:
        break;
    }
    return static_cast<int>(kIntRates.size());
}

bool ListKeepsFormSize(TListKind kind)
{
    return kind == TListKind::Schedule;
}

// Only the schedule layout records a window size, set to the minimum of 530 x 341. The other two
// lists keep FormHeight and FormWidth at 0, which the table file does not store for them.
TListLayout FactoryLayout(TListKind kind)
{
    switch (kind) {
    case TListKind::Schedule: {
        TListLayout layout = MakeLayout(kSchedule);
        layout.FormHeight = kMinFormHeight;
        layout.FormWidth = kMinFormWidth;
        return layout;
    }
    case TListKind::Accumulations:
        return MakeLayout(kAccumulations);
    case TListKind::IntRates:
        break;
    }
    return MakeLayout(kIntRates);
}

// Used inside messages, as in "the layout of the schedule list". A value that is neither Schedule
// nor Accumulations gives the rates' name.
const char* ListKindName(TListKind kind)
{
    switch (kind) {
    case TListKind::Schedule:
        return "schedule";
    case TListKind::Accumulations:
        return "accumulations";
    case TListKind::IntRates:
        break;
    }
    return "interest rates";
}
