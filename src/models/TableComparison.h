#pragma once

#include "engine/TableClass.h"

#include <cstddef>
#include <cstdint>
#include <optional>

/// The figures by which two versions of a loan are compared: what the whole table charges and
/// when it ends.
struct TLoanFigures
{
    TMoney TotalInterest;          ///< interest over all instalments
    TMoney TotalPaid;              ///< interest + principal over all instalments
    std::size_t Instalments = 0;   ///< rows after the loan start
    std::optional<TDate> LastDate; ///< the last instalment's date; none without instalments

    /// The figures of a table as it stands.
    [[nodiscard]] static TLoanFigures Of(const TQelTable& table);

    bool operator==(const TLoanFigures&) const = default;
};

/// A table before and now, and what the change made: each difference is now minus before, so
/// interest saved is the negated interest difference.
struct TLoanComparison
{
    TLoanFigures Before;
    TLoanFigures Now;

    [[nodiscard]] TMoney InterestDifference() const;
    [[nodiscard]] TMoney PaidDifference() const;
    /// Instalments now minus instalments before.
    [[nodiscard]] std::int64_t InstalmentDifference() const;
    /// Days from the last instalment before to the last one now (negative: the loan ends
    /// sooner); none when either has no instalments.
    [[nodiscard]] std::optional<std::int64_t> LastDateDifference() const;
};
