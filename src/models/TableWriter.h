#pragma once

#include "engine/TableClass.h"

#include <array>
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
};

/// Everything an export reads besides the table: the column captions in identity order, which
/// rows, and the five notes.
struct TExportInput
{
    const TQelTable* Table = nullptr;
    /// Not read: the summary takes the title from the table, which the title field of the table
    /// window writes through on every change. Still filled by the window.
    std::string ShortDesc;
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
};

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
    /// RateText of a nominal rate.
    const std::string& Rate(long double rate);
    /// FactorText of an interest factor.
    const std::string& Factor(long double factor);

private:
    bool FHasRate = false;
    bool FHasFactor = false;
    long double FRate = 0;
    long double FFactor = 0;
    std::string FRateText;
    std::string FFactorText;
};

/// Writes the export as comma-separated text: the summary as label/value lines, the schedule as
/// a caption line and one line per row, the notes as a heading and their quoted lines. Lines end
/// in CR LF; numbers always use "." whatever the locale, so no number splits into two fields.
/// With accounting options the schedule is written as transactions instead: the header
/// "Date,Number,Description,Paying account,Payment category,Account,Category,Payee,Amount",
/// then for every instalment (row 0, the loan start, is no payment) one line per part of the
/// payment, each repeating the payment's date, number, description, paying account and payment
/// category: the principal (Account: the principal account), the interest (Category, Payee), and
/// for a mortgage the PMI / MIP while the number is at most its last payment number, the tax and
/// the insurance, each when its amount is above 0. Amounts are what leaves the paying account.
/// A text holding a comma, a double quote or a line break is quoted, its quotes doubled.
void WriteCsv(TOutputBuffer& out, const TExportInput& input);

/// Writes the export as XML, one element per line, lines ending in CR LF, in UTF-8. "&", "<" and
/// ">" are escaped; characters XML 1.0 does not allow are left out, so the file is well-formed
/// for any note.
void WriteXml(TOutputBuffer& out, const TExportInput& input);

/// Writes an export to a file: into a temporary file beside it, renamed over the target only
/// when everything was written, so a failed export leaves an existing file as it was.
void ExportToFile(const std::string& fileName, bool xml, const TExportInput& input);

/// The lines of a note: split at CR LF, a lone CR or a lone LF; a break at the very end makes no
/// extra empty line; an empty note has no lines.
[[nodiscard]] std::vector<std::string> NoteLines(const std::string& text);

/// A money count as an exact decimal number: no thousands separator, "." as the decimal point,
/// no trailing zeros and no point for whole values (15, 12.5, -0.01, 0).
[[nodiscard]] std::string MoneyNumberText(TMoney amount);
