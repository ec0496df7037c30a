#pragma once

#include "engine/CumulativeClass.h"
#include "engine/Errors.h"
#include "engine/TableClass.h"
#include "persistence/ListLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A table file (".qel") holds, in this order: the version word, the password block, the
// settings header, the rows with their notes, the rate history, the five texts of the table
// window, the layouts of its three lists and the accumulation settings. Integers are
// little-endian; money is the 64-bit count of ten-thousandths; dates are 64-bit floats; rates
// and factors are x87 80-bit values followed by zero pad bytes; texts are Windows-1252.
//
// The password protection is obfuscation, not encryption: the password is stored encoded and
// the header, notes and texts are scrambled with a fixed key table, which anyone can recover
// from a single protected file. Rows, rates and layouts are stored plainly.

/// The version this program writes.
inline constexpr std::uint16_t kTableFileVersion = kQelVersion;
/// The current format without row notes, still read.
inline constexpr std::uint16_t kTableFileVersion490 = 490;
/// The two versions of the old, much smaller format, read and converted.
inline constexpr std::uint16_t kOldFileVersion479 = 479;
inline constexpr std::uint16_t kOldFileVersion480 = 480;

/// Bytes of the settings header, of a stored row, of a stored rate entry.
inline constexpr std::size_t kHeaderSize = 90;
inline constexpr std::size_t kRowRecordSize = 88;
inline constexpr std::size_t kRateRecordSize = 24;
/// The longest note a row can carry in a file: its length is stored in 16 bits.
inline constexpr std::size_t kMaxNoteBytes = 65535;
/// The longest column caption a file can store (a length byte).
inline constexpr std::size_t kMaxCaptionBytes = 255;
/// The longest lender or borrower text (a name and address; the window holds no more).
inline constexpr std::size_t kMaxPartyTextBytes = 255;
/// The longest of the other three texts (personal and printable notes, disclaimer) that is
/// saved and read: far beyond any real note, and it keeps a damaged or hostile length from
/// costing gigabytes before the file is refused.
inline constexpr std::size_t kMaxLongTextBytes = std::size_t{16} << 20;

/// The five texts of a table window, in the order the file stores them.
enum class TNoteText : std::uint8_t
{
    Lender,
    Borrower,
    Personal,
    Printable,
    Disclaimer
};
inline constexpr int kNoteTextCount = 5;

/// Everything a table file carries: the table (settings, rows with their notes, rate history,
/// password), the five texts, the layouts of the three lists and the accumulation settings.
struct TQelDocument
{
    TQelTable Table;
    /// The five texts (UTF-8), indexed by TNoteText.
    std::array<std::string, kNoteTextCount> Texts;
    /// The list layouts, indexed by TListKind.
    std::array<TListLayout, kListKindCount> Layouts = {FactoryLayout(TListKind::Schedule),
                                                       FactoryLayout(TListKind::Accumulations),
                                                       FactoryLayout(TListKind::IntRates)};
    TCumulSettings CumulSettings;
    /// False after reading the old format, which stores no texts, layouts or accumulation
    /// settings: the window then keeps its own defaults for them.
    bool HasWindowData = true;

    [[nodiscard]] const std::string& Text(TNoteText which) const
    {
        return Texts[static_cast<int>(which)];
    }
    [[nodiscard]] const TListLayout& Layout(TListKind kind) const
    {
        return Layouts[static_cast<int>(kind)];
    }
};

/// A file that is not a table file or is damaged. The text reads "<file name> is not a
/// Tallyrate table file or is damaged." followed by the reason.
class ETableFileError : public EQelError
{
public:
    using EQelError::EQelError;
};

// ---------------------------------------------------------------------------------------------
// Password protection

/// The 32 key bytes of the scrambling and the password encoding, all non-zero. Every protected
/// file ever written depends on them: never change them.
inline constexpr std::array<std::uint8_t, 32> kScrambleKey = {
    0x8D, 0x08, 0x12, 0xF3, 0x88, 0x05, 0xEA, 0x1F, 0x36, 0xE3, 0xFE, 0x9A, 0x0D, 0xCF, 0xC9, 0xEB,
    0x2D, 0xF6, 0x27, 0x43, 0x2B, 0xDD, 0x56, 0x2C, 0xC3, 0xF7, 0xF2, 0x3C, 0xBD, 0xC1, 0x8E, 0x4E};

/// Adds the key table to `n` bytes, byte i getting K[i mod 32] (mod 256). Each scrambled item
/// (the header, one note, one text) starts again at K[0].
void ScrambleBytes(unsigned char* buf, std::size_t n);
/// Undoes ScrambleBytes: subtracts K[i mod 32] from byte i (mod 256).
void UnscrambleBytes(unsigned char* buf, std::size_t n);

/// The stored form of a password: four bytes a character.
using TEncodedPassword = std::array<std::uint8_t, 32>;

/// Encodes a password (UTF-8; its first 8 characters, as Windows-1252 codes, padded with code
/// 0): each code c is split into c div 3, then a fifth and a seventh of what is left, and the
/// rest; the four parts plus their key bytes (mod 256) are the character's four bytes.
[[nodiscard]] TEncodedPassword EncodePassword(const std::string& password);
/// Decodes a stored password: each character is the sum of its four bytes less their key bytes
/// (mod 256); the password ends before the first code 0.
[[nodiscard]] std::string DecodePassword(const TEncodedPassword& data);

/// Shown when a password holds a character the file cannot store: it could never be typed
/// again and would lock the table for good.
inline constexpr const char* kPasswordCharsetMessage =
    "The password may only hold characters of the Western (Windows-1252) character set";
/// True when every character of the password exists in Windows-1252 and none is code 0. The
/// password dialog and the command line refuse other passwords with kPasswordCharsetMessage.
[[nodiscard]] bool IsStorablePassword(const std::string& password);

// ---------------------------------------------------------------------------------------------
// 80-bit values

/// Writes the 10 bytes of an x87 extended value (mantissa with its explicit integer bit, then
/// sign and exponent), nothing of the padding a long double carries in memory.
void EncodeExtended(long double value, unsigned char* out);
/// Reads 10 bytes as an x87 extended value. False for NaN, the infinities and the patterns no
/// x87 computation produces: an explicit integer bit that does not match a non-zero exponent.
[[nodiscard]] bool DecodeExtended(const unsigned char* in, long double& value);

// ---------------------------------------------------------------------------------------------
// Reading

/// Asks the user for the password of a protected table: given the stored password and the
/// file's path, returns true only when the user entered that password and confirmed.
using TPasswordPrompt =
    std::function<bool(const std::string& password, const std::string& fileName)>;

/// Reads a table file of version 491 or 490 as stored (no recalculation: stale rows stay
/// stale), or of the old versions 479 and 480, converted and recalculated. The table's FileName
/// is `path`, its Version the version read, IsNew false.
///
/// A protected table calls `prompt` after its password block, before anything else is read;
/// when the prompt declines, the result is empty and nothing is opened. A file that ends
/// early, has an unknown version or holds values the program cannot use raises
/// ETableFileError; a file that cannot be opened or read raises EFileError. Nothing half-read
/// is ever returned. Every count and length is checked against the bytes left in the file
/// before anything is allocated. The file is read in one buffered pass.
[[nodiscard]] std::optional<TQelDocument> ReadTableFile(const std::string& path,
                                                        const TPasswordPrompt& prompt);

/// Reads a table file from memory, as ReadTableFile does; `path` names it in the table and in
/// messages.
[[nodiscard]] std::optional<TQelDocument> ReadTableBytes(const void* data, std::size_t size,
                                                         const std::string& path,
                                                         const TPasswordPrompt& prompt);

// ---------------------------------------------------------------------------------------------
// Writing

/// The warnings a save must show before it writes: one for each text (title, password, a
/// row's note, a window text, a column caption) holding a character outside Windows-1252,
/// which the file stores as "?". Empty when nothing would change.
[[nodiscard]] std::vector<std::string> SaveWarnings(const TQelDocument& doc);

/// Raises EQelError when the document cannot be stored without corrupting the file: a note
/// longer than 65535 Windows-1252 characters (its 16-bit length would wrap), a caption longer
/// than 255, a layout without its list's column count, a table without rows or rates, an
/// accumulation start month above 11. The message names the row or the list.
void CheckSavable(const TQelDocument& doc);

/// Writes the document as version 491, atomically: the old file stays unchanged unless the new
/// one was written completely. Raises what CheckSavable raises (before touching anything) and
/// EFileError (with the file name and the system's reason). `sync` false skips the syncs to
/// disk (benchmarks only). The table's Version is not changed.
void WriteTableFile(const TQelDocument& doc, const std::string& path, bool sync = true);

/// The bytes WriteTableFile writes.
[[nodiscard]] std::string TableFileBytes(const TQelDocument& doc);
