#include "engine/CentRounding.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The integer shortcut must give the very count of the extended formula it replaces, on every
// residue modulo a cent (ties included, both signs) at small, large and boundary magnitudes.
TEST(CentRounding, ShortcutEqualsTheExtendedFormula)
{
    const std::int64_t limit = std::int64_t{1} << 53;
    const std::int64_t bases[] = {
        0,           100,   123'456'700, 999'999'999'900,      limit - 1000,
        limit - 100, limit, limit + 700, std::int64_t{1} << 61};
    for (const std::int64_t base : bases)
        for (std::int64_t rest = -250; rest <= 250; ++rest)
            for (const std::int64_t sign : {1, -1}) {
                const TMoney amount(sign * (base + rest));
                ASSERT_EQ(RoundMoneyToCentsFast(amount).Count(), RoundMoneyToCents(amount).Count())
                    << "count " << amount.Count();
            }
    std::mt19937_64 rng(2026);
    for (int bits = 8; bits <= 62; bits += 3) {
        std::uniform_int_distribution<std::int64_t> pick(-(std::int64_t{1} << bits),
                                                         std::int64_t{1} << bits);
        for (int i = 0; i < 20'000; ++i) {
            const TMoney amount(pick(rng));
            ASSERT_EQ(RoundMoneyToCentsFast(amount).Count(), RoundMoneyToCents(amount).Count())
                << "count " << amount.Count();
        }
    }
}

// Worked by hand: 1.2349 units -> 1.23, 1.2351 -> 1.24, ties to the even cent 1.24 and 1.22.
TEST(CentRounding, NearestCentTiesToEven)
{
    const struct
    {
        std::int64_t Count, Expected;
    } cases[] = {{12'349, 12'300},   {12'351, 12'400},   {12'350, 12'400}, {12'250, 12'200},
                 {-12'351, -12'400}, {-12'250, -12'200}, {49, 0},          {-51, -100}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundMoneyToCentsFast(TMoney(c.Count)).Count(), c.Expected) << c.Count;
}

} // namespace
