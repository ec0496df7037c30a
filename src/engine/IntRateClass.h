#pragma once

#include "engine/QelTypes.h"

#include <string>

/// A rate entry in the fixed layout of copies and table files.
struct TIntRateRec
{
    TDate Date;
    long double NominalRate = 0;

    bool operator==(const TIntRateRec&) const = default;
};

/// An entry of a table's rate history: the nominal rate (percent a year) that applies from
/// `Date`, the date of the row that starts the first period at this rate.
struct TInterestRate
{
    TDate Date;
    long double NominalRate = 0;

    void ToRecord(TIntRateRec& rec) const
    {
        rec.Date = Date;
        rec.NominalRate = NominalRate;
    }
    [[nodiscard]] static TInterestRate FromRecord(const TIntRateRec& rec)
    {
        return TInterestRate{rec.Date, rec.NominalRate};
    }
    [[nodiscard]] std::string DateText() const;
    /// The rate as "#0.000%".
    [[nodiscard]] std::string NominalRateText() const;
};
