#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// One column of a list layout: which data it shows (its tag), how it is titled, how wide it is
/// in pixels and how its cells are aligned.
struct TColumnLayout
{
    std::int32_t Tag = 0;
    std::string Caption;
    std::int32_t Width = 0;
    std::uint8_t Alignment = 0; ///< 0 left, 1 right, 2 centre

    bool operator==(const TColumnLayout&) const = default;
};

/// The layout of a list: its columns in display order and, for a list that records it, the
/// normal (restored) size of the window holding it.
struct TListLayout
{
    std::vector<TColumnLayout> Columns;
    bool HasFormSize = false;
    std::int32_t FormHeight = 0;
    std::int32_t FormWidth = 0;

    bool operator==(const TListLayout&) const = default;
};
