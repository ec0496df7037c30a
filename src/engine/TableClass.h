#pragma once

#include "InstalmentClass.h"
#include "IntRateClass.h"
#include "QelTypes.h"

#include <cstdint>
#include <string>
#include <vector>

/// The settings a table keeps of its setup, exactly the settings header of a table file. The
/// derived settings (days in a year, month-end day, compounding periods) follow from them.
struct TTableSettings
{
    std::string ShortDesc; ///< title, at most 80 characters
    TAmortType AmortType = TAmortType::AmericanMortgage;
    TCompoundFreq CompoundFreq = TCompoundFreq::Daily;
    TDaysInYear DaysInYr = TDaysInYear::Days360;
    bool ConstantInt = false;
    bool IntRounding = false;
    std::uint8_t SemiMonthDay1 = 0;  ///< earlier day of a semi-monthly pair (1 otherwise)
    std::uint8_t SemiMonthDay2 = 0;  ///< later day of the pair, 31 for month ends (16 otherwise)
    std::uint8_t MonthEndOffset = 0; ///< MonthEndDay - 28, 0..3
    TInstalFreq InstalFreq = TInstalFreq::Daily;

    bool operator==(const TTableSettings&) const = default;
};

/// An amortization table: the rows (row 0 is the loan start, every later row an instalment), the
/// table's settings and its rate history.
///
/// Rows live by value in one contiguous array; notes, which few rows have, live apart in a store
/// and each row carries the handle of its note, so a note follows its row through every move.
class TQelTable
{
public:
    /// An empty table: no rows, no rates, version 491, all settings 0 or empty.
    TQelTable();

    // -- Building -------------------------------------------------------------------------------

    /// Fills an empty table from a setup: the settings, row 0 and one row per instalment (the
    /// last adjusted to the future value when the setup asks for it), and the first rate entry.
    void BuildFromSetup(const TTableSetup& setup);
    /// Copies the settings of a setup (first step of building).
    void ApplySetup(const TTableSetup& setup);
    /// The date of the instalment that follows row `index`: days for the daily to bi-weekly
    /// frequencies, months with the month-end day for the monthly ones, and for semi-monthly one
    /// month on from the row before `index` (two interleaved monthly chains).
    [[nodiscard]] TDate NextRowDate(TInstalFreq freq, std::size_t index) const;
    /// A period's interest after the rounding rule: to whole cents (ties to even) when interest
    /// rounding is on, else unchanged (four decimals).
    [[nodiscard]] TMoney RoundInterest(TMoney amount) const;
    /// The interest of a period: factor times the previous balance, rounded to a ten-thousandth,
    /// then by RoundInterest.
    [[nodiscard]] TMoney PeriodInterest(long double factor, TMoney previousBalance) const;
    /// Changes the last row's amount so that its balance becomes `fv`; its interest stays.
    void AdjustLastToFV(TMoney fv);

    // -- Settings -------------------------------------------------------------------------------

    /// The settings header; the derived settings follow it.
    [[nodiscard]] const TTableSettings& Settings() const { return FSettings; }
    /// Replaces the settings header and derives DaysInYear, MonthEndDay and CompoundPeriods as a
    /// file read does.
    void SetSettings(const TTableSettings& settings);

    [[nodiscard]] const std::string& ShortDesc() const { return FSettings.ShortDesc; }
    [[nodiscard]] TAmortType AmortType() const { return FSettings.AmortType; }
    [[nodiscard]] TCompoundFreq CompoundFreq() const { return FSettings.CompoundFreq; }
    [[nodiscard]] TDaysInYear DaysInYr() const { return FSettings.DaysInYr; }
    [[nodiscard]] bool ConstantInt() const { return FSettings.ConstantInt; }
    [[nodiscard]] bool IntRounding() const { return FSettings.IntRounding; }
    [[nodiscard]] int SemiMonthDay1() const { return FSettings.SemiMonthDay1; }
    [[nodiscard]] int SemiMonthDay2() const { return FSettings.SemiMonthDay2; }
    [[nodiscard]] int MonthEndOffset() const { return FSettings.MonthEndOffset; }
    [[nodiscard]] TInstalFreq InstalFreq() const { return FSettings.InstalFreq; }
    /// 360, 364 or 365.
    [[nodiscard]] int DaysInYear() const { return FDaysInYear; }
    /// The day that counts as the month end (28..31).
    [[nodiscard]] int MonthEndDay() const { return FMonthEndDay; }
    /// Compounding periods a year.
    [[nodiscard]] long double CompoundPeriods() const { return FCompoundPeriods; }

    [[nodiscard]] const std::string& FileName() const { return FFileName; }
    void SetFileName(std::string name) { FFileName = std::move(name); }
    [[nodiscard]] std::uint16_t Version() const { return FVersion; }
    void SetVersion(std::uint16_t version) { FVersion = version; }
    /// Made from a setup, not read from a file.
    [[nodiscard]] bool IsNew() const { return FIsNew; }
    void SetIsNew(bool value) { FIsNew = value; }
    /// Changed since the last save (kept for the table window).
    [[nodiscard]] bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    /// The table password (at most 8 characters), empty when the table has none.
    [[nodiscard]] const std::string& GetPassword() const { return FPassword; }
    /// Sets the password to the first 8 characters of `text`; returns whether the table now has
    /// one.
    bool SetPassword(const std::string& text);
    [[nodiscard]] bool HasPassword() const { return FHasPassword; }
    [[nodiscard]] bool FactorsStale() const { return FFactorsStale; }
    [[nodiscard]] bool BalancesStale() const { return FBalancesStale; }
    void SetBalancesStale(bool value) { FBalancesStale = value; }
    [[nodiscard]] bool NeedsRecalc() const { return FFactorsStale || FBalancesStale; }

    // -- Rows -----------------------------------------------------------------------------------

    [[nodiscard]] std::size_t Count() const { return FRows.size(); }
    /// Row i (0 is the loan start); raises "Row <i> does not exist" outside 0..Count-1.
    [[nodiscard]] const TInstalment& Instalments(std::size_t i) const;
    /// All rows, in order.
    [[nodiscard]] const std::vector<TInstalment>& Rows() const { return FRows; }
    /// Appends a row given as a record (reading a file); its note is empty.
    void AppendRecord(const TInstalmentRec& rec);
    /// Reserves room for `count` rows ahead of appending them.
    void Reserve(std::size_t count) { FRows.reserve(count); }

    /// The note of row i (empty when it has none).
    [[nodiscard]] const std::string& GetNote(std::size_t i) const;
    /// Sets the note of row i; an empty text removes it.
    void SetNote(std::size_t i, const std::string& text);
    /// Number of rows that carry a note.
    [[nodiscard]] std::size_t NoteCount() const { return FNotes.size() - FFreeNotes.size(); }

    // -- Recalculation --------------------------------------------------------------------------

    /// Re-derives rows from..Count-1: the day count and factor of every row marked
    /// stale (Days = -1), or of every row visited while FactorsStale, then interest, running
    /// totals and balances; trims and rebuilds the rate history from row from-1's date on; clears
    /// both stale flags. `from` must lie in 1..Count (Count only trims the rate history); anything
    /// else is a programming error (std::logic_error). Rows before `from` are not touched.
    void Recalculate(std::size_t from);
    /// How many periods like the one from prevDate to date (`days` long, not 0) make a year:
    /// DaysInYear / days, or with the constant factor on 12 / months for a whole number of
    /// months and 24 for a half month of the semi-monthly pair.
    [[nodiscard]] long double PeriodsPerYearFor(std::int32_t days, TDate date,
                                                TDate prevDate) const;
    /// Whether prevDate to date is one half of the semi-monthly pair (SemiMonthDay1 to
    /// SemiMonthDay2, or SemiMonthDay2 to the next month's SemiMonthDay1), a month-end date
    /// counting as SemiMonthDay2 when the month is shorter.
    [[nodiscard]] bool IsSemiMonthlyPeriod(TDate date, TDate prevDate) const;

    // -- Rate history ---------------------------------------------------------------------------

    [[nodiscard]] const std::vector<TInterestRate>& IntRates() const { return FIntRates; }
    /// Appends a rate entry (building, reading a file).
    void AppendIntRate(const TInterestRate& rate) { FIntRates.push_back(rate); }

protected:
    /// Raises "Row <i> does not exist" unless 0 <= i < Count.
    void CheckRow(std::size_t i) const;
    /// Frees the note of a row that leaves the table.
    void ReleaseNote(TInstalment& row);
    /// Derives DaysInYear, MonthEndDay and CompoundPeriods from the header.
    void DeriveSettings();

    TTableSettings FSettings;
    std::string FFileName;
    std::uint16_t FVersion = kQelVersion;
    std::string FPassword;
    bool FHasPassword = false;
    int FDaysInYear = 0;
    int FMonthEndDay = 0;
    long double FCompoundPeriods = 0;
    bool FIsNew = false;
    bool FModified = false;
    bool FFactorsStale = false;
    bool FBalancesStale = false;

    std::vector<TInstalment> FRows;
    std::vector<TInterestRate> FIntRates;
    // Notes by handle - 1; freed handles are reused.
    std::vector<std::string> FNotes;
    std::vector<std::uint32_t> FFreeNotes;
};

/// The first `count` characters of a UTF-8 text (whole characters, never a split sequence).
[[nodiscard]] std::string Utf8Prefix(const std::string& text, std::size_t count);
