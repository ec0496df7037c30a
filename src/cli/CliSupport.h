#pragma once

#include "engine/QelTypes.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

/// A command line that cannot be used as given: an unknown option, a bad value, a missing word.
/// The program exits with 2.
class EUsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The words of a command line after the command, taken one by one.
class TArgs
{
public:
    explicit TArgs(std::vector<std::string> words, std::istream* input = nullptr)
        : FWords(std::move(words)), FInput(input)
    {}

    [[nodiscard]] bool AtEnd() const { return FPos >= FWords.size(); }
    [[nodiscard]] const std::string& Peek() const { return FWords[FPos]; }
    /// The next word; a usage error naming `option` when there is none.
    std::string Next(std::string_view option);
    /// The value of an option, as "--name value" or "--name=value": true when the current word
    /// is that option (the value then in `value`).
    bool Option(std::string_view name, std::string& value);
    /// True (and consumed) when the current word is the flag `name`.
    bool Flag(std::string_view name);
    /// The program's standard input, for options that read from it ("-"); null when it has none.
    [[nodiscard]] std::istream* Input() const { return FInput; }

private:
    std::vector<std::string> FWords;
    std::size_t FPos = 0;
    std::istream* FInput;
};

/// The value of an output option (-o, --output): a file name, or "-" for standard output. An
/// empty name is a usage error, since no file could be written under it.
[[nodiscard]] std::string OutputName(std::string_view option, const std::string& text);

/// Runs `write` on a stream to `path`: standard output (`out`) when there is no path or it is
/// "-", otherwise the file, which is replaced whole or not at all (a failed write leaves the
/// previous file as it was) and refused when it is not a regular file or is read-only.
void WriteOutput(const std::optional<std::string>& path, std::ostream& out,
                 const std::function<void(std::ostream&)>& write);

/// A password option at the current word: "--password TEXT", "--password -" (the first line
/// of standard input) or "--password-file FILE" (the first line of a regular file), so that the
/// password need not show in the process list. True when one was taken; a usage error when a
/// password was already given.
bool PasswordOption(TArgs& args, std::optional<std::string>& password);

/// A number as strtold reads it, in the C locale, the whole text; a usage error otherwise.
[[nodiscard]] long double ParseNumber(std::string_view option, const std::string& text);
/// A whole number within [low, high]; a usage error otherwise.
[[nodiscard]] std::int64_t ParseInteger(std::string_view option, const std::string& text,
                                        std::int64_t low, std::int64_t high);
/// An ISO date "YYYY-MM-DD" (years of four or more digits); a usage error otherwise.
[[nodiscard]] TDate ParseIsoDate(std::string_view option, const std::string& text);
/// Index of `text` in a list of names; a usage error listing them otherwise.
[[nodiscard]] int ParseChoice(std::string_view option, const std::string& text,
                              const std::vector<std::string_view>& names);
/// A comma-separated list of those names: which of them it names; a usage error on any other.
[[nodiscard]] std::vector<bool> ParseChoiceList(std::string_view option, const std::string& text,
                                                const std::vector<std::string_view>& names);

/// Money as JSON: the count as a decimal string with exactly four decimals ("10000.0000").
[[nodiscard]] std::string JsonMoney(TMoney amount);
/// Appends JsonMoney of an amount.
void AppendJsonMoney(std::string& out, TMoney amount);
/// An extended value as JSON: "%.21Lg" of the long double, as a string.
[[nodiscard]] std::string JsonExtended(long double value);
/// A JSON string literal of UTF-8 text.
[[nodiscard]] std::string JsonString(std::string_view text);
/// "%.21Lg" of a long double (the C locale's point).
[[nodiscard]] std::string ExtendedText(long double value);
