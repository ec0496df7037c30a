/*
 * Reduces a table to its totals, instalment count and last date, and compares two such sets as now
 * minus before.
 */
#include "models/TableComparison.h"

TLoanFigures TLoanFigures::Of(const TQelTable& table)
{
    TLoanFigures f;
    if (table.Count() == 0)
        return f;
    f.TotalInterest = table.TotalInterest();
    f.TotalPaid = table.TotalPaid();
    // Row 0 is the loan start, so a table of 13 rows has 12 instalments, and a table of one row
    // has none and no LastDate.
    f.Instalments = table.Count() - 1;
    if (f.Instalments > 0)
        f.LastDate = table.GetDate(table.Count() - 1);
    return f;
}

TMoney TLoanComparison::InterestDifference() const
{
    return Now.TotalInterest - Before.TotalInterest;
}

TMoney TLoanComparison::PaidDifference() const
{
    return Now.TotalPaid - Before.TotalPaid;
}

std::int64_t TLoanComparison::InstalmentDifference() const
{
    // Both counts are cast before subtracting, so 10 before and 8 now gives -2 instead of
    // wrapping.
    return static_cast<std::int64_t>(Now.Instalments) -
           static_cast<std::int64_t>(Before.Instalments);
}

std::optional<std::int64_t> TLoanComparison::LastDateDifference() const
{
    if (!Before.LastDate || !Now.LastDate)
        return std::nullopt;
    // Dates are whole days apart, so the difference is exact.
    return static_cast<std::int64_t>(*Now.LastDate - *Before.LastDate);
}
