#pragma once

// moc cannot parse the standard library's concepts, and needs no comparison.
#ifndef Q_MOC_RUN
#include <compare>
#endif
#include <cstdint>

/// Raises "Invalid floating point operation".
[[noreturn]] void RaiseInvalidOperation();

/// Ten-thousandths in one currency unit: money is kept to four decimals.
inline constexpr long double kMoneyScale = 10000;

/// Money: a signed count of ten-thousandths of the currency unit (1,234.56 is 12345600).
///
/// A type of its own so that an amount cannot be given where a date, a rate or a count is
/// expected. Sums and differences are exact on the counts and raise the invalid operation when
/// they leave the 64-bit range, as rounding the extended result would. The raw count is for the
/// file format, the command line's JSON and the widgets' edges.
class TMoney
{
public:
    /// Zero.
    constexpr TMoney() = default;
    /// A count of ten-thousandths.
    constexpr explicit TMoney(std::int64_t count) : FCount(count) {}

    /// The count of ten-thousandths.
    [[nodiscard]] constexpr std::int64_t Count() const { return FCount; }

    constexpr auto operator<=>(const TMoney&) const = default;

    /// Round(a + b): exact whenever the sum fits a count, the invalid operation otherwise.
    [[nodiscard]] friend constexpr TMoney operator+(TMoney a, TMoney b)
    {
        std::int64_t sum = 0;
        if (__builtin_add_overflow(a.FCount, b.FCount, &sum))
            RaiseInvalidOperation();
        return TMoney(sum);
    }
    /// Round(a - b), exact as the sum.
    [[nodiscard]] friend constexpr TMoney operator-(TMoney a, TMoney b)
    {
        std::int64_t difference = 0;
        if (__builtin_sub_overflow(a.FCount, b.FCount, &difference))
            RaiseInvalidOperation();
        return TMoney(difference);
    }
    /// The negated amount; the most negative count has no opposite (invalid operation).
    [[nodiscard]] constexpr TMoney operator-() const { return TMoney() - *this; }
    constexpr TMoney& operator+=(TMoney other) { return *this = *this + other; }
    constexpr TMoney& operator-=(TMoney other) { return *this = *this - other; }

private:
    std::int64_t FCount = 0;
};

/// The x87 store-integer instruction: rounds in the unit's mode, which the program never changes
/// from nearest-even, in one step. (A C++ cast would switch the unit to truncation and back,
/// which costs more than the rounding itself.) The caller makes sure the value fits.
[[nodiscard]] inline std::int64_t StoreRoundedInt64(long double x)
{
    std::int64_t result;
    asm("fistpll %0" : "=m"(result) : "t"(x) : "st");
    return result;
}

/// Store a money result: round the count to the nearest ten-thousandth, ties to even. A value
/// that does not fit the 64-bit count (or is not finite) is an invalid operation.
[[nodiscard]] inline TMoney RoundMoney(long double count)
{
    // Every value from -2^63 to 2^63 - 1 rounds into the count; 2^63 - 0.5, the next value up,
    // rounds to 2^63, which does not fit. The comparison is false for NaN.
    if (!(count >= -9223372036854775808.0L && count <= 9223372036854775807.0L))
        RaiseInvalidOperation();
    return TMoney(StoreRoundedInt64(count));
}

/// An amount in currency units (322.67) as money: Round(units * 10000), ties to even; the
/// invalid operation when it does not fit.
[[nodiscard]] inline TMoney MoneyFromUnits(long double units)
{
    return RoundMoney(units * kMoneyScale);
}

/// Money in currency units: the count / 10000, exact to the extended type's 64 bits.
[[nodiscard]] inline long double MoneyToUnits(TMoney money)
{
    return static_cast<long double>(money.Count()) / kMoneyScale;
}

/// The size of the count without its sign; the most negative count has one too.
[[nodiscard]] constexpr std::uint64_t MoneyMagnitude(TMoney money)
{
    const std::int64_t count = money.Count();
    return count < 0 ? ~static_cast<std::uint64_t>(count) + 1 : static_cast<std::uint64_t>(count);
}

/// The count of ten-thousandths as an extended value, for arithmetic with rates and factors.
[[nodiscard]] inline long double ExtendedCount(TMoney money)
{
    return static_cast<long double>(money.Count());
}
