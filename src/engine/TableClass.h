#pragma once

#include "engine/InstalmentClass.h"
#include "engine/IntRateClass.h"
#include "engine/QelTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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

/// The figures of a loan on any date: what was paid to date and what is owed. Interest accrued
/// since the last instalment counts as interest paid to date and, with the opposite sign, as
/// principal, so that the total paid stays the instalments' sum; it raises the balance.
struct TBalanceAsOf
{
    TMoney Principal; ///< principal to date
    TMoney Interest;  ///< interest to date
    TMoney Total;     ///< Principal + Interest
    TMoney Balance;   ///< balance owed on the date

    bool operator==(const TBalanceAsOf&) const = default;
};

/// Unit of the step between the instalments of a series; the order of the dialog's list.
enum class TRepeatUnit : std::uint8_t
{
    Days,
    Weeks,
    Months,
    Years
};

class TQelTable;
class TRecentDates;

/// What a change of a table can touch, kept so that the change can be taken back exactly: the
/// rows from one row on (or a fixed run of rows) with their notes, the whole rate history, the
/// settings with their derived values, the password and the stale flags. Recalculation refreshes
/// only stale factors and rebuilds the rate history, so an inverse edit does not give the old
/// table back; a snapshot does.
class TTableSnapshot
{
public:
    /// The first row kept.
    [[nodiscard]] std::size_t FirstRow() const { return FFirst; }
    /// Whether the rows kept run to the end of the table (else exactly RowCount rows).
    [[nodiscard]] bool ToEnd() const { return FToEnd; }
    /// Number of rows kept.
    [[nodiscard]] std::size_t RowCount() const { return FRows.size(); }
    /// Bytes the snapshot holds: its rows, note texts, rate entries and fixed part.
    [[nodiscard]] std::size_t Bytes() const;

private:
    friend class TQelTable;
    std::size_t FFirst = 0;
    bool FToEnd = true;
    std::vector<TInstalment> FRows; // note handles cleared: the notes are kept below
    std::vector<std::pair<std::size_t, std::string>> FNotes; // (row - FFirst, text)
    std::vector<TInterestRate> FIntRates;
    TTableSettings FSettings;
    std::string FPassword;
    bool FHasPassword = false;
    int FDaysInYear = 0;
    int FMonthEndDay = 0;
    long double FCompoundPeriods = 0;
    bool FFactorsStale = false;
    bool FBalancesStale = false;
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
    /// month on from the row before `index` (two interleaved monthly chains). The rows' dates
    /// are decoded through `recent`, which keeps the date made.
    [[nodiscard]] TDate NextRowDate(TInstalFreq freq, std::size_t index,
                                    TRecentDates& recent) const;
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

    // Each setter below compares first and does nothing when the value is unchanged. A setting
    // that enters every period's factor marks the factors stale (Recalculate then recomputes
    // every row's days and factor); one that changes only the balances marks them stale.

    void SetAmortType(TAmortType value);
    /// Unless the value is "Installment frequency" (each period then compounds over its own
    /// length), CompoundPeriods follows it; factors become stale.
    void SetCompoundFreq(TCompoundFreq value);
    /// Factors become stale.
    void SetConstantInt(bool value);
    /// DaysInYear and CompoundPeriods follow; factors become stale.
    void SetDaysInYr(TDaysInYear value);
    /// MonthEndDay = offset + 28 (offset 0..3); factors become stale when the constant factor is
    /// on (only then does the month-end day decide what a whole month is).
    void SetMonthEndOffset(int offset);
    /// The earlier day of the semi-monthly pair; factors become stale with the constant factor.
    void SetSemiMonthDay1(int day);
    /// The later day of the pair (31: month ends); factors become stale with the constant factor.
    void SetSemiMonthDay2(int day);
    /// Balances become stale.
    void SetIntRounding(bool value);
    /// The present value: row 0's balance; balances become stale.
    void SetPV(TMoney pv);
    /// The loan date: row 0's date; row 1 (when there is one) gets a new day count; balances
    /// become stale. The rate history keeps its first entry's date.
    void SetStartDate(TDate date);
    /// The title, cut to its first 80 characters.
    void SetShortDesc(const std::string& text);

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
    [[nodiscard]] std::string MonthEndDayText() const { return std::to_string(FMonthEndDay); }
    [[nodiscard]] std::string SemiMonthDay1Text() const;
    [[nodiscard]] std::string SemiMonthDay2Text() const;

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
    /// Reserves room for `count` rows ahead of appending them, with an eighth more for the
    /// edits that follow.
    void Reserve(std::size_t count) { FRows.reserve(WithHeadroom(count)); }

    // Row values and display texts by index; each raises "Row <i> does not exist" outside
    // 0..Count-1.

    [[nodiscard]] TDate GetDate(std::size_t i) const { return Instalments(i).Date; }
    [[nodiscard]] TMoney GetAmount(std::size_t i) const { return Instalments(i).Amount; }
    /// Nominal annual rate of the period that ends on row i, percent.
    [[nodiscard]] long double GetNominalRate(std::size_t i) const
    {
        return Instalments(i).NominalRate;
    }
    [[nodiscard]] TMoney GetBalance(std::size_t i) const { return Instalments(i).Balance; }
    [[nodiscard]] TMoney GetInterest(std::size_t i) const { return Instalments(i).Interest; }
    [[nodiscard]] TMoney GetPrincipal(std::size_t i) const { return Instalments(i).Principal(); }
    [[nodiscard]] TMoney GetIntToDate(std::size_t i) const { return Instalments(i).IntToDate; }
    [[nodiscard]] TMoney GetPrincToDate(std::size_t i) const { return Instalments(i).PrincToDate; }
    [[nodiscard]] TMoney GetTotalToDate(std::size_t i) const
    {
        return Instalments(i).TotalToDate();
    }
    [[nodiscard]] std::string AmountText(std::size_t i) const;
    [[nodiscard]] std::string BalanceText(std::size_t i) const;
    [[nodiscard]] std::string DateText(std::size_t i) const;
    [[nodiscard]] std::string DaysText(std::size_t i) const;
    [[nodiscard]] std::string InterestText(std::size_t i) const;
    [[nodiscard]] std::string PrincipalText(std::size_t i) const;
    [[nodiscard]] std::string IntToDateText(std::size_t i) const;
    [[nodiscard]] std::string PrincToDateText(std::size_t i) const;
    [[nodiscard]] std::string TotalToDateText(std::size_t i) const;
    [[nodiscard]] std::string NominalRateText(std::size_t i) const;
    [[nodiscard]] std::string IntFactorText(std::size_t i) const;

    // -- Editing --------------------------------------------------------------------------------
    // None of these recalculates: the caller calls Recalculate from the first row affected. An
    // edit that is refused raises EQelError and leaves the table as it was. Rows after row 0
    // are kept in date order; row 0, the loan start, cannot be edited through them.

    /// Row i's instalment (interest + principal) becomes `amount`.
    void SetAmount(std::size_t i, TMoney amount);
    /// Row i's nominal rate becomes `rate` (percent a year).
    void SetNominalRate(std::size_t i, long double rate);
    /// Marks row i's day count and factor for recomputing.
    void MarkStale(std::size_t i);
    /// Moves row i to `date`, after every other row dated on or before it; the row, its old and
    /// its new successor get new day counts. Returns the index to recalculate from: the smaller
    /// of the old and the new position.
    [[nodiscard]] std::size_t SetDate(std::size_t i, TDate date);
    /// Inserts a new row dated `date` with the amount and rate before row `index` (which gets a
    /// new day count), or appends it when index is Count. Index 1..Count.
    void InsertInstalment(std::size_t index, TDate date, TMoney amount, long double rate);
    /// Inserts a series: with `repeat` off one instalment on `date`; with it on, instalments on
    /// `date` and every `every` days, weeks, months or years after it up to `untilDate`, months
    /// stepped with the preferred day of the month (31 keeps month ends). Each new row goes
    /// after every row dated on or before it, as InsertInstalment would put it, but the whole
    /// series goes in in one pass. Returns the index to recalculate from: the first row dated
    /// after `date` before the insertion (Count when none).
    [[nodiscard]] std::size_t InsertInstalments(bool repeat, int every, TDate date, TMoney amount,
                                                long double rate, TRepeatUnit unit, TDate untilDate,
                                                int preferredDay);
    /// Removes row i and frees its note; the row that takes its place gets a new day count.
    void DeleteInstalment(std::size_t i);
    /// Removes the given rows (any order; an index given twice counts once) in one pass, with
    /// the result of DeleteInstalment from the highest index down. Returns the index to
    /// recalculate from: the smallest removed index (Count when `rows` is empty).
    [[nodiscard]] std::size_t DeleteInstalments(std::vector<std::size_t> rows);
    /// "Bring balance to": row i's balance becomes `balance`; for an instalment the difference
    /// is paid with it (amount and principal to date grow by old balance - balance), its
    /// interest unchanged. On row 0 it sets the present value. Recalculate from i + 1.
    void SetBalance(std::size_t i, TMoney balance);
    /// The first instalment whose balance reaches the final value `fv` or passes it, going the
    /// way the balance runs from the present value (down for a loan above `fv`, up for one below
    /// it); none when no row gets there. Only rows `from` (at least 1) to `to` (exclusive, at
    /// most Count) are looked at, for a caller that knows the others.
    [[nodiscard]] std::optional<std::size_t> PaidOffRow(TMoney fv, std::size_t from = 1,
                                                        std::size_t to = kToEnd) const;
    /// Makes the paid-off row (PaidOffRow) the last: the rows after it go, and its amount
    /// becomes what brings its balance exactly to `fv`, its interest unchanged, as
    /// AdjustLastToFV does. Returns that row. Raises EQelError, the table untouched, when the
    /// balance never reaches `fv`. A table that needs recalculating is recalculated from row 1
    /// first.
    std::size_t PayOffEarly(TMoney fv);
    /// Gives every instalment after row `row` one level amount, in whole cents, chosen so that
    /// the balance after the last row comes to `fv` over the rows as they fall (their dates, day
    /// counts and rates); the last row then absorbs what the rounding of the amount and of each
    /// period's interest leaves, as AdjustLastToFV does. The number of rows stays. Returns the
    /// level amount. Raises EQelError when no row follows `row` or no level amount gets there.
    /// Recalculates from row + 1, or from row 1 when the table needs it.
    TMoney RecastFrom(std::size_t row, TMoney fv);
    /// A new nominal rate from `date` on: the run of rows after the date that shares the rate of
    /// the first row after it takes the new rate. When the date falls between two rows, a
    /// zero-amount row dated `date` carrying the old rate is inserted first, so that the old
    /// rate is charged up to the change. The date must lie from the later of the first rate
    /// entry's date and the loan date to the day before the last row. Returns the index to
    /// recalculate from, Count when nothing changes.
    [[nodiscard]] std::size_t ApplyRateChange(TDate date, long double rate);

    // -- Totals and services --------------------------------------------------------------------

    /// Row 0's date, the loan date.
    [[nodiscard]] TDate StartDate() const { return Instalments(0).Date; }
    /// Row 0's balance, the present value.
    [[nodiscard]] TMoney PV() const { return Instalments(0).Balance; }
    [[nodiscard]] TMoney FinalBalance() const { return LastRow().Balance; }
    [[nodiscard]] TMoney TotalInterest() const { return LastRow().IntToDate; }
    [[nodiscard]] TMoney TotalPrincipal() const { return LastRow().PrincToDate; }
    /// Interest + principal over all rows.
    [[nodiscard]] TMoney TotalPaid() const { return LastRow().TotalToDate(); }
    [[nodiscard]] std::string PVText() const;
    [[nodiscard]] std::string FinalBalanceText() const;
    [[nodiscard]] std::string TotalInterestText() const;
    [[nodiscard]] std::string TotalPrincipalText() const;
    [[nodiscard]] std::string TotalPaidText() const;
    /// The loan's length from row 0 to the last row in years and months, a part month counting
    /// as a whole one: "3 years", "1 year, 2 months", "5 months"; empty when both are 0.
    [[nodiscard]] std::string DurationText() const;
    /// The effective annual rate of a nominal rate at the table's compounding, in the general
    /// number format followed by "%"; "Variable" with "Installment frequency" compounding.
    [[nodiscard]] std::string EffectiveRateText(long double nominalRate) const;
    /// The loan on `date`: before the loan date all 0; on it only the present value as balance;
    /// on a row's date that row's figures; between rows the last row's figures with the interest
    /// accrued since it (its balance times the factor for those days at the rate of the last
    /// rate entry dated on or before the date, rounded as the table rounds interest). Binary
    /// search on the dates.
    [[nodiscard]] TBalanceAsOf BalanceAsOf(TDate date) const;
    /// Makes `dest` a copy of this table: the settings header (derived settings as a file read
    /// derives them), every row's figures and the rate history. Notes, the password and the file
    /// name are not copied; dest's version stays its own. dest's balances are stale when this
    /// table needs a recalculation.
    void CopyTo(TQelTable& dest) const;

    /// The note of row i (empty when it has none).
    [[nodiscard]] const std::string& GetNote(std::size_t i) const;
    /// Sets the note of row i; an empty text removes it.
    void SetNote(std::size_t i, const std::string& text);
    /// The index of the first row after row 0 dated after `date` (Count when none): where a new
    /// instalment on `date` goes, and the first row an edit on that date changes.
    [[nodiscard]] std::size_t FirstRowAfter(TDate date) const;
    /// Number of rows that carry a note.
    [[nodiscard]] std::size_t NoteCount() const { return FNotes.size() - FFreeNotes.size(); }

    // -- Snapshots ------------------------------------------------------------------------------

    /// Marks "every row from `first` to the end" for TakeSnapshot and SnapshotBytes.
    static constexpr std::size_t kToEnd = static_cast<std::size_t>(-1);
    /// Keeps what an edit from row `first` on can change: rows first..Count-1 (or only `count`
    /// rows from `first` when the edit neither adds nor removes rows), their notes, the rate
    /// history, the settings, the password and the stale flags. `first` may be Count (no rows).
    [[nodiscard]] TTableSnapshot TakeSnapshot(std::size_t first, std::size_t count = kToEnd) const;
    /// The bytes TakeSnapshot(first, count) would hold, without copying anything.
    [[nodiscard]] std::size_t SnapshotBytes(std::size_t first, std::size_t count = kToEnd) const;
    /// Puts back what a snapshot kept: the rows it holds replace the rows from its first row on
    /// (to the end, or the same number of rows), with their notes; rows before it are not
    /// touched. Raises std::logic_error when the table no longer has the snapshot's first row
    /// (or, for a fixed run, those rows), which only a change outside the snapshot's reach can
    /// cause.
    void RestoreSnapshot(const TTableSnapshot& snapshot);
    /// Exchanges the table's state over the snapshot's reach with the state the snapshot holds:
    /// afterwards the table is as RestoreSnapshot would leave it and the snapshot holds what the
    /// table had. A snapshot of every row is exchanged without copying the rows.
    void SwapSnapshot(TTableSnapshot& snapshot);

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
    /// The start row and `n` instalments of BuildFromSetup.
    void BuildRows(const TTableSetup& setup, std::int64_t n);
    /// Why a new schedule left the range of money: an instalment below a period's interest is
    /// named with both amounts; otherwise the fault is given.
    [[nodiscard]] std::string GrowthMessage(const TTableSetup& setup,
                                            const std::string& fault) const;
    /// Raises "Row <i> does not exist" unless 0 <= i < Count.
    void CheckRow(std::size_t i) const;
    /// Frees the note of a row that leaves the table.
    void ReleaseNote(TInstalment& row);
    /// Derives DaysInYear, MonthEndDay and CompoundPeriods from the header.
    void DeriveSettings();
    /// The last row; raises "Row 0 does not exist" for a table without rows.
    [[nodiscard]] const TInstalment& LastRow() const;
    /// Raises the refusal for an edit of row 0 or a row outside the table.
    void CheckEditableRow(std::size_t i) const;
    /// Raises the refusal for an instalment dated before the loan date.
    void CheckInstalmentDate(TDate date) const;
    /// Makes room for `extra` more rows, growing by at least an eighth so that repeated edits
    /// of a large table copy it rarely, without doubling its memory.
    void ReserveMore(std::size_t extra);
    /// `count` rows and an eighth more: the room a built or read table starts with, so that
    /// inserting rows into a large table does not copy all of it at the first edit.
    [[nodiscard]] static std::size_t WithHeadroom(std::size_t count)
    {
        return count + count / 8 + 16;
    }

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
