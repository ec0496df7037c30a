#pragma once

#include "engine/TableClass.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// The figures of a table's summary, computed once and shown by the Summary page, printed by the
/// report and exported by the CSV and XML writers. Each of them picks its own captions and its
/// own form of a money figure (a money text, or an exact number in a CSV file), but the figures
/// and the texts of the settings come from here. The figures are the whole table's.
struct TTableSummary
{
    std::string ShortDesc;
    TAmortType AmortType = TAmortType::AmericanMortgage;
    TCompoundFreq CompoundFreq = TCompoundFreq::Daily;
    TDaysInYear DaysInYr = TDaysInYear::Days360;
    int DaysInYear = 0; ///< 360, 364 or 365
    bool ConstantInt = false;
    bool IntRounding = false;
    int MonthEndDay = 0;
    int SemiMonthDay1 = 0;
    int SemiMonthDay2 = 0;
    /// False for a table without rows (not attached yet): the row figures below are then 0 and
    /// their texts empty.
    bool HasRows = false;
    TMoney PresentValue{}; ///< row 0's balance
    TMoney FutureValue{};  ///< the last row's balance
    TMoney Principal{};    ///< principal to date of the last row
    TMoney Interest{};     ///< interest to date of the last row
    TMoney Total{};        ///< Principal + Interest
    TDate StartDate{};     ///< row 0's date
    /// The dates of row 1 and of the last row; nothing for a table without instalments.
    std::optional<TDate> FirstInstalDate;
    std::optional<TDate> LastInstalDate;
    /// Rows after row 0 (0 for a table without rows).
    std::size_t InstalmentCount = 0;
    /// Whole years and months from row 0 to the last row, e.g. "1 year, 2 months"; may be empty.
    std::string Duration;

    /// "American Mortgage" ... "Custom Loan".
    [[nodiscard]] std::string AmortTypeText() const;
    /// "Daily" ... "Annual", "Installment frequency".
    [[nodiscard]] std::string CompoundFreqText() const;
    /// "360 (30 days/month)", "364 (52 weeks/year)" or "365 (Standard year)".
    [[nodiscard]] std::string DaysInYrText() const;
    /// "Yes" or "No".
    [[nodiscard]] static std::string YesNo(bool value);
    /// A money figure as the money text "#,###,##0.00"; empty without rows.
    [[nodiscard]] std::string MoneyText(TMoney value) const;
    /// The start date in the short date format; empty without rows.
    [[nodiscard]] std::string StartDateText() const;
    /// The first and last instalment dates, "N/A" for a table without instalments.
    [[nodiscard]] std::string FirstInstalDateText() const;
    [[nodiscard]] std::string LastInstalDateText() const;
};

/// The summary of a table.
[[nodiscard]] TTableSummary SummarizeTable(const TQelTable& table);
