/*
 * Formats a rate-history entry's date and rate through the shared text helpers.
 */
#include "engine/IntRateClass.h"

#include "engine/Utilities.h"

std::string TInterestRate::DateText() const
{
    return ::DateText(Date);
}

std::string TInterestRate::NominalRateText() const
{
    return RateText(NominalRate);
}
