#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A settings file in the classic "INI" form: sections headed "[name]", then "key=value" lines.
// Section and key names match without regard to ASCII case and without the blanks around them;
// values lose the blanks around them too. The first section of a name is the one read and
// written, and within it the first line of a key. Every other line (comments, other sections,
// text that is no setting) is kept as it was when the file is written back, lines ending in
// CR LF. Values are bytes: the caller chooses the encoding.
//
// Reading never fails: a damaged, binary or huge file gives what it holds in well-formed lines
// and defaults for the rest. A line longer than kMaxIniLineLength is kept on write but is never
// read as a setting, so a runaway line cannot be mistaken for one.

/// The longest line read as a section header or a setting, in bytes.
inline constexpr std::size_t kMaxIniLineLength = 4096;
/// The largest file read, in bytes; a larger file reads as empty.
inline constexpr std::uintmax_t kMaxIniFileSize = 1024 * 1024;

class TIniFile
{
public:
    TIniFile() = default;

    /// Settings from the bytes of a file (lines end in LF or CR LF).
    explicit TIniFile(std::string_view bytes);

    /// The settings of a file. A missing, unreadable, non-regular or oversized file gives an
    /// empty set; this never raises.
    [[nodiscard]] static TIniFile Load(const std::string& path);

    /// The settings of a file that must be there: raises EFileError when it cannot be opened, is
    /// not a regular file (a FIFO or device is refused at once, never waited on), cannot be read
    /// or is larger than kMaxIniFileSize.
    [[nodiscard]] static TIniFile LoadExisting(const std::string& path);

    /// The value of a key, or nothing when the section or the key is absent.
    [[nodiscard]] std::optional<std::string> ReadValue(std::string_view section,
                                                       std::string_view key) const;

    /// The value of a key, or `fallback` when it is absent.
    [[nodiscard]] std::string ReadString(std::string_view section, std::string_view key,
                                         const std::string& fallback) const;

    /// A whole number: decimal with an optional sign, or hexadecimal after "0x" (up to 8 digits,
    /// read as 32 bits: "0xFFFFFFFF" is -1). Anything else, or a number outside 32 bits, gives
    /// `fallback`.
    [[nodiscard]] std::int32_t ReadInteger(std::string_view section, std::string_view key,
                                           std::int32_t fallback) const;

    /// A Boolean: a whole number (as ReadInteger) other than 0 is true, 0 is false; anything
    /// else gives `fallback`.
    [[nodiscard]] bool ReadBool(std::string_view section, std::string_view key,
                                bool fallback) const;

    /// A decimal number with the format settings' decimal separator and no thousands separator,
    /// optionally with an exponent ("1E-5"). Text that does not convert to a finite number gives
    /// `fallback`.
    [[nodiscard]] long double ReadFloat(std::string_view section, std::string_view key,
                                        long double fallback) const;

    /// Sets a key: replaces the first line of the key in the first section of the name, or adds
    /// the key at the end of that section, or adds the section at the end of the file. A CR, LF
    /// or NUL inside the value becomes a blank, so a value can never start a line of its own
    /// (and plant a key or a section).
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    /// Sets a key to a whole number in decimal.
    void WriteInteger(std::string_view section, std::string_view key, std::int64_t value);

    /// Sets a key to "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);

    /// Sets a key to a number taken as a 64-bit float and written in the general format: up to
    /// 15 significant digits, the format settings' decimal separator, no thousands separator.
    void WriteFloat(std::string_view section, std::string_view key, long double value);

    /// The file's bytes, every line ended by CR LF.
    [[nodiscard]] std::string Text() const;

private:
    /// Index of the first header of the section, or nothing.
    [[nodiscard]] std::optional<std::size_t> FindSection(std::string_view section) const;
    /// Index of the first line of the key inside the section starting at `header`.
    [[nodiscard]] std::optional<std::size_t> FindKey(std::size_t header,
                                                     std::string_view key) const;

    std::vector<std::string> FLines;
};
