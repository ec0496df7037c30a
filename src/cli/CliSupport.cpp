/*
 * Implements the helpers shared by the commands: word-by-word option reading with TArgs, output to
 * standard output or an atomically replaced file, the three password sources, strict parsers for
 * numbers, bounded integers, ISO dates and named choices, and JSON text for money, long doubles
 * and strings. Every parse failure is an EUsageError naming the option, which RunCli turns into
 * exit 2. WriteOutput ties TAtomicFile to TAtomicFileBuf: bytes gather in a 64 KiB buffer, go to
 * the file on each Flush, and replace the target only on Commit.
 */
#include "cli/CliSupport.h"

#include "engine/Utilities.h"
#include "persistence/AtomicFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <streambuf>
#include <unistd.h>
#include <vector>

namespace {

// A stream's bytes gathered into blocks and appended to a file that is replaced on Commit. A
// write error raises from inside the stream; the stream is set to pass it on.
class TAtomicFileBuf : public std::streambuf
{
public:
    // 1 << 16 is 65536 bytes, and the whole vector becomes the put area, so overflow is called
    // only when it is full.
    explicit TAtomicFileBuf(TAtomicFile& file) : FFile(file), FBuffer(std::size_t{1} << 16)
    {
        setp(FBuffer.data(), FBuffer.data() + FBuffer.size());
    }

    void Flush()
    {
        // The bytes put since the last reset; an empty buffer issues no Write.
        const auto used = static_cast<std::size_t>(pptr() - pbase());
        if (used > 0)
            FFile.Write(pbase(), used);
        setp(FBuffer.data(), FBuffer.data() + FBuffer.size());
    }

protected:
    // The stream calls this when the put area is full. After Flush the area is empty again, so
    // there is room for c; an EOF argument means flush only. not_eof reports success to the
    // stream.
    int_type overflow(int_type c) override
    {
        Flush();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    // Called by flush() on the ostream; returns 0 for success, since a failed Write throws rather
    // than returning.
    int sync() override
    {
        Flush();
        return 0;
    }

private:
    TAtomicFile& FFile;
    std::vector<char> FBuffer;
};

// The first line of some text, without its line break.
std::string FirstLine(std::string_view text)
{
    // With no '\n', find gives npos and substr keeps the whole text. A trailing '\r' is dropped
    // too, so "pw\r\nrest" gives "pw".
    std::string line(text.substr(0, text.find('\n')));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The first line of a regular file; a password file holds nothing else of interest, so a few
// kibibytes are enough.
std::string PasswordFromFile(const std::string& path)
{
    // Reading stops at end of file or once 4096 bytes are in. A longer file is cut there before
    // its first line is taken, so a first line over 4096 bytes is truncated.
    std::string bytes(4096, '\0');
    std::size_t filled = 0;
    try {
        const int fd = OpenRegularFileForReading(path);
        ssize_t got = 0;
        while ((got = read(fd, bytes.data() + filled, bytes.size() - filled)) != 0) {
            // A read interrupted by a signal is retried, not treated as an error.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                close(fd);
                throw EFileError(path);
            }
            filled += static_cast<std::size_t>(got);
            if (filled == bytes.size())
                break;
        }
        close(fd);
    } catch (const EFileError&) {
        // Open and read failures are reported as EQelError naming the path, a runtime error with
        // exit 1 rather than a usage error.
        throw EQelError("Unable to read " + path);
    }
    bytes.resize(filled);
    return FirstLine(bytes);
}

} // namespace

std::string TArgs::Next(std::string_view option)
{
    if (AtEnd())
        throw EUsageError(std::string(option) + " needs a value");
    return FWords[FPos++];
}

bool TArgs::Option(std::string_view name, std::string& value)
{
    if (AtEnd())
        return false;
    const std::string& word = FWords[FPos];
    // In the "--name value" form, the option word is skipped and Next takes the following word as
    // the value even if it starts with a dash, so "--rate -5" works. A missing value is a usage
    // error.
    if (word == name) {
        ++FPos;
        value = Next(name);
        return true;
    }
    // The '=' check keeps "--formatx" from matching "--format". "--output=" gives an empty value,
    // which OutputName then rejects.
    if (word.size() > name.size() && word.compare(0, name.size(), name) == 0 &&
        word[name.size()] == '=') {
        value = word.substr(name.size() + 1);
        ++FPos;
        return true;
    }
    return false;
}

bool TArgs::Flag(std::string_view name)
{
    if (AtEnd() || FWords[FPos] != name)
        return false;
    ++FPos;
    return true;
}

std::string OutputName(std::string_view option, const std::string& text)
{
    if (text.empty())
        throw EUsageError(std::string(option) + " needs a file name (or - for standard output)");
    return text;
}

void WriteOutput(const std::optional<std::string>& path, std::ostream& out,
                 const std::function<void(std::ostream&)>& write)
{
    // No path or "-" writes straight to the caller's stream, with no temporary file.
    if (!path || *path == "-") {
        write(out);
        return;
    }
    TAtomicFile file(*path);
    TAtomicFileBuf buffer(file);
    std::ostream stream(&buffer);
    // With badbit in the exception mask, an exception from the buffer's Write leaves `write`
    // instead of only setting the stream's bad bit.
    stream.exceptions(std::ios::badbit);
    write(stream);
    // The last partial block must reach the file before Commit. If write or Flush throws, Commit
    // is never reached.
    buffer.Flush();
    file.Commit();
}

bool PasswordOption(TArgs& args, std::optional<std::string>& password)
{
    std::string value;
    // --password-file is tried first. Option consumes a word only when it matches, so a miss
    // leaves the word for the --password check.
    const bool fromFile = args.Option("--password-file", value);
    if (!fromFile && !args.Option("--password", value))
        return false;
    // Checked after the value was consumed, so any second password option is refused, in either
    // form.
    if (password)
        throw EUsageError("--password given twice");
    if (fromFile) {
        password = PasswordFromFile(value);
    } else if (value == "-") {
        std::string line;
        // Without an input stream the line stays empty, giving an empty password. FirstLine
        // removes a '\r' that getline leaves behind.
        if (args.Input() != nullptr)
            std::getline(*args.Input(), line);
        password = FirstLine(line);
    } else {
        password = value;
    }
    return true;
}

long double ParseNumber(std::string_view option, const std::string& text)
{
    // strtold follows LC_NUMERIC; this program never changes it from "C".
    errno = 0;
    char* end = nullptr;
    const long double value = std::strtold(text.c_str(), &end);
    // The whole text must be consumed, and infinities and NaNs are refused. Leading whitespace is
    // refused explicitly, since strtold skips it: "1e5" is accepted, but " 5" and "5 " are not.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) ||
        std::isspace(static_cast<unsigned char>(text[0])))
        throw EUsageError("invalid number for " + std::string(option) + ": \"" + text + "\"");
    return value;
}

std::int64_t ParseInteger(std::string_view option, const std::string& text, std::int64_t low,
                          std::int64_t high)
{
    std::int64_t value = 0;
    // from_chars accepts a leading '-' but neither '+' nor spaces, and a value beyond int64 fails
    // with result_out_of_range. With low 1 and high 12, "13" and "07x" are both refused.
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size() ||
        value < low || value > high)
        throw EUsageError("invalid value for " + std::string(option) + ": \"" + text +
                          "\" (a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ")");
    return value;
}

TDate ParseIsoDate(std::string_view option, const std::string& text)
{
    auto bad = [&] {
        return EUsageError("invalid date for " + std::string(option) + ": \"" + text +
                           "\" (use YYYY-MM-DD)");
    };
    const auto firstDash = text.find('-');
    // A year of at least four digits puts the first dash at index 4 or later. With a four-digit
    // year the text must be exactly 10 characters, with the second dash at index 7.
    if (firstDash == std::string::npos || firstDash < 4 || text.size() != firstDash + 6 ||
        text[firstDash + 3] != '-')
        throw bad();
    int year = 0, month = 0, day = 0;
    const char* s = text.data();
    // Each field must parse to its full width: the year up to the first dash, and then exactly two
    // characters each for month and day.
    if (std::from_chars(s, s + firstDash, year).ptr != s + firstDash ||
        std::from_chars(s + firstDash + 1, s + firstDash + 3, month).ptr != s + firstDash + 3 ||
        std::from_chars(s + firstDash + 4, s + firstDash + 6, day).ptr != s + firstDash + 6)
        throw bad();
    // EncodeDate's exception for an impossible date, such as month 13, becomes the same usage
    // error.
    try {
        return EncodeDate(year, month, day);
    } catch (const std::exception&) {
        throw bad();
    }
}

int ParseChoice(std::string_view option, const std::string& text,
                const std::vector<std::string_view>& names)
{
    // The index follows the order of `names`, so callers depend on that order.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text)
            return static_cast<int>(i);
    std::string list;
    for (const auto& name : names) {
        if (!list.empty())
            list += '|';
        list += name;
    }
    throw EUsageError("invalid value for " + std::string(option) + ": \"" + text + "\" (" + list +
                      ")");
}

std::vector<bool> ParseChoiceList(std::string_view option, const std::string& text,
                                  const std::vector<std::string_view>& names)
{
    std::vector<bool> chosen(names.size(), false);
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Each comma-separated item must be one of the names, so an empty item from "a,,b" or a
        // trailing comma is a usage error. A name given twice just sets the same flag again.
        chosen[static_cast<std::size_t>(ParseChoice(option, item, names))] = true;
        if (comma == std::string::npos)
            return chosen;
        start = comma + 1;
    }
}

std::string JsonMoney(TMoney amount)
{
    std::string text;
    AppendJsonMoney(text, amount);
    return text;
}

void AppendJsonMoney(std::string& out, TMoney amount)
{
    // The magnitude is divided by 10000 into a whole part and four decimals. For example, 123456
    // gives "12.3456", and the same amount negative gives "-12.3456". 40 bytes hold the quotes,
    // sign, up to 20 digits, the point and four decimals.
    const std::uint64_t magnitude = MoneyMagnitude(amount);
    char buf[40];
    char* p = buf;
    *p++ = '"';
    if (amount < TMoney())
        *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, magnitude / 10000).ptr;
    *p++ = '.';
    auto fraction = static_cast<unsigned>(magnitude % 10000);
    // The decimals are written right to left into a fixed four places, so leading zeros stay: a
    // fraction of 5 becomes "0005".
    for (int i = 3; i >= 0; --i) {
        p[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    p += 4;
    *p++ = '"';
    out.append(buf, p);
}

std::string ExtendedText(long double value)
{
    char buf[64];
    // Up to 21 significant digits, with trailing zeros dropped and an exponent for very large or
    // small values.
    std::snprintf(buf, sizeof buf, "%.21Lg", value);
    return buf;
}

std::string JsonExtended(long double value)
{
    // Quoted, so that a JSON reader that parses numbers as double does not round away the extra
    // digits.
    std::string text = "\"";
    text += ExtendedText(value);
    text += '"';
    return text;
}

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}
