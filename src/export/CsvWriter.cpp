/*
 * Writes a table export as CSV text into a TOutputBuffer. WriteCsv walks the sections in a fixed
 * order (summary, schedule, then the five notes) and writes only those switched on in
 * TExportSections. Every line ends in CRLF. Free text (the description and note lines) is quoted.
 * Rates and factors always use a point as the decimal separator. The buffer is flushed once, after
 * the last section.
 */
#include "TableWriter.h"

#include "Utilities.h"

namespace {

// Rates and factors come from the display texts, whose decimal separator follows the locale; a
// comma there would split the field, so the CSV always takes ".".
std::string WithPoint(std::string text)
{
    const std::string& separator = FormatSettings().DecimalSeparator;
    if (separator == ".")
        return text;
    // Only the first separator is replaced, which is enough for a single number: with "," as the
    // separator, "5,25" becomes "5.25".
    const auto pos = text.find(separator);
    if (pos != std::string::npos)
        text.replace(pos, separator.size(), ".");
    return text;
}

// A quoted field doubles the quotes inside it, so that readers of the file find the field's end.
std::string Quoted(const std::string& text)
{
    // For example, say "hi" becomes "say ""hi""", with the outer quotes added here.
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

const char* YesNo(bool value)
{
    return value ? "Yes" : "No";
}

// Callers put the field comma at the end of the label, so the label and value form two fields; an
// empty value gives a line holding just the label.
void Line(TOutputBuffer& out, std::string_view label, std::string_view value)
{
    out.Append(label);
    out.Append(value);
    out.Append("\r\n");
}

void WriteSummary(TOutputBuffer& out, const TExportInput& in)
{
    const TQelTable& t = *in.Table;
    // Row 0 is the start of the loan, so instalments exist only from row 1 on. A table of one row
    // shows "N/A" for both instalment dates.
    const bool hasInstalments = t.Count() >= 2;
    Line(out, "Short description:,", Quoted(in.ShortDesc));
    Line(out, "Kind of amortization:,", AmortTypeName(t.AmortType()));
    Line(out, "Compounding:,", CompoundFreqName(t.CompoundFreq()));
    Line(out, "Days in year:,", std::to_string(t.DaysInYear()));
    Line(out, "Constant interest:,", YesNo(t.ConstantInt()));
    Line(out, "Interest rounding:,", YesNo(t.IntRounding()));
    Line(out, "Month-end day:,", std::to_string(t.MonthEndDay()));
    Line(out, "Semi-month day 1:,", std::to_string(t.SemiMonthDay1()));
    Line(out, "Semi-month day 2:,", std::to_string(t.SemiMonthDay2()));
    Line(out, "Present value:,", MoneyNumberText(t.PV()));
    Line(out, "Future value:,", MoneyNumberText(t.FinalBalance()));
    Line(out, "Principal:,", MoneyNumberText(t.TotalPrincipal()));
    Line(out, "Interest:,", MoneyNumberText(t.TotalInterest()));
    Line(out, "Total cost:,", MoneyNumberText(t.TotalPaid()));
    Line(out, "Start date:,", t.DateText(0));
    Line(out, "First instalment date:,", hasInstalments ? t.DateText(1) : "N/A");
    Line(out, "Last instalment date:,", hasInstalments ? t.DateText(t.Count() - 1) : "N/A");
    Line(out, "Number of instalments:,", std::to_string(t.Count() - 1));
    Line(out, "Duration:,", t.DurationText());
}

void WriteRow(TOutputBuffer& out, TRateTextCache& texts, std::size_t index, const TInstalment& r)
{
    std::string line = std::to_string(index);
    line += ',';
    line += r.DateText();
    line += ',';
    line += r.DaysText();
    // The seven money columns in this fixed order must match the captions written by
    // WriteSchedule.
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

// The header line joins the captions with commas and no quoting, so a caption must not hold a
// comma.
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
    // One text cache serves every row of this schedule.
    TRateTextCache texts;
    if (in.AllRows) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            WriteRow(out, texts, i, rows[i]);
        return;
    }
    // Each range is inclusive at both ends and cut off at the last row. Ranges are written in the
    // order given, and each row keeps its own table index.
    for (const auto& [first, last] : in.SelectedRanges)
        for (std::size_t i = first; i <= last && i < rows.size(); ++i)
            WriteRow(out, texts, i, rows[i]);
}

void WriteNote(TOutputBuffer& out, std::string_view heading, const std::string& text)
{
    Line(out, heading, "");
    // The heading takes a line of its own, and each note line follows quoted on its own line.
    for (const auto& line : NoteLines(text))
        Line(out, Quoted(line), "");
}

} // namespace

void WriteCsv(TOutputBuffer& out, const TExportInput& in)
{
    const TExportSections& s = in.Sections;
    if (s.Summary)
        WriteSummary(out, in);
    if (s.Schedule)
        WriteSchedule(out, in);
    // Notes are indexed in a fixed order: lender 0, borrower 1, personal 2, printable 3,
    // disclaimer 4.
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
