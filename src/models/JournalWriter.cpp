/*
 * Writes a loan's accounting transactions as a QIF file, a ledger journal or a beancount file.
 * WriteJournal requires the accounting options and derives the commodity. It then hands off to one
 * writer, which appends one entry per transaction from ForEachAccountingTransaction, and flushes
 * the buffer at the end. Ledger and beancount build their account names once through
 * JournalAccounts: the user's names are placed under one of five top-level roots and, for
 * beancount, reduced to its account syntax. Each part is posted with its amount, and the paying
 * account follows with the negated total.
 */
#include "models/AccountingPostings.h"

#include "engine/CentRounding.h"
#include "engine/Utilities.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <set>
#include <stdexcept>

namespace {

// FullAccount matches these case-insensitively against the first segment of a user's account name.
const std::array<const char*, 5> kRoots = {"Assets", "Liabilities", "Equity", "Income", "Expenses"};

// Insurance breaks out to the final return, so every kind, and any value outside the cases, still
// gets a label.
const char* PartLabel(TPostingKind kind)
{
    switch (kind) {
    case TPostingKind::Principal:
        return "Principal";
    case TPostingKind::Interest:
        return "Interest";
    case TPostingKind::PMI:
        return "PMI / MIP";
    case TPostingKind::Tax:
        return "Property tax";
    case TPostingKind::Insurance:
        break;
    }
    return "Property insurance";
}

// Cents as a number with two decimals: "1500.00", "-0.07".
std::string CentsText(TMoney amount)
{
    // RoundMoneyToEvenCent's count is divided by 100 to give cents: -1234500 becomes -12345 cents,
    // magnitude 12345, written as "-123.45".
    const std::int64_t cents = RoundMoneyToEvenCent(amount).Count() / 100;
    const std::uint64_t magnitude =
        cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    std::string fraction = std::to_string(magnitude % 100);
    if (fraction.size() < 2)
        fraction.insert(0, "0");
    return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + '.' + fraction;
}

// A text on one line: line breaks and tabs become spaces, runs of blanks one space, trimmed.
std::string OneLine(const std::string& text)
{
    std::string line;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        // A blank is skipped at the start or right after a space, which collapses runs and drops
        // leading blanks. At most one trailing space can remain: " a\t\nb " gives "a b".
        if (blank && (line.empty() || line.back() == ' '))
            continue;
        line += blank ? ' ' : c;
    }
    if (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// Compares byte by byte through std::tolower, so it only equates case-folded single-byte
// characters.
bool SameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The top level of an account's role: what the paying account and an escrow account hold, what
// the loan's account owes, where a category's money goes.
const char* RoleRoot(const TPosting* posting)
{
    // A null posting stands for the paying account, as JournalAccounts passes it.
    if (posting == nullptr)
        return "Assets";
    if (!posting->ToAccount)
        return "Expenses";
    // A principal posting reduces the loan, a liability. Other account-bound parts go to accounts
    // held as assets, and category postings count as expenses.
    return posting->Kind == TPostingKind::Principal ? "Liabilities" : "Assets";
}

// The account's full name: the user's name, put under its role's top level unless it names one
// of the five; a missing name becomes the part's label.
std::string FullAccount(const std::string& name, const char* root, const char* label)
{
    std::string account = OneLine(name);
    // Leading brackets and parentheses are stripped before the name is used.
    while (!account.empty() && (account.front() == '(' || account.front() == '['))
        account.erase(0, 1);
    if (account.empty())
        account = label;
    // The first segment is the text before the first ':', or the whole name.
    // "liabilities:Mortgage" becomes "Liabilities:Mortgage", while "Mortgage" with root
    // "Liabilities" also becomes "Liabilities:Mortgage".
    const std::string_view first = std::string_view(account).substr(0, account.find(':'));
    for (const char* known : kRoots)
        if (SameWord(first, known))
            return known + account.substr(first.size());
    return std::string(root) + ':' + account;
}

// A beancount account: every part after the top level starts with a capital or a digit and holds
// only letters, digits and "-" (other characters become "-").
std::string BeancountAccount(const std::string& account)
{
    std::string result;
    std::size_t start = 0;
    // Using <= also visits the segment after the last ':'. In each segment, runs of other
    // characters become one '-', trailing '-' are trimmed and the first letter is capitalised.
    // "Liabilities:home loan (2)" gives "Liabilities:Home-loan-2".
    while (start <= account.size()) {
        auto end = account.find(':', start);
        if (end == std::string::npos)
            end = account.size();
        std::string part;
        for (std::size_t i = start; i < end; ++i) {
            const auto c = static_cast<unsigned char>(account[i]);
            const bool keep = c < 0x80 && std::isalnum(c);
            if (keep)
                part += static_cast<char>(c);
            else if (!part.empty() && part.back() != '-')
                part += '-';
        }
        while (!part.empty() && part.back() == '-')
            part.pop_back();
        if (!part.empty()) {
            part[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
            result += (result.empty() ? "" : ":") + part;
        }
        start = end + 1;
    }
    // A name left with a single segment gets a sub-account, so "Expenses" becomes "Expenses:Loan".
    if (result.find(':') == std::string::npos)
        result += ":Loan";
    return result;
}

// A text between double quotes for beancount, its quotes and backslashes escaped.
std::string BeanString(const std::string& text)
{
    std::string quoted = "\"";
    // OneLine runs first, so the quoted string never spans lines.
    for (const char c : OneLine(text)) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// A commodity beancount accepts: capitals, digits and ' . _ -, starting with a capital.
std::string Commodity(const std::string& currency)
{
    std::string result;
    // Letters are uppercased, digits are kept only after a first letter, and everything else is
    // dropped: "us dollar" gives "USDOLLAR". No usable letters gives USD, and longer results are
    // cut to 24 characters.
    for (const char c : currency) {
        const auto u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if ((u >= 'A' && u <= 'Z') ||
            (!result.empty() && std::isdigit(static_cast<unsigned char>(u))))
            result += u;
    }
    return result.empty() ? std::string("USD") : result.substr(0, 24);
}

std::string QifDate(TDate date)
{
    const TYmd ymd = DecodeDate(date);
    // Month and day are padded to two digits and written before the four-digit year.
    const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return two(ymd.Month) + '/' + two(ymd.Day) + '/' + std::to_string(ymd.Year);
}

// A split's memo: the part it pays, with its payee when one is given.
std::string QifMemo(const TPosting& p)
{
    const std::string payee = OneLine(*p.Payee);
    return payee.empty() ? PartLabel(p.Kind) : PartLabel(p.Kind) + std::string(" - ") + payee;
}

void WriteQif(TOutputBuffer& out, const TExportInput& in)
{
    const TAccountingOptions& a = *in.Accounting;
    // The header names a bank account after the paying account. Each transaction then writes D, T,
    // N, P, M and L lines, one S/E/$ group per split, and a closing '^', all with CRLF line ends.
    out.Append("!Account\r\nN" + OneLine(a.PayingAccount) + "\r\nTBank\r\n^\r\n!Type:Bank\r\n");
    ForEachAccountingTransaction(in, [&](const TAccountingTransaction& t) {
        // The total and split amounts are negated because a payment leaves the bank account, so a
        // total of 1500 is written as "-1500.00".
        std::string s = 'D' + QifDate(t.Date) + "\r\nT" + CentsText(-t.Total) + "\r\nN" +
                        std::to_string(t.Row) + "\r\n";
        if (const std::string payee = OneLine(a.InterestPayee); !payee.empty())
            s += 'P' + payee + "\r\n";
        s += 'M' + OneLine(t.Description) + "\r\n";
        if (const std::string category = OneLine(a.PaymentCategory); !category.empty())
            s += 'L' + category + "\r\n";
        for (const TPosting& p : t.Postings) {
            const std::string name = OneLine(*p.Name);
            // Square brackets around a split's category mark a transfer to that account in QIF.
            s += 'S' + (p.ToAccount ? '[' + name + ']' : name) + "\r\nE" + QifMemo(p) + "\r\n$" +
                 CentsText(-p.Amount) + "\r\n";
        }
        out.Append(s + "^\r\n");
    });
}

// The accounts of a journal, in the order of the postings, the paying account last.
struct TJournalAccounts
{
    std::string Paying;
    // The writers index Parts with the kind's integer value, so the initialiser order in
    // JournalAccounts must follow the kinds' values.
    std::array<std::string, 5> Parts; // by TPostingKind
};

TJournalAccounts JournalAccounts(const TAccountingOptions& a, bool beancount)
{
    const auto named = [beancount](const std::string& name, const TPosting& role) {
        const std::string account = FullAccount(name, RoleRoot(&role), PartLabel(role.Kind));
        return beancount ? BeancountAccount(account) : account;
    };
    // These postings carry only a kind and an account flag, which is enough for RoleRoot and
    // PartLabel to choose the root and the fallback label.
    const auto posting = [](TPostingKind kind, bool toAccount) {
        return TPosting{kind, toAccount, nullptr, nullptr, TMoney()};
    };
    TJournalAccounts accounts;
    const std::string paying = FullAccount(a.PayingAccount, RoleRoot(nullptr), "Paying account");
    accounts.Paying = beancount ? BeancountAccount(paying) : paying;
    // Principal always goes to an account, so under Liabilities. Interest and PMI are categories,
    // so under Expenses. Tax and insurance follow the user's ToAccount choice.
    accounts.Parts = {
        named(a.PrincipalAccount, posting(TPostingKind::Principal, true)),
        named(a.InterestCategory, posting(TPostingKind::Interest, false)),
        named(a.PMICategory, posting(TPostingKind::PMI, false)),
        named(a.Tax.Name, posting(TPostingKind::Tax, a.Tax.ToAccount)),
        named(a.Insurance.Name, posting(TPostingKind::Insurance, a.Insurance.ToAccount))};
    return accounts;
}

// An account and an amount, at least two blanks apart and the amounts lined up.
std::string PostingLine(const std::string& account, const std::string& amount)
{
    std::string line = "    " + account;
    const std::size_t width = 56;
    // Amounts are padded to end at column 56. A 30-character account gives a 34-character line,
    // and an 11-character amount then gets 11 spaces. A name too long for that gets exactly two
    // spaces.
    line.append(line.size() + 2 + amount.size() < width ? width - line.size() - amount.size() : 2,
                ' ');
    return line + amount;
}

void WriteLedger(TOutputBuffer& out, const TExportInput& in, const std::string& commodity)
{
    const TAccountingOptions& a = *in.Accounting;
    const TJournalAccounts accounts = JournalAccounts(a, false);
    const std::string category = OneLine(a.PaymentCategory);
    // The table's short description opens the file as a comment line.
    out.Append("; " + OneLine(in.Table->ShortDesc()) + "\n\n");
    ForEachAccountingTransaction(in, [&](const TAccountingTransaction& t) {
        // Each ledger entry starts with an ISO date, the row number as the code in parentheses,
        // and the description.
        std::string s = IsoDateText(t.Date) + " (" + std::to_string(t.Row) + ") " +
                        OneLine(t.Description) + '\n';
        if (!category.empty())
            s += "    ; Category: " + category + '\n';
        // A transaction the schedule did not plan is tagged as an extra payment.
        if (!t.Scheduled)
            s += "    ; Extra payment\n";
        for (const TPosting& p : t.Postings) {
            s += PostingLine(accounts.Parts[static_cast<std::size_t>(p.Kind)],
                             CentsText(p.Amount) + ' ' + commodity);
            if (const std::string payee = OneLine(*p.Payee); !payee.empty())
                s += "  ; Payee: " + payee;
            s += '\n';
        }
        // The paying account comes last, with the transaction's negated total.
        s += PostingLine(accounts.Paying, CentsText(-t.Total) + ' ' + commodity) + "\n\n";
        out.Append(s);
    });
}

void WriteBeancount(TOutputBuffer& out, const TExportInput& in, const std::string& commodity)
{
    const TAccountingOptions& a = *in.Accounting;
    const TJournalAccounts accounts = JournalAccounts(a, true);
    const std::string category = OneLine(a.PaymentCategory);
    std::string head = "option \"title\" " + BeanString(in.Table->ShortDesc()) +
                       "\noption \"operating_currency\" \"" + commodity + "\"\n\n";
    // Every account opens on the loan's start, before its first payment.
    const auto& rows = in.Table->Rows();
    // An empty schedule falls back to a fixed early opening date.
    const std::string opened = rows.empty() ? std::string("1900-01-01") : IsoDateText(rows[0].Date);
    // The set makes an account shared by several parts open only once, and writes the open
    // directives in sorted order.
    std::set<std::string> open = {accounts.Paying};
    open.insert(accounts.Parts.begin(), accounts.Parts.end());
    for (const std::string& account : open)
        head += opened + " open " + account + ' ' + commodity + '\n';
    out.Append(head + '\n');
    ForEachAccountingTransaction(in, [&](const TAccountingTransaction& t) {
        std::string s = IsoDateText(t.Date) + " *";
        if (const std::string payee = OneLine(a.InterestPayee); !payee.empty())
            s += ' ' + BeanString(payee);
        // The row number, category and extra-payment flag are written as indented metadata lines
        // under the transaction header.
        s += ' ' + BeanString(t.Description) + "\n  number: " + std::to_string(t.Row) + '\n';
        if (!category.empty())
            s += "  category: " + BeanString(category) + '\n';
        if (!t.Scheduled)
            s += "  extra-payment: TRUE\n";
        for (const TPosting& p : t.Postings) {
            s += PostingLine(accounts.Parts[static_cast<std::size_t>(p.Kind)],
                             CentsText(p.Amount) + ' ' + commodity) +
                 '\n';
            if (const std::string payee = OneLine(*p.Payee); !payee.empty())
                s += "      payee: " + BeanString(payee) + '\n';
        }
        s += PostingLine(accounts.Paying, CentsText(-t.Total) + ' ' + commodity) + "\n\n";
        out.Append(s);
    });
}

} // namespace

// std::logic_error is thrown when the accounting options are missing. Ledger and beancount receive
// the commodity derived from the options' currency, while QIF writes none.
void WriteJournal(TOutputBuffer& out, const TExportInput& input, TJournalFormat format)
{
    if (!input.Accounting)
        throw std::logic_error("an accounting journal needs its options");
    switch (format) {
    case TJournalFormat::Qif:
        WriteQif(out, input);
        break;
    case TJournalFormat::Ledger:
        WriteLedger(out, input, Commodity(input.Accounting->Currency));
        break;
    case TJournalFormat::Beancount:
        WriteBeancount(out, input, Commodity(input.Accounting->Currency));
        break;
    }
    out.Flush();
}
