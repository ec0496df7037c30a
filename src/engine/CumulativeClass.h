#pragma once

#include "QelTypes.h"

#include <array>
#include <cstdint>

/// Which accumulation periods are listed and where the fiscal year starts; six bytes in a table
/// file.
struct TCumulSettings
{
    std::uint8_t StartMonth = 0; ///< first month of the fiscal year, 0 = January
    /// Listed kinds in the order Month, Quarter, Half-year, Year, Final.
    std::array<bool, 5> Breaks = {false, false, false, true, true};

    bool operator==(const TCumulSettings&) const = default;
};
