#include "models/AccountingPostings.h"
#include "models/TableWriter.h"

#include "engine/Utilities.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// A line of fields joined by the file's separator.
class TCsvLine
{
public:
    explicit TCsvLine(const TExportTexts& texts) : FTexts(texts) {}
    // A text, quoted when it would otherwise split.
    TCsvLine& Text(const std::string& text) { return Raw(FTexts.Field(text)); }
    // A value that never holds the separator: a number, a date, a money figure.
    TCsvLine& Raw(std::string_view value)
    {
        if (FStarted)
            FLine += FTexts.Separator();
        FLine += value;
        FStarted = true;
        return *this;
    }
    // The line with its CR LF; the line starts empty again.
    std::string Take()
    {
        FLine += "\r\n";
        FStarted = false;
        return std::exchange(FLine, std::string());
    }

private:
    const TExportTexts& FTexts;
    std::string FLine;
    bool FStarted = false;
};

void WriteSummary(TOutputBuffer& out, const TExportInput& in, const TExportTexts& texts)
{
    TCsvLine line(texts);
    for (const TExportField& field : SummaryFields(*in.Table, texts))
        out.Append(line.Text(std::string(field.Label) + ':').Text(field.Value).Take());
}

// A row composed in a buffer of its own and added to the output at once: its values never
// hold the separator. `spill` holds a row too long for the stack (a long decimal sign or date).
void WriteRow(TOutputBuffer& out, TRateTextCache& rates, std::size_t index, const TInstalment& r,
              const TExportTexts& texts, std::string& date, std::string& spill)
{
    const char separator = texts.Separator();
    const std::string& decimalSign = texts.DecimalSign();
    date.clear();
    texts.AppendDate(date, r.Date);
    const std::string& rate = rates.Rate(r.NominalRate);
    const std::string& factor = rates.Factor(r.IntFactor);
    const TMoney amounts[] = {r.Interest,    r.Principal(),   r.Amount, r.IntToDate,
                              r.PrincToDate, r.TotalToDate(), r.Balance};
    const std::size_t need = 2 * 20 + date.size() + std::size(amounts) * (kMoneyNumberBytes + 1) +
                             std::size(amounts) * decimalSign.size() + rate.size() + factor.size() +
                             6;
    char stack[1024];
    if (need > sizeof stack)
        spill.resize(need);
    char* const row = need > sizeof stack ? spill.data() : stack;
    char* p = PutInteger(row, static_cast<std::int64_t>(index));
    *p++ = separator;
    p = std::copy(date.begin(), date.end(), p);
    *p++ = separator;
    p = PutInteger(p, r.Days);
    for (const TMoney value : amounts) {
        *p++ = separator;
        p = PutMoneyNumber(p, value, decimalSign);
    }
    *p++ = separator;
    p = std::copy(rate.begin(), rate.end(), p);
    *p++ = separator;
    p = std::copy(factor.begin(), factor.end(), p);
    *p++ = '\r';
    *p++ = '\n';
    out.Pending().append(row, p);
    out.Appended();
}

void WriteSchedule(TOutputBuffer& out, const TExportInput& in, const TExportTexts& texts)
{
    TCsvLine line(texts);
    for (const auto& caption : ExportCaptions(in))
        line.Text(caption);
    out.Append(line.Take());
    const auto& rows = in.Table->Rows();
    TRateTextCache rates(texts);
    std::string date, spill;
    ForEachExportRow(in,
                     [&](std::size_t i) { WriteRow(out, rates, i, rows[i], texts, date, spill); });
}

void WriteTransactions(TOutputBuffer& out, const TExportInput& in, const TExportTexts& texts)
{
    const TAccountingOptions& a = *in.Accounting;
    TCsvLine line(texts);
    for (const char* heading : {"Transaction ID", "Date", "Number", "Description", "Paying account",
                                "Payment category", "Account", "Category", "Payee", "Amount"})
        line.Raw(heading);
    out.Append(line.Take());
    ForEachAccountingTransaction(in, [&](const TAccountingTransaction& t) {
        const std::string number = std::to_string(t.Row);
        // Every line of one payment carries the same id, so that an importer makes the lines
        // one split transaction.
        const std::string head = line.Raw(number)
                                     .Raw(texts.Date(t.Date))
                                     .Raw(number)
                                     .Text(t.Description)
                                     .Text(a.PayingAccount)
                                     .Text(a.PaymentCategory)
                                     .Take();
        const std::string_view start(head.data(), head.size() - 2);
        static const std::string kNone;
        for (const TPosting& p : t.Postings)
            out.Append(line.Raw(start)
                           .Text(p.ToAccount ? *p.Name : kNone)
                           .Text(p.ToAccount ? kNone : *p.Name)
                           .Text(*p.Payee)
                           .Raw(texts.Money(p.Amount))
                           .Take());
    });
}

void WriteNote(TOutputBuffer& out, const char* heading, const std::string& text,
               const TExportTexts& texts)
{
    TCsvLine line(texts);
    out.Append(line.Text(std::string(heading) + ':').Take());
    // Note lines are always quoted: a line that looks like a number or a date stays text.
    for (const auto& noteLine : NoteLines(text))
        out.Append(line.Raw(TExportTexts::Quoted(noteLine)).Take());
}

} // namespace

void WriteCsv(TOutputBuffer& out, const TExportInput& in)
{
    const TExportTexts texts(in.Format);
    const TExportSections& s = in.Sections;
    if (s.Summary)
        WriteSummary(out, in, texts);
    if (s.Schedule && in.Accounting)
        WriteTransactions(out, in, texts);
    else if (s.Schedule)
        WriteSchedule(out, in, texts);
    const auto notes = NoteSections(s);
    for (std::size_t i = 0; i < kNoteHeadings.size(); ++i)
        if (notes[i])
            WriteNote(out, kNoteHeadings[i], in.Notes[i], texts);
    out.Flush();
}
