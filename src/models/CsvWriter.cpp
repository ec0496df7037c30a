#include "models/TableSummary.h"
#include "models/TableWriter.h"

#include "engine/Utilities.h"

#include <algorithm>

namespace {

// Rates and factors come from the display texts, whose decimal separator follows the locale; a
// comma there would split the field, so the CSV always takes ".".
std::string WithPoint(std::string text)
{
    const std::string& separator = FormatSettings().DecimalSeparator;
    if (separator == ".")
        return text;
    const auto pos = text.find(separator);
    if (pos != std::string::npos)
        text.replace(pos, separator.size(), ".");
    return text;
}

// A quoted field doubles the quotes inside it, so that readers of the file find the field's end.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

// A text field quoted only when it would otherwise break the line into other fields or lines.
std::string Field(const std::string& text)
{
    return text.find_first_of(",\"\r\n") == std::string::npos ? text : Quoted(text);
}

void Line(TOutputBuffer& out, std::string_view label, std::string_view value)
{
    out.Append(label);
    out.Append(value);
    out.Append("\r\n");
}

void WriteSummary(TOutputBuffer& out, const TExportInput& in)
{
    const TTableSummary s = SummarizeTable(*in.Table);
    Line(out, "Short description:,", Quoted(s.ShortDesc));
    Line(out, "Kind of amortization:,", s.AmortTypeText());
    Line(out, "Compounding:,", s.CompoundFreqText());
    Line(out, "Days in year:,", std::to_string(s.DaysInYear));
    Line(out, "Constant interest:,", TTableSummary::YesNo(s.ConstantInt));
    Line(out, "Interest rounding:,", TTableSummary::YesNo(s.IntRounding));
    Line(out, "Month-end day:,", std::to_string(s.MonthEndDay));
    Line(out, "Semi-month day 1:,", std::to_string(s.SemiMonthDay1));
    Line(out, "Semi-month day 2:,", std::to_string(s.SemiMonthDay2));
    Line(out, "Present value:,", MoneyNumberText(s.PresentValue));
    Line(out, "Future value:,", MoneyNumberText(s.FutureValue));
    Line(out, "Principal:,", MoneyNumberText(s.Principal));
    Line(out, "Interest:,", MoneyNumberText(s.Interest));
    Line(out, "Total cost:,", MoneyNumberText(s.Total));
    Line(out, "Start date:,", s.StartDateText());
    Line(out, "First instalment date:,", s.FirstInstalDateText());
    Line(out, "Last instalment date:,", s.LastInstalDateText());
    Line(out, "Number of instalments:,", std::to_string(s.InstalmentCount));
    Line(out, "Duration:,", s.Duration);
}

void WriteRow(TOutputBuffer& out, TRateTextCache& texts, std::size_t index, const TInstalment& r)
{
    std::string line = std::to_string(index);
    line += ',';
    line += r.DateText();
    line += ',';
    line += r.DaysText();
    for (const TMoney value : {r.Interest, r.Principal(), r.Amount, r.IntToDate, r.PrincToDate,
                               r.TotalToDate(), r.Balance}) {
        line += ',';
        line += MoneyNumberText(value);
    }
    line += ',';
    line += WithPoint(texts.Rate(r.NominalRate));
    line += ',';
    line += WithPoint(texts.Factor(r.IntFactor));
    line += "\r\n";
    out.Append(line);
}

// Calls `write` with the index of every row the schedule section holds, in list order.
template <typename F> void ForEachRow(const TExportInput& in, F&& write)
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

void WriteSchedule(TOutputBuffer& out, const TExportInput& in)
{
    std::string header;
    for (std::size_t i = 0; i < in.Captions.size(); ++i) {
        if (i > 0)
            header += ',';
        header += in.Captions[i];
    }
    Line(out, header, "");
    const auto& rows = in.Table->Rows();
    TRateTextCache texts;
    ForEachRow(in, [&](std::size_t i) { WriteRow(out, texts, i, rows[i]); });
}

std::string Replaced(std::string text, std::string_view placeholder, const std::string& value)
{
    for (auto pos = text.find(placeholder); pos != std::string::npos;
         pos = text.find(placeholder, pos + value.size()))
        text.replace(pos, placeholder.size(), value);
    return text;
}

void WriteTransactions(TOutputBuffer& out, const TExportInput& in)
{
    const TAccountingOptions& a = *in.Accounting;
    const auto& rows = in.Table->Rows();
    const std::string count = std::to_string(rows.empty() ? 0 : rows.size() - 1);
    const std::string description = Replaced(a.Description, "[pmtCnt]", count);
    const std::string paying = ',' + Field(a.PayingAccount) + ',' + Field(a.PaymentCategory);
    Line(out,
         "Date,Number,Description,Paying account,Payment category,Account,Category,Payee,Amount",
         "");
    ForEachRow(in, [&](std::size_t index) {
        // Row 0 is the loan start, not a payment.
        if (index == 0)
            return;
        const TInstalment& r = rows[index];
        const std::string number = std::to_string(index);
        const std::string head = Field(r.DateText()) + ',' + number + ',' +
                                 Field(Replaced(description, "[pmtNo]", number)) + paying + ',';
        const auto part = [&](const std::string& account, const std::string& category,
                              const std::string& payee, TMoney amount) {
            out.Append(head);
            out.Append(Field(account) + ',' + Field(category) + ',' + Field(payee) + ',' +
                       MoneyNumberText(amount) + "\r\n");
        };
        part(a.PrincipalAccount, "", "", r.Principal());
        part("", a.InterestCategory, a.InterestPayee, r.Interest);
        if (!a.Mortgage)
            return;
        if (a.PMIAmount > TMoney() && index <= std::size_t(std::max(a.PMILastPmtNo, 0)))
            part("", a.PMICategory, a.PMIPayee, a.PMIAmount);
        for (const TAccountingCharge* charge : {&a.Tax, &a.Insurance}) {
            if (charge->Amount <= TMoney())
                continue;
            if (charge->ToAccount)
                part(charge->Name, "", "", charge->Amount);
            else
                part("", charge->Name, charge->Payee, charge->Amount);
        }
    });
}

void WriteNote(TOutputBuffer& out, std::string_view heading, const std::string& text)
{
    Line(out, heading, "");
    for (const auto& line : NoteLines(text))
        Line(out, Quoted(line), "");
}

} // namespace

void WriteCsv(TOutputBuffer& out, const TExportInput& in)
{
    const TExportSections& s = in.Sections;
    if (s.Summary)
        WriteSummary(out, in);
    if (s.Schedule && in.Accounting)
        WriteTransactions(out, in);
    else if (s.Schedule)
        WriteSchedule(out, in);
    if (s.Lender)
        WriteNote(out, "Lender:", in.Notes[0]);
    if (s.Borrower)
        WriteNote(out, "Borrower:", in.Notes[1]);
    if (s.PersonalNotes)
        WriteNote(out, "Personal Notes:", in.Notes[2]);
    if (s.PrintableNotes)
        WriteNote(out, "Printable Notes:", in.Notes[3]);
    if (s.Disclaimer)
        WriteNote(out, "Disclaimer:", in.Notes[4]);
    out.Flush();
}
