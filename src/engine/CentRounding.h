#pragma once

#include "engine/Money.h"
#include "engine/Utilities.h"

#include <cstdint>

/// Money rounded to whole cents as the interest rounding defines it: the amount in currency
/// units rounded to two places, ties to even (Round(units * 100) / 100), back to money.
[[nodiscard]] inline TMoney RoundMoneyToCents(TMoney amount)
{
    return MoneyFromUnits(RoundDecimals(2, MoneyToUnits(amount)));
}

/// RoundMoneyToCents without the extended divisions where the answer is certain: a count below
/// 2^53 that does not end in 50 lies at least a tenth of a cent from a tie, a thousand times
/// more than the extended path can stray, so both give the nearest whole cent. Ties take the
/// extended path, whose rounding of the units decides them.
[[nodiscard]] inline TMoney RoundMoneyToCentsFast(TMoney amount)
{
    constexpr std::int64_t kExactBelow = std::int64_t{1} << 53;
    const std::int64_t count = amount.Count();
    const std::int64_t rest = count % 100; // with the sign of the count
    if (count <= -kExactBelow || count >= kExactBelow || rest == 50 || rest == -50)
        return RoundMoneyToCents(amount);
    std::int64_t cents = count - rest;
    if (rest > 50)
        cents += 100;
    else if (rest < -50)
        cents -= 100;
    return TMoney(cents);
}
