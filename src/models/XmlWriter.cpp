/*
 * Writes an export as XML 1.0 with CRLF line ends: a QEL2_File root holding a summary, the
 * schedule and the note sections, as the input's sections select. The schedule holds its column
 * headings and one Instalment per exported row. Each section is composed in a string and handed to
 * the TOutputBuffer at once; rows instead are composed directly in the buffer's pending string,
 * and WriteXml flushes at the end. All element text passes through AppendEscaped, which escapes
 * markup and leaves out what XML 1.0 forbids.
 */
#include "models/TableWriter.h"

#include "engine/Utilities.h"

#include <iterator>

namespace {

// Length of the UTF-8 sequence starting with `lead`, 0 when it cannot start one.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only start an overlong form of an ASCII character, so they start
    // nothing.
    if ((lead & 0xE0) == 0xC0)
        return lead >= 0xC2 ? 2 : 0;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    // Leads above 0xF4 would give code points past U+10FFFF.
    if ((lead & 0xF8) == 0xF0)
        return lead <= 0xF4 ? 4 : 0;
    // Continuation bytes (10xxxxxx) and 0xF8 upward start no sequence.
    return 0;
}

// The text of an element: "&", "<" and ">" escaped; control characters other than tab, broken
// UTF-8, surrogates and U+FFFE/U+FFFF, which XML 1.0 does not allow anywhere, are left out.
void AppendEscaped(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // E.g. "a&b" becomes "a&amp;b"; bytes below 0x20 other than tab, LF and CR are
            // dropped, and every other ASCII byte is copied.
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
        // A sequence cut off by the end of the text is invalid, and only its lead is skipped.
        bool valid = length > 0 && i + length <= text.size();
        // The lead's payload bits: 5, 4 or 3 for lengths 2, 3 and 4; the value is unused when
        // length is 0, as valid is already false.
        char32_t cp = length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // E.g. C3 A9: the lead gives 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is U+00E9.
            cp = (cp << 6) | (next & 0x3F);
        }
        if (valid) {
            // Indexed by length: a code point below its length's minimum is an overlong form, e.g.
            // E0 80 80 decodes to 0, under 0x800.
            static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            valid = cp >= kMin[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) &&
                    cp != 0xFFFE && cp != 0xFFFF;
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // Only the lead is dropped; its continuation bytes then reach SequenceLength one by
            // one, get 0 and are dropped too, so a broken sequence vanishes without taking a
            // following valid character with it.
            ++i;
        }
    }
}

// Tag names are copied unescaped; the callers here pass names from XmlName or fixed literals.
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
    // Each summary field becomes one element named after its label through XmlName.
    for (const TExportField& field : SummaryFields(*in.Table, texts))
        Element(s, XmlName(field.Label), field.Value);
    s += "</Summary>\r\n";
    out.Append(s);
}

// The opening and closing tags of the schedule's columns, from their factory captions.
struct TColumnTags
{
    // Index i holds the tags of kScheduleCaptions[i], in the column order WriteRow indexes them
    // by.
    std::array<std::string, 12> Open;
    std::array<std::string, 12> Close;
};

// Built once per schedule, so rows reuse the tag strings instead of converting the captions again
// for every row.
TColumnTags ColumnTags()
{
    TColumnTags tags;
    for (std::size_t i = 0; i < tags.Open.size(); ++i) {
        const std::string name = XmlName(kScheduleCaptions[i]);
        tags.Open[i] = '<' + name + '>';
        tags.Close[i] = "</" + name + ">\r\n";
    }
    return tags;
}

// A row composed in the output's own buffer. Its values are digits, signs, points and dashes,
// which need no escaping.
void WriteRow(TOutputBuffer& out, TRateTextCache& rates, std::size_t index, const TInstalment& r,
              const TExportTexts& texts, const TColumnTags& tags)
{
    // Composed straight into the buffer's pending string, so no temporary string is built per row;
    // the row is closed with Appended.
    std::string& s = out.Pending();
    s += "<Instalment>\r\n";
    s += tags.Open[0];
    AppendInteger(s, static_cast<std::int64_t>(index));
    s += tags.Close[0];
    s += tags.Open[1];
    texts.AppendDate(s, r.Date);
    s += tags.Close[1];
    s += tags.Open[2];
    AppendInteger(s, r.Days);
    s += tags.Close[2];
    // The order of this array is the order of columns 3 to 9: moving an entry writes its value
    // under another column's tag.
    const TMoney money[] = {r.Interest,    r.Principal(),   r.Amount, r.IntToDate,
                            r.PrincToDate, r.TotalToDate(), r.Balance};
    for (std::size_t i = 0; i < std::size(money); ++i) {
        s += tags.Open[3 + i];
        texts.AppendMoney(s, money[i]);
        s += tags.Close[3 + i];
    }
    s += tags.Open[kNominalRateColumn];
    s += rates.Rate(r.NominalRate);
    s += tags.Close[kNominalRateColumn];
    s += tags.Open[kInterestFactorColumn];
    s += rates.Factor(r.IntFactor);
    s += tags.Close[kInterestFactorColumn];
    s += "</Instalment>\r\n";
    out.Appended();
}

void WriteSchedule(TOutputBuffer& out, const TExportInput& in, const TExportTexts& texts)
{
    // The Columns block lists each exported caption as a Heading before any row.
    std::string s = "<Instalments>\r\n<Columns>\r\n";
    for (const auto& caption : ExportCaptions(in))
        Element(s, "Heading", caption);
    s += "</Columns>\r\n";
    out.Append(s);
    const auto& rows = in.Table->Rows();
    const TColumnTags tags = ColumnTags();
    TRateTextCache rates(texts);
    // ForEachExportRow picks the rows; i indexes rows and is also written as the row's first
    // column.
    ForEachExportRow(in, [&](std::size_t i) { WriteRow(out, rates, i, rows[i], texts, tags); });
    Tag(out, "</Instalments>");
}

void WriteNote(TOutputBuffer& out, std::string_view tag, const std::string& text)
{
    std::string s = "<";
    s += tag;
    s += ">\r\n";
    // Each line NoteLines yields becomes one Line element inside the note's own tag.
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
    // No encoding is declared, so readers take the XML 1.0 default, UTF-8, which AppendEscaped
    // keeps the text valid in.
    Tag(out, "<?xml version=\"1.0\"?>");
    Tag(out, "<QEL2_File>");
    if (s.Summary)
        WriteSummary(out, in, texts);
    if (s.Schedule)
        WriteSchedule(out, in, texts);
    const auto notes = NoteSections(s);
    // notes[i] selects heading i; its text comes from in.Notes[i] and its tag is the heading
    // passed through XmlName.
    for (std::size_t i = 0; i < kNoteHeadings.size(); ++i)
        if (notes[i])
            WriteNote(out, XmlName(kNoteHeadings[i]), in.Notes[i]);
    Tag(out, "</QEL2_File>");
    out.Flush();
}
