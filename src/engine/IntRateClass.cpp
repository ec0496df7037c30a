#include "IntRateClass.h"

#include "Utilities.h"

std::string TInterestRate::DateText() const
{
    return ::DateText(Date);
}

std::string TInterestRate::NominalRateText() const
{
    return RateText(NominalRate);
}
