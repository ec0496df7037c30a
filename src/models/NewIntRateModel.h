#pragma once

#include "engine/TableClass.h"

#include <optional>
#include <string>

/// The state and rules of the "New Interest Rate" dialog: a new nominal rate from an effective
/// date on. The effective date must fall from the loan's start to the day before its last row,
/// so that there is a period left for the new rate to apply to.
class TNewIntRateModel
{
public:
    /// Presets from the table: with a rate record selected (`selectedRate` >= 0) its date and
    /// rate; otherwise `today` and the rate in force today (the last record from record 1 on
    /// dated on or before today, else record 0).
    void Preset(const TQelTable& table, int selectedRate, TDate today);

    void SetRate(long double rate);
    void SetDate(TDate date) { FDate = date; }

    [[nodiscard]] long double Rate() const { return FRate; }
    [[nodiscard]] TDate Date() const { return FDate; }
    /// Earliest effective date: the later of the first rate record's date and the loan date.
    [[nodiscard]] TDate MinDate() const { return FMinDate; }
    /// Latest effective date: the day before the last row.
    [[nodiscard]] TDate MaxDate() const { return FMaxDate; }

    /// "Invalid start date entered!" for a date outside MinDate ... MaxDate.
    [[nodiscard]] std::optional<std::string> Validate() const;
    /// Applies the rate change; returns the row to recalculate from (Count when nothing
    /// changed).
    [[nodiscard]] std::size_t Apply(TQelTable& table) const;

private:
    long double FRate = 0;
    TDate FDate;
    TDate FMinDate;
    TDate FMaxDate;
};
