#pragma once

#include "models/TableWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// What one part of a payment pays.
enum class TPostingKind : std::uint8_t
{
    Principal,
    Interest,
    PMI,
    Tax,
    Insurance
};

/// One part of a payment: money leaving the paying account into an account (a transfer, e.g. the
/// principal into the loan's account) or into a category (an expense, with its payee).
struct TPosting
{
    TPostingKind Kind = TPostingKind::Principal;
    bool ToAccount = false;
    const std::string* Name = nullptr;  ///< the account or the category, never null
    const std::string* Payee = nullptr; ///< empty with an account, never null
    TMoney Amount;                      ///< whole cents
};

/// One instalment as a split transaction: its postings sum to Total exactly, and Total is what
/// leaves the paying account. Every amount is a whole number of cents: the interest is rounded to
/// the cent (half to even), the principal is the payment less that interest, so the split
/// balances whatever the table's interest rounding.
struct TAccountingTransaction
{
    std::size_t Row = 0;   ///< the instalment's number (its row)
    std::size_t Count = 0; ///< the number of instalments of the table
    TDate Date;
    std::string Description; ///< the template with "[pmtNo]" and "[pmtCnt]" filled in
    /// A scheduled instalment carries the mortgage's escrow charges (PMI / MIP, tax, insurance);
    /// an extra payment the user inserted carries its principal and interest only. The PMI / MIP
    /// goes with the first "Last payment #" scheduled instalments.
    bool Scheduled = true;
    std::vector<TPosting> Postings;
    TMoney Total;
};

/// Which rows are scheduled instalments. The regular due dates run from row 1 (and row 2 for a
/// semi-monthly table: two interleaved monthly chains) by the table's instalment frequency, as the
/// schedule was built; a row on one of those dates is scheduled, whatever its amount, so a changed
/// instalment keeps its escrow. A row off the chain, or a second row on a due date (an inserted
/// row goes after the rows of its date), is an extra payment. Row 0 is no payment: false.
[[nodiscard]] std::vector<bool> ScheduledInstalments(const TQelTable& table);

/// Calls `visit` for every payment among the export's rows (row 0, the loan start, is none), in
/// their order, with the input's accounting options. The transaction is reused between calls.
void ForEachAccountingTransaction(const TExportInput& input,
                                  const std::function<void(const TAccountingTransaction&)>& visit);

/// The accounting journals: QIF split transactions of the paying account's register, a ledger /
/// hledger journal and a beancount file.
enum class TJournalFormat : std::uint8_t
{
    Qif,
    Ledger,
    Beancount
};

/// Writes the schedule's payments (the input's accounting options, its rows) as a journal. The
/// QIF's lines end in CR LF, the journals' in LF, as the programs reading each write them. QIF: an
/// !Account header for the paying account, then one bank transaction per instalment dated
/// MM/DD/YYYY with its S / $ / E splits (transfers into [accounts], expenses into categories),
/// amounts negative as they leave the account. Ledger: ISO dates, "(number)" codes, the paying
/// account credited with the total. An account given without a top level (Assets, Liabilities,
/// Equity, Income, Expenses) goes under the one of its role: the paying account and the tax or
/// insurance account under Assets, the principal account under Liabilities, categories under
/// Expenses. Beancount: the same accounts, each name part starting with a capital and holding only
/// letters, digits and "-", an "open" directive for each on the loan's start date; both journals
/// give amounts in the options' currency.
void WriteJournal(TOutputBuffer& out, const TExportInput& input, TJournalFormat format);
