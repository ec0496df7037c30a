/*
 * Keeps a settings file as a list of raw lines and answers each lookup by parsing those lines
 * again. Edits change the list in place, so untouched lines survive a write-back. SectionName and
 * KeyLine are the only places that interpret lines. FindSection and FindKey scan linearly and take
 * the first match, and every Read and Write method goes through them. ParseInteger and ParseFloat
 * reject any text they do not consume entirely, so a bad value yields the caller's fallback.
 */
#include "persistence/Ini.h"

#include "engine/Utilities.h"
#include "persistence/AtomicFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace {

bool IsBlank(char c)
{
    // Only space and tab count as blanks, so a second CR or other whitespace stays part of the
    // text.
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    // Case folding is ASCII-only, so bytes from 0x80 up, such as Windows-1252 accented letters,
    // must match exactly.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

/// The name of a section header line ("[name]", blanks allowed around it), or nothing.
std::optional<std::string_view> SectionName(std::string_view line)
{
    // The length check comes before trimming, so surrounding blanks count toward the limit.
    if (line.size() > kMaxIniLineLength)
        return std::nullopt;
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    // Anything after the first ']' is ignored: "[a] x" names section "a", and "[]" names the empty
    // section.
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(0, close));
}

struct TKeyLine
{
    std::string_view Key;
    std::string_view Value;
};

/// The key and value of a "key=value" line, or nothing for headers, comments and other text.
std::optional<TKeyLine> KeyLine(std::string_view line)
{
    if (line.size() > kMaxIniLineLength)
        return std::nullopt;
    line = Trim(line);
    // A line starting with ';' is a comment even when it contains '='.
    if (line.empty() || line.front() == '[' || line.front() == ';')
        return std::nullopt;
    // This splits at the first '=', so the value may contain '='. For example, "k=a=b" gives key
    // "k" and value "a=b", and "=x" gives an empty key.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return TKeyLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    // The size must be above 2, so a bare "0x" falls through to the decimal path, where from_chars
    // stops at 'x' and the text is rejected. Parsing as unsigned 32-bit and then casting lets 8
    // hex digits cover the whole bit pattern.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const std::string_view digits = text.substr(2);
        if (digits.size() > 8)
            return std::nullopt;
        std::uint32_t value = 0;
        const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (res.ec != std::errc() || res.ptr != digits.data() + digits.size())
            return std::nullopt;
        return static_cast<std::int32_t>(value);
    }
    // from_chars refuses a leading '+', so it is stripped here. The digit check keeps "+-5" from
    // reaching from_chars as "-5".
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return std::nullopt;
    }
    std::int32_t value = 0;
    // A value outside int32 makes from_chars report result_out_of_range, and trailing text leaves
    // ptr short of the end. Both give nothing.
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

/// A decimal number written with `separator` as its decimal point: an optional sign, digits
/// with at most one separator (at least one digit), an optional exponent.
std::optional<long double> ParseFloat(std::string_view text, std::string_view separator)
{
    std::string plain; // the same number with "." as decimal point, for from_chars
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            plain += '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    // With separator ",", the text "-1,5E3" builds plain "-1.5e3", which gives -1500. A second
    // separator ends the loop early, and the leftover-text check below then rejects the number.
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            digits = true;
            ++i;
        } else if (!point && !separator.empty() && text.substr(i, separator.size()) == separator) {
            plain += '.';
            point = true;
            i += separator.size();
        } else {
            break;
        }
    }
    // A lone sign or separator, like "-" or ",", has no digits and is rejected.
    if (!digits)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            plain += text[i++];
        if (i == start)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    long double value = 0;
    const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // An exponent beyond the range of long double makes from_chars fail, and isfinite adds one
    // more check on the result.
    if (res.ec != std::errc() || res.ptr != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string Sanitized(std::string_view value)
{
    std::string text(value);
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    return text;
}

} // namespace

TIniFile::TIniFile(std::string_view bytes)
{
    // This splits on LF and drops one CR before it. Text after the last LF forms a last line, and
    // a final LF adds no empty line: "a\r\nb\n" gives "a" and "b". Empty bytes give no lines.
    std::size_t start = 0;
    while (start < bytes.size()) {
        auto end = bytes.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        FLines.emplace_back(line);
        start = last ? end : end + 1;
    }
}

TIniFile TIniFile::Load(const std::string& path)
{
    // Only EFileError is turned into an empty set.
    try {
        return LoadExisting(path);
    } catch (const EFileError&) {
        return {};
    }
}

TIniFile TIniFile::LoadExisting(const std::string& path)
{
    const int fd = OpenRegularFileForReading(path);
    // This closes the descriptor on every way out of the function, including the throws below.
    struct TCloser
    {
        int Fd;
        ~TCloser() { close(Fd); }
    } closer{fd};
    // Read one byte past the limit to tell a file at the limit from a larger one, whatever size
    // the file claims (it may grow while being read).
    std::string bytes(static_cast<std::size_t>(kMaxIniFileSize) + 1, '\0');
    std::size_t filled = 0;
    // The loop stops at end of file or once the buffer of limit plus one bytes is full.
    while (filled < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            // A read interrupted by a signal is retried instead of being reported.
            if (errno == EINTR)
                continue;
            throw EFileError("Cannot read \"" + path + "\": " + std::strerror(errno));
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    // filled can pass the limit only through the one extra byte, which proves the file is larger.
    if (filled > kMaxIniFileSize)
        throw EFileError(path + " is larger than " + std::to_string(kMaxIniFileSize) + " bytes");
    bytes.resize(filled);
    return TIniFile(bytes);
}

std::optional<std::size_t> TIniFile::FindSection(std::string_view section) const
{
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        const auto name = SectionName(FLines[i]);
        if (name && SameName(*name, section))
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> TIniFile::FindKey(std::size_t header, std::string_view key) const
{
    // The scan starts after the header and stops at the next header, so a key under a later
    // section of the same name is never found.
    for (std::size_t i = header + 1; i < FLines.size(); ++i) {
        if (SectionName(FLines[i]))
            break;
        const auto entry = KeyLine(FLines[i]);
        if (entry && SameName(entry->Key, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> TIniFile::ReadValue(std::string_view section, std::string_view key) const
{
    const auto header = FindSection(section);
    if (!header)
        return std::nullopt;
    const auto line = FindKey(*header, key);
    if (!line)
        return std::nullopt;
    // FindKey only returns lines that KeyLine accepted, so this second parse always yields a
    // value.
    return std::string(KeyLine(FLines[*line])->Value);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 const std::string& fallback) const
{
    return ReadValue(section, key).value_or(fallback);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t fallback) const
{
    const auto text = ReadValue(section, key);
    if (!text)
        return fallback;
    return ParseInteger(*text).value_or(fallback);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const
{
    const auto text = ReadValue(section, key);
    if (!text)
        return fallback;
    const auto value = ParseInteger(*text);
    // "2" or "-1" read as true, while "yes" is not a number and gives the fallback.
    return value ? *value != 0 : fallback;
}

long double TIniFile::ReadFloat(std::string_view section, std::string_view key,
                                long double fallback) const
{
    const auto text = ReadValue(section, key);
    if (!text)
        return fallback;
    // The separator is fetched from FormatSettings at each call, so changing that setting changes
    // how stored numbers read.
    return ParseFloat(*text, FormatSettings().DecimalSeparator).value_or(fallback);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // The key is written as passed and replaces the whole old line, so writing "Key" over an
    // existing "key" leaves "Key" in the file.
    std::string line(key);
    line += '=';
    line += Sanitized(value);

    const auto header = FindSection(section);
    // A new section is appended at the end of the file with no blank line before it.
    if (!header) {
        std::string head(1, '[');
        head.append(section).append("]");
        FLines.push_back(std::move(head));
        FLines.push_back(std::move(line));
        return;
    }
    if (const auto existing = FindKey(*header, key)) {
        FLines[*existing] = std::move(line);
        return;
    }
    // Add after the section's last non-blank line, so blank lines that separate it from the
    // next section stay where they are.
    std::size_t end = *header + 1;
    while (end < FLines.size() && !SectionName(FLines[end]))
        ++end;
    // For lines [a], x=1, blank, [b], the scan stops at index 3 and backs over the blank to 2, so
    // the new line goes between x=1 and the blank. A section holding only blank lines gets the key
    // right after its header.
    while (end > *header + 1 && Trim(FLines[end - 1]).empty())
        --end;
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(end), std::move(line));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int64_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, long double value)
{
    WriteString(section, key, GeneralText(value));
}

std::string TIniFile::Text() const
{
    std::string text;
    // Every line gets CR LF, so a file read with LF endings or without a final newline is written
    // back with CR LF after each line.
    for (const auto& line : FLines) {
        text += line;
        text += "\r\n";
    }
    return text;
}
