#pragma once

// moc cannot parse the standard library's concepts, and needs no comparison.
#ifndef Q_MOC_RUN
#include <compare>
#endif
#include <cstdint>

/// A date: whole days since 30 December 1899 (day 0), kept as the 64-bit float that table
/// files store.
///
/// A type of its own so that a date cannot be given where an amount, a count or a day of the
/// month is expected. Dates compare, move by a number of days and give the days between them;
/// the raw day number is for the file format, the command line's JSON and the widgets' edges.
class TDate
{
public:
    /// Day 0, 30 December 1899.
    constexpr TDate() = default;
    /// The date of a day number (days since 30 December 1899).
    constexpr explicit TDate(double dayNumber) : FDay(dayNumber) {}

    /// Days since 30 December 1899.
    [[nodiscard]] constexpr double DayNumber() const { return FDay; }

    constexpr auto operator<=>(const TDate&) const = default;

    /// The date `days` days later (earlier for a negative count).
    [[nodiscard]] friend constexpr TDate operator+(TDate date, std::int64_t days)
    {
        return TDate(date.FDay + static_cast<double>(days));
    }
    /// The date `days` days earlier.
    [[nodiscard]] friend constexpr TDate operator-(TDate date, std::int64_t days)
    {
        return TDate(date.FDay - static_cast<double>(days));
    }
    /// Days from `earlier` to `later` (negative when `later` comes first).
    [[nodiscard]] friend constexpr double operator-(TDate later, TDate earlier)
    {
        return later.FDay - earlier.FDay;
    }
    constexpr TDate& operator+=(std::int64_t days) { return *this = *this + days; }

private:
    double FDay = 0;
};
