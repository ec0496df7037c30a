#pragma once

#include "persistence/TableFile.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Where the rows of a checked table file lie: the offset of every kIndexStride-th row, so that
/// any row is found by a short walk from the one before it.
struct TRowIndex
{
    /// One offset (from the file's first byte) every kIndexStride rows.
    static constexpr std::size_t kIndexStride = 1024;
    std::vector<std::uint64_t> Offsets;
    std::size_t Count = 0;
    /// Where the rows and their notes end: the offset of the rate history's count.
    std::uint64_t End = 0;
    /// Version 491 rows carry a note length (and the note) after their 88 bytes.
    bool HasNotes = false;
    /// Notes of a protected table are scrambled.
    bool Scrambled = false;
    /// Rows that carry a note length of which none is above 0: all rows are of one length, and
    /// any row is found without a walk.
    bool NoteFree = false;
};

/// Handed each row of a file as it is checked: its index and its 88-byte record.
using TRowVisitor = std::function<void(std::size_t i, const unsigned char* record)>;

/// Reads a table file held in memory as ReadTableBytes does, checking everything it checks in
/// the same order with the same messages, but keeping no rows or notes: `index` receives where
/// they lie. `passed` (when set) is told how many bytes from the start have been checked, every
/// few mebibytes, so that a mapping can let them go. `visit` (when set) is handed each row's
/// index and record as soon as the row is checked, for answers made in the same pass; they
/// must not be given before the whole file has passed. Old formats are read whole (the result
/// then holds the rows, `index` stays empty and nothing is visited).
///
/// `checked` (when set) is the index a full check of this very file found before: when it fits
/// what the header announces (the row count, the kind of rows, the protection, where the rows
/// start, a file long enough for them), the rows are passed over unread, `index` becomes a copy
/// of it, `reused` (when set) is set and nothing is visited; everything else is read and
/// checked as always. An index that does not fit is ignored and the rows are walked.
[[nodiscard]] std::optional<TQelDocument>
ReadTableIndex(const unsigned char* data, std::size_t size, const std::string& path,
               const TPasswordPrompt& prompt, TRowIndex& index,
               const std::function<void(std::size_t)>& passed, const TRowVisitor& visit = {},
               const TRowIndex* checked = nullptr, bool* reused = nullptr);
/// A stored row record (88 bytes) as ReadTableIndex checked it.
[[nodiscard]] TInstalmentRec DecodeRowRecord(const unsigned char* p);
/// The date, interest and amount of a stored row record: what an accumulation reads of a row,
/// without decoding the rest.
[[nodiscard]] TCumulRow DecodeCumulRow(const unsigned char* p);
/// A stored note (`length` bytes), unscrambled when the file is protected, as UTF-8.
[[nodiscard]] std::string DecodeStoredText(const unsigned char* p, std::size_t length,
                                           bool scrambled);

/// Where views remember the files they have checked, so that a later view of the same version
/// of a file passes over its rows instead of walking them again (persistence/CheckRecord.h).
/// A record trusts the file's identity: device, inode, size, modification and change times to
/// the nanosecond. Ordinary writes change the times; what keeps size, inode and both times
/// (a clock set back, a raw disk edit) goes unnoticed.
struct TCheckRecordOptions
{
    /// The folder of the records; empty: none are read or written.
    std::string Folder;
    /// A file is remembered only when both its times lie at least this long before its check
    /// began: file times are coarse (a clock tick, or seconds on some file systems), so a file
    /// changed in the tick of its check could keep the times of the version that was checked.
    std::chrono::nanoseconds Margin = std::chrono::seconds(2);
    /// The time a check begins; empty: the system's real-time clock, which file times follow.
    std::function<std::chrono::system_clock::time_point()> Now;
    /// The most records the folder keeps: writing one past it removes the least recently used.
    std::size_t MaxRecords = 256;

    /// Records in $XDG_CACHE_HOME/tallyrate, or ~/.cache/tallyrate when XDG_CACHE_HOME is unset
    /// or not an absolute path; none when TALLYRATE_NO_CACHE is set (to anything but "" or
    /// "0") or no home folder is known.
    [[nodiscard]] static TCheckRecordOptions FromEnvironment();
};

/// A table file opened for answers that need a few of its rows: the file is mapped, its
/// structure checked as strictly as ReadTableFile checks it (every row's date and values, every
/// note's length, the rate history, the texts, the layouts; a damaged file raises the same
/// ETableFileError before any row is handed out), and rows are decoded only when asked for.
///
/// The check walks every row once, since a note's length decides where the next row starts; it
/// reads the file at memory speed but keeps none of it resident. Old-format files (479, 480),
/// which need a recalculation of every row, are read whole.
///
/// With a folder of check records, a file that passed a whole check before and has kept its
/// identity since is not walked again: the record gives where its rows lie. Everything but the
/// rows (version, password, settings, rate history, texts, layouts) is still read and checked,
/// with the same prompt and messages. A whole check of a file whose times are old enough
/// writes its record; a record that is missing, damaged or of another version of the file is
/// never an error, only a whole check.
class TTableFileView
{
public:
    /// Opens and checks a table file. Raises what ReadTableFile raises; empty when the prompt
    /// declines the password of a protected table. `visit` sees every row as it is checked:
    /// not for the old formats, whose rows are then in Header(), nor when a check record stands
    /// for the walk (FromCheckRecord), when the caller reads the rows itself. `records` says
    /// where check records are read and written (nowhere by default).
    [[nodiscard]] static std::optional<TTableFileView>
    Open(const std::string& path, const TPasswordPrompt& prompt, const TRowVisitor& visit = {},
         const TCheckRecordOptions& records = {});
    TTableFileView(TTableFileView&&) noexcept;
    TTableFileView& operator=(TTableFileView&&) noexcept;
    ~TTableFileView();

    /// Everything the file holds but its rows: settings, password, rate history, texts,
    /// layouts, accumulation settings. Its table has no rows (all of them for an old format).
    [[nodiscard]] const TQelDocument& Header() const { return FDoc; }
    /// The number of rows of the table.
    [[nodiscard]] std::size_t Count() const;
    /// Row `i` as stored, decoded now; `i` must be below Count().
    [[nodiscard]] TInstalmentRec Row(std::size_t i) const;
    /// The date, interest and amount of row `i`, what an accumulation reads of a row.
    [[nodiscard]] TCumulRow CumulRow(std::size_t i) const;
    /// The note of row `i` (UTF-8), empty when it has none.
    [[nodiscard]] std::string Note(std::size_t i) const;
    /// The header's document with the rows `indexes` (ascending, each below Count()) and their
    /// notes: a table whose row k is row indexes[k] of the file.
    [[nodiscard]] TQelDocument WithRows(const std::vector<std::size_t>& indexes) const;
    /// The index std::lower_bound finds among rows 1..Count()-1 for the first row dated on or
    /// after `date`, probing the very rows a search of the whole table probes.
    [[nodiscard]] std::size_t LowerBoundDate(TDate date) const;
    /// Lets the mapped pages before row `i` leave the resident set, for a reader that has
    /// decoded them and will not come back (they are read again from the page cache if it does).
    void ReleaseRowsBefore(std::size_t i) const;
    /// True when the rows were not walked: a check record of this version of the file said
    /// where they lie.
    [[nodiscard]] bool FromCheckRecord() const { return FFromRecord; }

private:
    class TMapping;
    TTableFileView();
    // The first byte of row i's record.
    [[nodiscard]] const unsigned char* RowAt(std::size_t i) const;
    // The length of the note after the row record at p, which must end inside the rows.
    [[nodiscard]] std::uint16_t NoteLength(const unsigned char* p) const;
    [[noreturn]] void ChangedAfterCheck() const;

    // The last row found, where a walk to a later row of its block may start (a view is used
    // by one thread at a time).
    mutable std::size_t FLastIndex = 0;
    mutable const unsigned char* FLastRow = nullptr;
    std::unique_ptr<TMapping> FMap;
    TQelDocument FDoc;
    TRowIndex FIndex;
    bool FWhole = false;
    bool FFromRecord = false;
};
