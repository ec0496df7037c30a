#include "models/TableWriter.h"

#include "engine/Utilities.h"

#include <iterator>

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

void WriteSummary(TOutputBuffer& out, const TExportInput& in, const TExportTexts& texts)
{
    std::string s = "<Summary>\r\n";
    for (const TExportField& field : SummaryFields(*in.Table, texts))
        Element(s, XmlName(field.Label), field.Value);
    s += "</Summary>\r\n";
    out.Append(s);
}

// The element names of the schedule's columns, from their factory captions.
std::array<std::string, 12> ColumnNames()
{
    std::array<std::string, 12> names;
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = XmlName(kScheduleCaptions[i]);
    return names;
}

void WriteRow(TOutputBuffer& out, TRateTextCache& rates, std::size_t index, const TInstalment& r,
              const TExportTexts& texts, const std::array<std::string, 12>& names)
{
    std::string s = "<Instalment>\r\n";
    Element(s, names[0], std::to_string(index));
    Element(s, names[1], texts.Date(r.Date));
    Element(s, names[2], r.DaysText());
    const TMoney money[] = {r.Interest,    r.Principal(),   r.Amount, r.IntToDate,
                            r.PrincToDate, r.TotalToDate(), r.Balance};
    for (std::size_t i = 0; i < std::size(money); ++i)
        Element(s, names[3 + i], texts.Money(money[i]));
    Element(s, names[kNominalRateColumn], rates.Rate(r.NominalRate));
    Element(s, names[kInterestFactorColumn], rates.Factor(r.IntFactor));
    s += "</Instalment>\r\n";
    out.Append(s);
}

void WriteSchedule(TOutputBuffer& out, const TExportInput& in, const TExportTexts& texts)
{
    std::string s = "<Instalments>\r\n<Columns>\r\n";
    for (const auto& caption : ExportCaptions(in))
        Element(s, "Heading", caption);
    s += "</Columns>\r\n";
    out.Append(s);
    const auto& rows = in.Table->Rows();
    const auto names = ColumnNames();
    TRateTextCache rates(texts);
    ForEachExportRow(in, [&](std::size_t i) { WriteRow(out, rates, i, rows[i], texts, names); });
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
    // The schema fixes the form of every value: the XML is data whatever the input's format.
    const TExportTexts texts(TExportFormat::Portable);
    const TExportSections& s = in.Sections;
    Tag(out, "<?xml version=\"1.0\"?>");
    Tag(out, "<QEL2_File>");
    if (s.Summary)
        WriteSummary(out, in, texts);
    if (s.Schedule)
        WriteSchedule(out, in, texts);
    const auto notes = NoteSections(s);
    for (std::size_t i = 0; i < kNoteHeadings.size(); ++i)
        if (notes[i])
            WriteNote(out, XmlName(kNoteHeadings[i]), in.Notes[i]);
    Tag(out, "</QEL2_File>");
    out.Flush();
}
