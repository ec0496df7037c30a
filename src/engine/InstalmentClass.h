#pragma once

#include "engine/QelTypes.h"

#include <cstdint>
#include <string>

/// A row in the fixed layout through which rows are copied between tables and written to table
/// files; the order of the schedule's columns without the two derived ones, and without the note.
struct TInstalmentRec
{
    TDate Date;
    std::int32_t Days = 0;
    TMoney Interest;
    TMoney Amount;
    TMoney IntToDate;
    TMoney PrincToDate;
    TMoney Balance;
    long double NominalRate = 0;
    long double IntFactor = 0;

    bool operator==(const TInstalmentRec&) const = default;
};

/// One row of an amortization table. Row 0 is the loan start (date, present value as balance,
/// the loan's rate); every later row is an instalment paid on `Date`.
///
/// Rows are kept by value in one contiguous array, so a row holds no string: its note lives in
/// the table's note store and the row carries only the note's handle, which moves with the row.
struct TInstalment
{
    long double IntFactor = 0;   ///< fraction of the previous balance charged for this period
    long double NominalRate = 0; ///< nominal annual rate in force for this period, percent
    TMoney Amount;               ///< the instalment paid: interest + principal ("Total")
    TMoney Balance;              ///< balance owed after this row
    TDate Date;                  ///< due date
    TMoney Interest;             ///< interest of the period that ends on this row
    TMoney IntToDate;            ///< sum of Interest over rows 1..this
    TMoney PrincToDate;          ///< sum of principal over rows 1..this
    std::int32_t Days = 0;       ///< days since the previous row; -1: stale, to be recomputed
    std::uint32_t NoteId = 0;    ///< handle of the row's note in the table's store, 0 for none

    TInstalment() = default;
    /// The row CreateFrom gives, made where it is to be kept (a schedule's rows are made in
    /// place, without a copy).
    TInstalment(const TInstalment& prev, TDate date, std::int32_t days, TMoney interest,
                TMoney amount, long double nominalRate, long double intFactor);

    /// A row that follows `prev`: the given fields stored, the running totals and the balance
    /// derived from prev's (each sum rounded to the ten-thousandth). Interest is already rounded.
    [[nodiscard]] static TInstalment CreateFrom(const TInstalment& prev, TDate date,
                                                std::int32_t days, TMoney interest, TMoney amount,
                                                long double nominalRate, long double intFactor);

    /// Amount - Interest, rounded: the part of the instalment that repays the loan.
    [[nodiscard]] TMoney Principal() const;
    /// IntToDate + PrincToDate: everything paid up to this row.
    [[nodiscard]] TMoney TotalToDate() const;

    void ToRecord(TInstalmentRec& rec) const;
    [[nodiscard]] TInstalmentRec ToRecord() const;
    /// Overwrites the nine record fields; the note handle is kept.
    void FromRecord(const TInstalmentRec& rec);

    [[nodiscard]] std::string AmountText() const;
    [[nodiscard]] std::string BalanceText() const;
    [[nodiscard]] std::string InterestText() const;
    [[nodiscard]] std::string PrincipalText() const;
    [[nodiscard]] std::string IntToDateText() const;
    [[nodiscard]] std::string PrincToDateText() const;
    [[nodiscard]] std::string TotalToDateText() const;
    [[nodiscard]] std::string DateText() const;
    /// The day count as a decimal integer; a stale row shows -1.
    [[nodiscard]] std::string DaysText() const;
    /// The nominal rate as "#0.000%" (10 gives "10.000%").
    [[nodiscard]] std::string NominalRateText() const;
    /// The factor times 100 in the general format followed by "%" (0.00833… gives
    /// "0.833333333333333%").
    [[nodiscard]] std::string IntFactorText() const;
};

// Two 16-byte extended values and eight 8-byte fields, the day count and the note handle: 96
// bytes, so a 10,000-year daily schedule (3,650,001 rows) fits in about 350 MB.
static_assert(sizeof(TInstalment) == 96);
