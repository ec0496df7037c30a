/*
 * Prepares a nominal-rate change. Preset derives the allowed date range and a starting date and
 * rate from the table, the setters adjust the date and rate, Validate checks the date against the
 * range, and Apply hands both to the table.
 */
#include "models/NewIntRateModel.h"

#include "models/EditFieldModel.h"

#include <algorithm>

void TNewIntRateModel::Preset(const TQelTable& table, int selectedRate, TDate today)
{
    const auto& rates = table.IntRates();
    // The engine accepts no change before the loan date either (the start date may have been
    // moved later than the first rate record).
    FMinDate = rates.empty() ? table.StartDate() : std::max(rates.front().Date, table.StartDate());
    // The last row's date minus one day; this assumes the table has at least one row.
    FMaxDate = table.GetDate(table.Count() - 1) - 1;
    if (selectedRate >= 0 && std::size_t(selectedRate) < rates.size()) {
        FDate = rates[std::size_t(selectedRate)].Date;
        SetRate(rates[std::size_t(selectedRate)].NominalRate);
        return;
    }
    FDate = today;
    long double rate = rates.empty() ? table.GetNominalRate(0) : rates.front().NominalRate;
    // Starting at 1 keeps record 0 as the fallback even when it is dated after today.
    for (std::size_t k = 1; k < rates.size(); ++k)
        if (rates[k].Date <= today)
            rate = rates[k].NominalRate;
    SetRate(rate);
}

void TNewIntRateModel::SetRate(long double rate)
{
    FRate = ClampEditRate(rate);
}

std::optional<std::string> TNewIntRateModel::Validate() const
{
    if (FDate < FMinDate || FDate > FMaxDate)
        return std::string("Invalid start date entered!");
    return std::nullopt;
}

std::size_t TNewIntRateModel::Apply(TQelTable& table) const
{
    return table.ApplyRateChange(FDate, FRate);
}
