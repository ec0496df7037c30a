/*
 * Converts between Windows-1252 bytes and UTF-8 text, and checks, measures and upper-cases UTF-8
 * text by what Windows-1252 can hold. Every byte goes through ToCodePoint, and only the 0x80..0x9F
 * block needs the kHigh table. Every other byte is its own code point. On the UTF-8 side, the four
 * text functions share NextCodePoint, and each treats kBad as one malformed character instead of
 * stopping.
 */
#include "persistence/Cp1252.h"

#include <array>
#include <cstdint>

namespace {

// Code points of the bytes 0x80..0x9F; the five undefined bytes map to their C1 controls.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t ToCodePoint(unsigned char byte)
{
    // Only this block differs from Latin-1: bytes below 0x80 and from 0xA0 up equal their code
    // points.
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    return byte;
}

// The byte of a code point, or -1 when Windows-1252 has no such character.
int ToByte(char32_t cp)
{
    // This is the inverse of ToCodePoint: the identity ranges first, then a linear search of the
    // 32 entries, whose index gives the byte. A code point in 0x80..0x9F that the table lacks
    // gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // This is UTF-8 by size. For example, 0xE9 is below 0x800, so it becomes 0xC0|0x03 and
    // 0x80|0x29, the bytes C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// It is above U+10FFFF, so no decoded character can equal it.
constexpr char32_t kBad = 0xFFFFFFFF;

// Decodes one UTF-8 character at `pos` and advances past it; kBad for a malformed sequence
// (which then counts as one byte).
char32_t NextCodePoint(const std::string& text, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return kBad;
    }
    // On a missing or wrong continuation byte, pos goes back to just after the lead, so the next
    // character starts at the byte that broke the sequence.
    const std::size_t start = pos;
    for (int i = 0; i < extra; ++i) {
        if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
            pos = start;
            return kBad;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    // This rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), values
    // past U+10FFFF and surrogates. In these cases pos stays past the whole sequence.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kBad;
    return cp;
}

} // namespace

std::string Cp1252ToUtf8(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes)
        AppendUtf8(out, ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(const std::string& text, bool* lossy)
{
    std::string out;
    out.reserve(text.size());
    bool lost = false;
    // pos advances inside NextCodePoint by at least one byte each pass, so the loop ends.
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = NextCodePoint(text, pos);
        const int byte = cp == kBad ? -1 : ToByte(cp);
        if (byte < 0) {
            out += '?';
            lost = true;
        } else {
            out += static_cast<char>(byte);
        }
    }
    if (lossy)
        *lossy = lost;
    return out;
}

bool IsCp1252Text(const std::string& text, std::string* offending)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t cp = NextCodePoint(text, pos);
        // The offending text is exactly the bytes NextCodePoint consumed, so for a malformed
        // sequence it is those raw bytes.
        if (cp == kBad || ToByte(cp) < 0) {
            if (offending)
                *offending = text.substr(start, pos - start);
            return false;
        }
    }
    return true;
}

std::size_t Cp1252Length(const std::string& text)
{
    std::size_t count = 0;
    // This counts calls to NextCodePoint, so a malformed byte counts as one, just as Utf8ToCp1252
    // turns it into one '?'.
    for (std::size_t pos = 0; pos < text.size(); ++count)
        (void)NextCodePoint(text, pos);
    return count;
}

std::string UpperCaseCp1252(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        char32_t cp = NextCodePoint(text, pos);
        // Bytes that do not decode are copied unchanged instead of being replaced.
        if (cp == kBad) {
            out.append(text, start, pos - start);
            continue;
        }
        // Lower-case Latin-1 letters sit 0x20 above their capitals, so é U+00E9 becomes U+00C9.
        // 0xF7 is left out of the shift.
        if (cp >= 'a' && cp <= 'z')
            cp -= 0x20;
        else if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
            cp -= 0x20;
        else if (cp == 0x0161 || cp == 0x0153 || cp == 0x017E)
            cp -= 1; // š, œ, ž
        else if (cp == 0xFF)
            cp = 0x0178; // ÿ
        AppendUtf8(out, cp);
    }
    return out;
}
