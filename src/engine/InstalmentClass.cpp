/*
 * Builds a schedule row from the row before it, deriving the running interest and principal totals
 * and the balance from that row's. It copies the nine stored fields to and from the fixed record
 * layout, and formats each field or derived value as text through the shared formatters.
 */
#include "engine/InstalmentClass.h"

#include "engine/Utilities.h"

// The new row gets no note handle (NoteId stays 0), whatever prev holds; only prev's totals and
// balance are read.
TInstalment::TInstalment(const TInstalment& prev, TDate date, std::int32_t days, TMoney interest,
                         TMoney amount, long double nominalRate, long double intFactor)
    : IntFactor(intFactor), NominalRate(nominalRate), Amount(amount), Date(date),
      Interest(interest), IntToDate(prev.IntToDate + interest), Days(days)
{
    // Each subtraction and sum here raises the invalid operation on leaving the 64-bit count. For
    // example, amount 322.67 and interest 83.33 give principal 239.34, so a previous balance of
    // 10,000.00 becomes 9,760.66.
    const TMoney principal = amount - interest;
    PrincToDate = prev.PrincToDate + principal;
    Balance = prev.Balance - principal;
}

TInstalment TInstalment::CreateFrom(const TInstalment& prev, TDate date, std::int32_t days,
                                    TMoney interest, TMoney amount, long double nominalRate,
                                    long double intFactor)
{
    return TInstalment(prev, date, days, interest, amount, nominalRate, intFactor);
}

TMoney TInstalment::Principal() const
{
    return Amount - Interest;
}

TMoney TInstalment::TotalToDate() const
{
    return IntToDate + PrincToDate;
}

void TInstalment::ToRecord(TInstalmentRec& rec) const
{
    rec.Date = Date;
    rec.Days = Days;
    rec.Interest = Interest;
    rec.Amount = Amount;
    rec.IntToDate = IntToDate;
    rec.PrincToDate = PrincToDate;
    rec.Balance = Balance;
    rec.NominalRate = NominalRate;
    rec.IntFactor = IntFactor;
}

TInstalmentRec TInstalment::ToRecord() const
{
    TInstalmentRec rec;
    ToRecord(rec);
    return rec;
}

void TInstalment::FromRecord(const TInstalmentRec& rec)
{
    Date = rec.Date;
    Days = rec.Days;
    Interest = rec.Interest;
    Amount = rec.Amount;
    IntToDate = rec.IntToDate;
    PrincToDate = rec.PrincToDate;
    Balance = rec.Balance;
    NominalRate = rec.NominalRate;
    IntFactor = rec.IntFactor;
}

std::string TInstalment::AmountText() const
{
    return MoneyText(Amount);
}

std::string TInstalment::BalanceText() const
{
    return MoneyText(Balance);
}

std::string TInstalment::InterestText() const
{
    return MoneyText(Interest);
}

std::string TInstalment::PrincipalText() const
{
    // The principal is worked out again from Amount and Interest as they stand now, not kept in
    // the row.
    return MoneyText(Principal());
}

std::string TInstalment::IntToDateText() const
{
    return MoneyText(IntToDate);
}

std::string TInstalment::PrincToDateText() const
{
    return MoneyText(PrincToDate);
}

std::string TInstalment::TotalToDateText() const
{
    return MoneyText(TotalToDate());
}

std::string TInstalment::DateText() const
{
    // The global qualifier reaches the free formatter; unqualified, the name would find this
    // member.
    return ::DateText(Date);
}

std::string TInstalment::DaysText() const
{
    return std::to_string(Days);
}

std::string TInstalment::NominalRateText() const
{
    return RateText(NominalRate);
}

std::string TInstalment::IntFactorText() const
{
    return FactorText(IntFactor);
}
