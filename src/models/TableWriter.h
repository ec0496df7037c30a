#pragma once

#include "engine/TableClass.h"

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// The sections an export writes, in their fixed order.
struct TExportSections
{
    bool Summary = false;
    bool Schedule = true;
    bool Lender = false;
    bool Borrower = false;
    bool PersonalNotes = false;
    bool PrintableNotes = false;
    bool Disclaimer = false;
};

/// The twelve schedule columns by their fixed identity, with their factory captions.
inline constexpr std::array<const char*, 12> kScheduleCaptions = {
    "NBR",           "Date",    "Days",         "Interest",
    "Principal",     "Total",   "Int. to Date", "Princ. to Date",
    "Total to Date", "Balance", "Nominal Rate", "Interest Factor"};

/// The two rate columns (nominal rate, interest factor) among the schedule columns: written as
/// numbers in percent, with " (%)" after their captions.
inline constexpr std::size_t kNominalRateColumn = 10;
inline constexpr std::size_t kInterestFactorColumn = 11;

/// The headings of the five note sections, in their order.
inline constexpr std::array<const char*, 5> kNoteHeadings = {"Lender", "Borrower", "Personal Notes",
                                                             "Printable Notes", "Disclaimer"};

/// Who reads an export. Portable files are data for any program in any locale: ISO 8601 dates
/// (2027-02-01), numbers with "." and no thousands separator, rates in percent without the "%"
/// sign, "," between CSV fields. Local files are for a spreadsheet on this computer: the user's
/// short date and decimal sign, and ";" between CSV fields where that sign is ",". The XML is
/// always portable: its schema fixes the form of every value.
enum class TExportFormat : std::uint8_t
{
    Portable,
    Local
};

/// The value texts of an export in its format: dates, exact money, rates, CSV fields.
class TExportTexts
{
public:
    /// Local takes the decimal sign and the short date from the format settings.
    explicit TExportTexts(TExportFormat format);

    [[nodiscard]] TExportFormat Format() const { return FFormat; }
    /// The CSV field separator: "," except in a local file whose decimal sign is ",".
    [[nodiscard]] char Separator() const { return FSeparator; }
    /// What stands for the point in numbers: "." in portable files.
    [[nodiscard]] const std::string& DecimalSign() const { return FDecimalSign; }
    [[nodiscard]] std::string Date(TDate date) const;
    /// A date that may be missing (a table without instalments): empty in a portable file, so no
    /// reader takes a text for a date; "N/A" in a local one, as the summary page shows it.
    [[nodiscard]] std::string OptionalDate(const std::optional<TDate>& date) const;
    /// Money exact to the ten-thousandth (MoneyNumberText) with the file's decimal sign.
    [[nodiscard]] std::string Money(TMoney amount) const;
    /// Appends what Money gives, without a string of its own (the writers' rows).
    void AppendMoney(std::string& out, TMoney amount) const;
    /// Appends what Date gives.
    void AppendDate(std::string& out, TDate date) const;
    /// A rate or a factor in percent (DecimalNumberText) with the file's decimal sign.
    [[nodiscard]] std::string Percent(long double percent) const;
    /// A CSV field: quoted, its quotes doubled, when it holds the separator, a double quote or a
    /// line break, so that it stays one field.
    [[nodiscard]] std::string Field(const std::string& text) const;
    /// A text between double quotes, its quotes doubled.
    [[nodiscard]] static std::string Quoted(const std::string& text);

private:
    [[nodiscard]] std::string WithDecimalSign(std::string text) const;

    TExportFormat FFormat;
    std::string FDecimalSign = ".";
    char FSeparator = ',';
};

/// A fixed monthly charge paid with a mortgage payment (property tax, property insurance): booked
/// as a transfer into an account, or as an expense in a category with its payee.
struct TAccountingCharge
{
    TMoney Amount; ///< paid with every instalment; 0 books nothing
    bool ToAccount = true;
    std::string Name;  ///< the account or the category
    std::string Payee; ///< only with a category
};

/// The accounting details of a schedule exported as transactions of a personal-finance register:
/// every instalment becomes one payment out of the paying account, split into its principal
/// (a transfer into the principal account), its interest (an expense in the interest category)
/// and, for a mortgage, the insurance premium (PMI / MIP), property tax and property insurance
/// paid with it. Texts are taken as they are (the options dialog trims them).
struct TAccountingOptions
{
    static constexpr const char* kLoanDescription = "Loan payment #[pmtNo] of [pmtCnt]";
    static constexpr const char* kMortgageDescription = "Mortgage payment #[pmtNo] of [pmtCnt]";

    bool Mortgage = false;
    std::string PayingAccount;
    std::string PrincipalAccount;
    std::string InterestCategory;
    std::string InterestPayee;
    std::string PaymentCategory;
    /// Each payment's description: "[pmtNo]" becomes the instalment's number, "[pmtCnt]" the
    /// number of instalments of the table.
    std::string Description = kLoanDescription;
    /// Mortgage only: the premium is paid with the instalments numbered 1 to PMILastPmtNo.
    TMoney PMIAmount;
    int PMILastPmtNo = 0;
    std::string PMICategory;
    std::string PMIPayee;
    TAccountingCharge Tax;       ///< mortgage only
    TAccountingCharge Insurance; ///< mortgage only
    /// The commodity of the ledger and beancount journals (the QIF and CSV carry bare amounts).
    std::string Currency = "USD";
};

/// Everything an export reads besides the table: the column captions in identity order, which
/// rows, and the five notes.
struct TExportInput
{
    const TQelTable* Table = nullptr;
    std::array<std::string, 12> Captions = {
        kScheduleCaptions[0], kScheduleCaptions[1], kScheduleCaptions[2],  kScheduleCaptions[3],
        kScheduleCaptions[4], kScheduleCaptions[5], kScheduleCaptions[6],  kScheduleCaptions[7],
        kScheduleCaptions[8], kScheduleCaptions[9], kScheduleCaptions[10], kScheduleCaptions[11]};
    TExportSections Sections;
    /// All rows from row 0, or only the selected ones.
    bool AllRows = true;
    /// Selected rows as ascending, disjoint ranges of row indexes (first, last), inclusive.
    std::vector<std::pair<std::size_t, std::size_t>> SelectedRanges;
    /// Lender, Borrower, Personal notes, Printable notes, Disclaimer.
    std::array<std::string, 5> Notes;
    /// When set, the CSV writes the schedule's rows as accounting transactions instead of the
    /// twelve columns (the XML ignores it).
    std::optional<TAccountingOptions> Accounting;
    /// Portable data, or a CSV file for a spreadsheet on this computer.
    TExportFormat Format = TExportFormat::Portable;
};

/// Calls `write` with the index of every row the schedule section holds, in list order: all
/// rows, or the selected ranges (indexes past the table's end are skipped).
template <typename F> void ForEachExportRow(const TExportInput& in, F&& write)
{
    const std::size_t count = in.Table->Count();
    if (in.AllRows) {
        for (std::size_t i = 0; i < count; ++i)
            write(i);
        return;
    }
    for (const auto& [first, last] : in.SelectedRanges)
        for (std::size_t i = first; i <= last && i < count; ++i)
            write(i);
}

/// Which of the five note sections are written, in the order of kNoteHeadings.
[[nodiscard]] inline std::array<bool, 5> NoteSections(const TExportSections& s)
{
    return {s.Lender, s.Borrower, s.PersonalNotes, s.PrintableNotes, s.Disclaimer};
}

/// One labelled value of the summary section.
struct TExportField
{
    const char* Label; ///< the CSV label without its ":"; the XML element is its XmlName
    std::string Value;
};

/// The nineteen values of the summary section, in their order, as `texts` writes them.
[[nodiscard]] std::vector<TExportField> SummaryFields(const TQelTable& table,
                                                      const TExportTexts& texts);

/// The schedule's column captions as written: the input's captions in identity order, the two
/// rate columns followed by " (%)" unless their caption already holds a "%".
[[nodiscard]] std::array<std::string, 12> ExportCaptions(const TExportInput& input);

/// The XML element name of a CSV heading: its words (runs of ASCII letters and digits) joined,
/// each starting with a capital ("Int. to Date" gives IntToDate, "Month-end day" MonthEndDay).
[[nodiscard]] std::string XmlName(std::string_view heading);

/// A buffered output of bytes: composes into a large buffer and hands it to its sink in big
/// blocks, so a schedule of millions of rows is written without a system call per row.
class TOutputBuffer
{
public:
    using TSink = std::function<void(std::string_view block)>;
    explicit TOutputBuffer(TSink sink) : FSink(std::move(sink)) { FBuffer.reserve(kBlock + 4096); }
    /// Writes into a stream; a stream that fails raises an error.
    explicit TOutputBuffer(std::ostream& stream);
    TOutputBuffer(const TOutputBuffer&) = delete;
    TOutputBuffer& operator=(const TOutputBuffer&) = delete;
    ~TOutputBuffer() = default;

    /// The text not yet handed on, for writers that compose a row in place; call Appended
    /// after adding to it.
    [[nodiscard]] std::string& Pending() { return FBuffer; }
    /// Hands the text on when a block is full.
    void Appended()
    {
        if (FBuffer.size() >= kBlock)
            Flush();
    }
    void Append(std::string_view text)
    {
        FBuffer.append(text);
        if (FBuffer.size() >= kBlock)
            Flush();
    }
    /// Hands what is buffered to the sink.
    void Flush();

private:
    static constexpr std::size_t kBlock = 1 << 20;
    TSink FSink;
    std::string FBuffer;
};

/// The rate and factor texts of consecutive rows. A schedule repeats the same few rates and
/// factors row after row, and formatting an extended value is the costliest part of a row, so
/// the last text of each is kept and reused while the value stays the same.
class TRateTextCache
{
public:
    explicit TRateTextCache(const TExportTexts& texts) : FTexts(texts) {}
    /// A nominal rate (in percent) as a number.
    const std::string& Rate(long double rate);
    /// An interest factor (a fraction) as a number in percent.
    const std::string& Factor(long double factor);

private:
    const TExportTexts& FTexts;
    bool FHasRate = false;
    bool FHasFactor = false;
    long double FRate = 0;
    long double FFactor = 0;
    std::string FRateText;
    std::string FFactorText;
};

/// Writes the export as comma-separated text in the input's format: the summary as label/value
/// lines, the schedule as a caption line and one line per row, the notes as a heading and their
/// quoted lines. Lines end in CR LF.
/// With accounting options the schedule is written as transactions instead: the header
/// "Transaction ID,Date,Number,Description,Paying account,Payment category,Account,Category,
/// Payee,Amount", then for every instalment (row 0, the loan start, is no payment) one line per
/// part of the payment, each repeating the payment's transaction id (its instalment number: the
/// key importers group one split transaction by), date, number, description, paying account and
/// payment category: the principal (Account: the principal account), the interest (Category,
/// Payee), and for a mortgage's scheduled instalments (not the extra payments the user inserted;
/// see ScheduledInstalments) the PMI / MIP while the number is at most its last payment number,
/// the tax and the insurance, each when its amount is above 0. Amounts are whole cents that leave
/// the paying account (TAccountingTransaction). A text holding the separator, a double quote or a
/// line break is quoted, its quotes doubled.
void WriteCsv(TOutputBuffer& out, const TExportInput& input);

/// Writes the export as XML, one element per line, lines ending in CR LF, in UTF-8, always in the
/// portable format; every file validates against tallyrate-export.xsd. Elements are named after
/// the CSV headings (XmlName); values are ISO dates and plain decimal numbers. "&", "<" and ">"
/// are escaped; characters XML 1.0 does not allow are left out, so the file is well-formed for
/// any note.
void WriteXml(TOutputBuffer& out, const TExportInput& input);

/// Writes an export to a file: into a temporary file beside it, renamed over the target only
/// when everything was written, so a failed export leaves an existing file as it was.
void ExportToFile(const std::string& fileName, bool xml, const TExportInput& input);
/// Writes a file the same way with any writer.
void ExportToFile(const std::string& fileName, const std::function<void(TOutputBuffer&)>& write);

/// The lines of a note: split at CR LF, a lone CR or a lone LF; a break at the very end makes no
/// extra empty line; an empty note has no lines.
[[nodiscard]] std::vector<std::string> NoteLines(const std::string& text);

/// A money count as an exact decimal number: no thousands separator, "." as the decimal point,
/// no trailing zeros and no point for whole values (15, 12.5, -0.01, 0).
[[nodiscard]] std::string MoneyNumberText(TMoney amount);
/// Appends MoneyNumberText with `decimalSign` for its point.
void AppendMoneyNumber(std::string& out, TMoney amount, std::string_view decimalSign = ".");
/// The most bytes PutMoneyNumber writes besides its decimal sign.
inline constexpr std::size_t kMoneyNumberBytes = 26;
/// Writes MoneyNumberText with `decimalSign` for its point at `p`; returns where it ends.
char* PutMoneyNumber(char* p, TMoney amount, std::string_view decimalSign);
/// Appends a whole number in decimal digits.
void AppendInteger(std::string& out, std::int64_t value);
/// Writes a whole number in decimal digits (at most 20 bytes) at `p`; returns where it ends.
char* PutInteger(char* p, std::int64_t value);
/// Appends IsoDateText of a date.
void AppendIsoDate(std::string& out, TDate date);

/// An extended value as a plain decimal number: rounded to 15 significant digits, "." as the
/// decimal point, never an exponent, no trailing zeros (12, 0.833333333333333, 0.0000027).
/// A value that is not finite raises an error: no file carries a NaN.
[[nodiscard]] std::string DecimalNumberText(long double value);
