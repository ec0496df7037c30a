#include "cli/CliSupport.h"

#include "engine/Utilities.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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
    if (word == name) {
        ++FPos;
        value = Next(name);
        return true;
    }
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

long double ParseNumber(std::string_view option, const std::string& text)
{
    // strtold follows LC_NUMERIC; this program never changes it from "C".
    errno = 0;
    char* end = nullptr;
    const long double value = std::strtold(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) ||
        std::isspace(static_cast<unsigned char>(text[0])))
        throw EUsageError("invalid number for " + std::string(option) + ": \"" + text + "\"");
    return value;
}

std::int64_t ParseInteger(std::string_view option, const std::string& text, std::int64_t low,
                          std::int64_t high)
{
    std::int64_t value = 0;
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
    if (firstDash == std::string::npos || firstDash < 4 || text.size() != firstDash + 6 ||
        text[firstDash + 3] != '-')
        throw bad();
    int year = 0, month = 0, day = 0;
    const char* s = text.data();
    if (std::from_chars(s, s + firstDash, year).ptr != s + firstDash ||
        std::from_chars(s + firstDash + 1, s + firstDash + 3, month).ptr != s + firstDash + 3 ||
        std::from_chars(s + firstDash + 4, s + firstDash + 6, day).ptr != s + firstDash + 6)
        throw bad();
    try {
        return EncodeDate(year, month, day);
    } catch (const std::exception&) {
        throw bad();
    }
}

int ParseChoice(std::string_view option, const std::string& text,
                const std::vector<std::string_view>& names)
{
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

std::string JsonMoney(TMoney amount)
{
    const bool negative = amount < TMoney();
    const std::uint64_t magnitude = MoneyMagnitude(amount);
    std::string text = "\"";
    if (negative)
        text += '-';
    text += std::to_string(magnitude / 10000);
    text += '.';
    const auto fraction = std::to_string(magnitude % 10000 + 10000);
    text += fraction.substr(1);
    text += '"';
    return text;
}

std::string ExtendedText(long double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Lg", value);
    return buf;
}

std::string JsonExtended(long double value)
{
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
