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

/// Money rounded to the nearest whole cent in integers, halves to the even cent: exact, for
/// amounts that must add up to the cent (accounting postings). Away from a half it is the
/// nearest cent, as RoundMoneyToCents is.
[[nodiscard]] inline TMoney RoundMoneyToEvenCent(TMoney amount)
{
    const std::int64_t count = amount.Count();
    std::int64_t cents = count / 100;
    const std::int64_t rest = count % 100; // with the sign of the count
    if (rest > 50 || (rest == 50 && cents % 2 != 0))
        ++cents;
    else if (rest < -50 || (rest == -50 && cents % 2 != 0))
        --cents;
    return TMoney(cents * 100);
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
    return RoundMoneyToEvenCent(amount);
}
