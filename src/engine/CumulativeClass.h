#pragma once

#include "engine/QelTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TQelTable;

/// Which accumulation periods are listed and where the fiscal year starts; six bytes in a table
/// file.
struct TCumulSettings
{
    std::uint8_t StartMonth = 0; ///< first month of the fiscal year, 0 = January
    /// Listed kinds in the order Month, Quarter, Half-year, Year, Final.
    std::array<bool, 5> Breaks = {false, false, false, true, true};

    bool operator==(const TCumulSettings&) const = default;
};

/// One line of the accumulations: the interest and principal of the rows that fall in one
/// period. A calendar period runs from the first day of its first month to the last day of its
/// last month; the Final line runs from the first row summed to the last.
struct TCumulative
{
    TControlBreak Kind = TControlBreak::Month;
    TDate StartDate;
    TDate EndDate;
    TMoney Interest;  ///< interest of the period's rows
    TMoney Principal; ///< principal of the period's rows

    bool operator==(const TCumulative&) const = default;

    /// "Month", "Quarter", "Half-year", "Year" or "Final".
    [[nodiscard]] std::string KindText() const;
    [[nodiscard]] std::string StartDateText() const;
    [[nodiscard]] std::string EndDateText() const;
    [[nodiscard]] std::string InterestText() const;
    [[nodiscard]] std::string PrincipalText() const;
    /// Interest + principal as money.
    [[nodiscard]] std::string TotalText() const;
};

/// What the accumulation reads of a row.
struct TCumulRow
{
    TDate Date;
    TMoney Interest;
    TMoney Amount;
};

/// The accumulation of rows handed in one at a time, in table order, by a source that pushes
/// them (a pass over a file); TCumulList's rules. Raises what TCumulList raises, as it goes.
class TCumulBuilder
{
public:
    /// Starts at the date of the first row to sum.
    TCumulBuilder(TDate firstDate, const TCumulSettings& settings);
    /// Adds the next row.
    void Add(const TCumulRow& row);
    /// The lines, with the current periods closed at `lastDate`, the last row's date.
    [[nodiscard]] std::vector<TCumulative> Finish(TDate lastDate);

private:
    void Close(int kind, TDate date);

    TCumulSettings FSettings;
    TDate FFirstDate;
    std::array<TDate, 4> FEnd{};
    std::array<TMoney, 5> FInterest{};
    std::array<TMoney, 5> FPrincipal{};
    std::vector<TCumulative> FItems;
};

/// The accumulations of a range of rows: interest and principal summed by month, quarter,
/// half-year and year of a fiscal year that starts in any month, and in total.
///
/// Computed in one pass over the rows. A row dated on a period's last day belongs to that
/// period; a period in which no row falls gives no line. Longer periods are summed from the
/// shorter ones as these close, whichever kinds are listed. Lines come in the order the periods
/// close (a month, then the quarter, half-year and year that end with it), then the current,
/// possibly partial, periods and the Final line. A sum (or a line's total) beyond a money
/// count raises EMathError saying so.
class TCumulList
{
public:
    /// Computes the lines for rows first..last of the table; empty when last < first. Raises
    /// "Row <i> does not exist" when the range leaves the table.
    TCumulList(const TQelTable& table, std::size_t first, std::size_t last,
               const TCumulSettings& settings);

    [[nodiscard]] std::size_t Count() const { return FItems.size(); }
    /// Line i; std::out_of_range outside 0..Count-1.
    [[nodiscard]] const TCumulative& Items(std::size_t i) const { return FItems.at(i); }
    [[nodiscard]] const std::vector<TCumulative>& List() const { return FItems; }

private:
    std::vector<TCumulative> FItems;
};
