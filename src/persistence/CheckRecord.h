#pragma once

#include "persistence/TableFileView.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>

// A check record remembers, for one version of one table file, what a whole check of its rows
// found: where every kIndexStride-th row starts and where the rows end. It lives in the folder
// of TCheckRecordOptions, one file a table file, named by a hash of the table file's canonical
// path. All of it is little-endian:
//
//   8 bytes   "TRCHECK1"
//   7 x 8     the identity: device, inode, size, modification and change times (seconds and
//             nanoseconds each)
//   2         the table file's version; 1 HasNotes; 1 Scrambled; 1 NoteFree; 3 zero
//   3 x 8     the row count, where the rows end, the number of offsets
//   varints   the first offset, then each offset's distance from the one before less a block
//             of rows without notes (0 for a block without notes: one byte)
//   8         FNV-1a 64 of everything before
//
// A record that is short, long, of another layout or whose checksum fails is ignored.

/// What identifies one version of a file: a change through the file system moves its change
/// time, and any write its modification time too.
struct TFileIdentity
{
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedSeconds = 0;
    std::int64_t ModifiedNanoseconds = 0;
    std::int64_t ChangedSeconds = 0;
    std::int64_t ChangedNanoseconds = 0;

    [[nodiscard]] static TFileIdentity Of(const struct stat& st);
    bool operator==(const TFileIdentity&) const = default;
};

/// FNV-1a, 64 bits.
[[nodiscard]] std::uint64_t Fnv1a64(const void* data, std::size_t size);

/// The record file of the table file `path` in `folder`; empty when the path cannot be made
/// canonical (it does not exist, a folder on the way cannot be searched).
[[nodiscard]] std::string CheckRecordPath(const std::string& folder, const std::string& path);

/// True when both times of the file lie at least `margin` before `start`, the time its check
/// began: only then can no later change within the same clock tick have kept them.
[[nodiscard]] bool OldEnoughToRecord(const TFileIdentity& identity,
                                     std::chrono::system_clock::time_point start,
                                     std::chrono::nanoseconds margin);

/// The bytes of a record.
[[nodiscard]] std::string EncodeCheckRecord(const TFileIdentity& identity, std::uint16_t version,
                                            const TRowIndex& index);
/// Reads the bytes of a record; false when they are not a whole, intact record.
[[nodiscard]] bool DecodeCheckRecord(std::string_view bytes, TFileIdentity& identity,
                                     std::uint16_t& version, TRowIndex& index);

/// Reads the record at `recordPath` into `index` when it is intact and of the file version
/// `identity` names (it is then marked as just used); false otherwise, whatever the reason.
[[nodiscard]] bool LoadCheckRecord(const std::string& recordPath, const TFileIdentity& identity,
                                   TRowIndex& index);

/// Writes a record atomically (its folder made 0700 when missing, the record 0600), then
/// removes the least recently used records beyond options.MaxRecords. A failure leaves nothing
/// half-written and is not reported: answers never depend on the records.
void StoreCheckRecord(const TCheckRecordOptions& options, const std::string& recordPath,
                      const TFileIdentity& identity, std::uint16_t version,
                      const TRowIndex& index) noexcept;
