#include "models/TableSummary.h"
#include "models/TableWriter.h"

#include "engine/Utilities.h"

namespace {

// Length of the UTF-8 sequence starting with `lead`, 0 when it cannot start one.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return lead >= 0xC2 ? 2 : 0;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return lead <= 0xF4 ? 4 : 0;
    return 0;
}

// The text of an element: "&", "<" and ">" escaped; control characters other than tab, broken
// UTF-8, surrogates and U+FFFE/U+FFFF, which XML 1.0 does not allow anywhere, are left out.
void AppendEscaped(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '&')
                out += "&amp;";
            else if (c == '<')
                out += "&lt;";
            else if (c == '>')
                out += "&gt;";
            else if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t length = SequenceLength(c);
        bool valid = length > 0 && i + length <= text.size();
        char32_t cp = length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (valid) {
            static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            valid = cp >= kMin[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) &&
                    cp != 0xFFFE && cp != 0xFFFF;
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            ++i;
        }
    }
}

void Element(std::string& out, std::string_view tag, std::string_view text)
{
    out += '<';
    out += tag;
    out += '>';
    AppendEscaped(out, text);
    out += "</";
    out += tag;
    out += ">\r\n";
}

void Tag(TOutputBuffer& out, std::string_view tag)
{
    std::string line(tag);
    line += "\r\n";
    out.Append(line);
}

void WriteSummary(TOutputBuffer& out, const TExportInput& in)
{
    const TTableSummary t = SummarizeTable(*in.Table);
    std::string s = "<Summary>\r\n";
    Element(s, "ShortDesc", t.ShortDesc);
    Element(s, "AmortType", t.AmortTypeText());
    Element(s, "CompoundFreq", t.CompoundFreqText());
    Element(s, "DaysInYear", std::to_string(t.DaysInYear));
    Element(s, "ConstantInt", TTableSummary::YesNo(t.ConstantInt));
    Element(s, "IntRounding", TTableSummary::YesNo(t.IntRounding));
    Element(s, "MonthEndDay", std::to_string(t.MonthEndDay));
    Element(s, "SemiMonthDay1", std::to_string(t.SemiMonthDay1));
    Element(s, "SemiMonthDay2", std::to_string(t.SemiMonthDay2));
    Element(s, "PresentValue", t.MoneyText(t.PresentValue));
    Element(s, "FutureValue", t.MoneyText(t.FutureValue));
    Element(s, "Principal", t.MoneyText(t.Principal));
    Element(s, "Interest", t.MoneyText(t.Interest));
    Element(s, "TotalCost", t.MoneyText(t.Total));
    Element(s, "StartDate", t.StartDateText());
    Element(s, "FirstInstalDate", t.FirstInstalDateText());
    Element(s, "LastInstalDate", t.LastInstalDateText());
    Element(s, "NbrInstalments", std::to_string(t.InstalmentCount));
    Element(s, "Duration", t.Duration);
    s += "</Summary>\r\n";
    out.Append(s);
}

void WriteRow(TOutputBuffer& out, TRateTextCache& texts, std::size_t index, const TInstalment& r)
{
    std::string s = "<Instalment>\r\n";
    Element(s, "Number", std::to_string(index));
    Element(s, "Date", r.DateText());
    Element(s, "Days", r.DaysText());
    Element(s, "Interest", r.InterestText());
    Element(s, "Principal", r.PrincipalText());
    Element(s, "Amount", r.AmountText());
    Element(s, "IntToDate", r.IntToDateText());
    Element(s, "PrincToDate", r.PrincToDateText());
    Element(s, "PaidToDate", r.TotalToDateText());
    Element(s, "Balance", r.BalanceText());
    Element(s, "NominalRate", texts.Rate(r.NominalRate));
    Element(s, "IntFactor", texts.Factor(r.IntFactor));
    s += "</Instalment>\r\n";
    out.Append(s);
}

void WriteSchedule(TOutputBuffer& out, const TExportInput& in)
{
    std::string s = "<Instalments>\r\n<Columns>\r\n";
    for (const auto& caption : in.Captions)
        Element(s, "Heading", caption);
    s += "</Columns>\r\n";
    out.Append(s);
    const auto& rows = in.Table->Rows();
    TRateTextCache texts;
    if (in.AllRows) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            WriteRow(out, texts, i, rows[i]);
    } else {
        for (const auto& [first, last] : in.SelectedRanges)
            for (std::size_t i = first; i <= last && i < rows.size(); ++i)
                WriteRow(out, texts, i, rows[i]);
    }
    Tag(out, "</Instalments>");
}

void WriteNote(TOutputBuffer& out, std::string_view tag, const std::string& text)
{
    std::string s = "<";
    s += tag;
    s += ">\r\n";
    for (const auto& line : NoteLines(text))
        Element(s, "Line", line);
    s += "</";
    s += tag;
    s += ">\r\n";
    out.Append(s);
}

} // namespace

void WriteXml(TOutputBuffer& out, const TExportInput& in)
{
    const TExportSections& s = in.Sections;
    Tag(out, "<?xml version=\"1.0\"?>");
    Tag(out, "<QEL2_File>");
    if (s.Summary)
        WriteSummary(out, in);
    if (s.Schedule)
        WriteSchedule(out, in);
    if (s.Lender)
        WriteNote(out, "Lender", in.Notes[0]);
    if (s.Borrower)
        WriteNote(out, "Borrower", in.Notes[1]);
    if (s.PersonalNotes)
        WriteNote(out, "PersonalNotes", in.Notes[2]);
    if (s.PrintableNotes)
        WriteNote(out, "PrintableNotes", in.Notes[3]);
    if (s.Disclaimer)
        WriteNote(out, "Disclaimer", in.Notes[4]);
    Tag(out, "</QEL2_File>");
    out.Flush();
}
