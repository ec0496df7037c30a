/*
 * Keeps a small binary record of each table file's row index in the user's cache folder, so that a
 * later open can reuse it. A record is named by a hash of the file's canonical path. It is
 * accepted only while the file's stored identity (device, inode, size, modification and change
 * times) and table version still match. EncodeCheckRecord and DecodeCheckRecord define the layout:
 * magic, identity, version and flags, counts, offsets as delta varints, then a checksum of all
 * before it. StoreCheckRecord writes records privately through TAtomicFile and then trims the
 * folder to the most recently used; any failure just means no record.
 */
#include "persistence/CheckRecord.h"

#include "persistence/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Starts every record; bytes without it are rejected before anything else is read.
constexpr std::string_view kMagic = "TRCHECK1";
constexpr std::string_view kRecordEnding = ".rows";
// The fixed part before the offsets, and the checksum after them.
constexpr std::size_t kFixedSize = 8 + 7 * 8 + 8 + 3 * 8;
constexpr std::size_t kChecksumSize = 8;
// The largest table file holds 2^31 rows: 2^21 offsets of at most 10 bytes each.
constexpr std::size_t kMaxRecordBytes = std::size_t{32} << 20;

// Copies the value's bytes in the machine's own order, so a record reads back correctly only on a
// machine with the same byte order and type sizes.
template <typename T> void Put(std::string& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

template <typename T> T Get(const char* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// Seven bits per byte, low bits first, with the high bit set on all but the last: 300 is written
// as 0xAC 0x02.
void PutVarint(std::string& out, std::uint64_t value)
{
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

// Reads a varint at `at`, moving it on; false when the bytes end first or it is too long.
bool GetVarint(std::string_view bytes, std::size_t& at, std::uint64_t& value)
{
    value = 0;
    // At most ten bytes are read (shifts 0 to 63); a longer run of set high bits, or bytes that
    // end first, fails.
    for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

// How far apart the offsets of two blocks of rows without notes are.
std::uint64_t BlockBytes(bool hasNotes)
{
    // With notes each row takes 2 more bytes, so the distance between block offsets grows by 2 per
    // row in the stride.
    return TRowIndex::kIndexStride * (kRowRecordSize + (hasNotes ? 2 : 0));
}

std::int64_t Nanoseconds(std::int64_t seconds, std::int64_t nanoseconds)
{
    return seconds * 1'000'000'000 + nanoseconds;
}

bool EnsureFolder(const std::string& path)
{
    // Created 0700 (less the umask); an existing path is accepted only when stat, which follows
    // links, shows a folder.
    if (mkdir(path.c_str(), 0700) == 0)
        return true;
    struct stat st;
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder of the records and every missing folder above it, made 0700 as the XDG base
// directory rules ask of a missing cache root.
bool EnsureRecordFolder(const std::string& folder)
{
    // Starting at index 1 skips the root's slash: for "/home/u/.cache/tallyrate" it makes "/home",
    // "/home/u" and "/home/u/.cache" as needed, then the folder itself.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        if (!EnsureFolder(folder.substr(0, slash)))
            return false;
    return EnsureFolder(folder);
}

// Keeps the `keep` most recently used records of the folder (a record used is touched).
void RemoveLeastRecentlyUsed(const std::string& folder, std::size_t keep)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::pair<std::int64_t, std::string>> records;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        // Hidden names are skipped even when they end in .rows.
        if (!name.ends_with(kRecordEnding) || name.starts_with('.'))
            continue;
        std::string path = folder + "/" + std::string(name);
        struct stat st;
        // lstat does not follow links, so a link in the folder is neither counted nor removed.
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            records.emplace_back(Nanoseconds(st.st_mtim.tv_sec, st.st_mtim.tv_nsec),
                                 std::move(path));
    }
    closedir(dir);
    if (records.size() <= keep)
        return;
    const auto drop = static_cast<std::ptrdiff_t>(records.size() - keep);
    // Pairs order by time first, so after nth_element the first `drop` entries are the oldest: 10
    // records with keep 8 remove the two touched longest ago.
    std::nth_element(records.begin(), records.begin() + drop - 1, records.end());
    for (auto it = records.begin(); it != records.begin() + drop; ++it)
        unlink(it->second.c_str());
}

} // namespace

TCheckRecordOptions TCheckRecordOptions::FromEnvironment()
{
    TCheckRecordOptions options;
    // Any non-empty value but "0" turns the records off, leaving the options as constructed.
    const char* off = std::getenv("TALLYRATE_NO_CACHE");
    if (off != nullptr && *off != '\0' && std::string_view(off) != "0")
        return options;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Only an absolute XDG_CACHE_HOME is used, as the XDG base directory rules say; otherwise HOME
    // decides, and when neither is absolute the Folder stays as constructed.
    if (cache != nullptr && cache[0] == '/') {
        options.Folder = std::string(cache) + "/tallyrate";
        return options;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        options.Folder = std::string(home) + "/.cache/tallyrate";
    return options;
}

// Device and inode name the file; size and both timestamps to the nanosecond tell whether it may
// have changed, the change time moving on any write or timestamp reset.
TFileIdentity TFileIdentity::Of(const struct stat& st)
{
    TFileIdentity id;
    id.Device = static_cast<std::uint64_t>(st.st_dev);
    id.Inode = static_cast<std::uint64_t>(st.st_ino);
    id.Size = static_cast<std::int64_t>(st.st_size);
    id.ModifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    id.ModifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    id.ChangedSeconds = static_cast<std::int64_t>(st.st_ctim.tv_sec);
    id.ChangedNanoseconds = static_cast<std::int64_t>(st.st_ctim.tv_nsec);
    return id;
}

std::uint64_t Fnv1a64(const void* data, std::size_t size)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string CheckRecordPath(const std::string& folder, const std::string& path)
{
    // The canonical path lets every spelling of one file, through links or "..", share one record;
    // a path that cannot be resolved gets an empty name.
    char* canonical = realpath(path.c_str(), nullptr);
    if (canonical == nullptr)
        return {};
    const std::uint64_t hash = Fnv1a64(canonical, std::strlen(canonical));
    std::free(canonical);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name(16, '0');
    // Nibble i goes to position 15 - i, so the name is the hash in 16 hex digits, most significant
    // first.
    for (int i = 0; i < 16; ++i)
        name[static_cast<std::size_t>(15 - i)] = kHex[(hash >> (4 * i)) & 0xF];
    return folder + "/" + name + std::string(kRecordEnding);
}

bool OldEnoughToRecord(const TFileIdentity& identity, std::chrono::system_clock::time_point start,
                       std::chrono::nanoseconds margin)
{
    const auto startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    // E.g. a start at 100 s with a margin of 2 s gives 98 s: a file modified or changed at 99 s is
    // not recorded yet.
    const std::int64_t latest = startNs - margin.count();
    return Nanoseconds(identity.ModifiedSeconds, identity.ModifiedNanoseconds) <= latest &&
           Nanoseconds(identity.ChangedSeconds, identity.ChangedNanoseconds) <= latest;
}

std::string EncodeCheckRecord(const TFileIdentity& identity, std::uint16_t version,
                              const TRowIndex& index)
{
    std::string out;
    // One byte per offset plus slack is only an estimate; larger varints just grow the string.
    out.reserve(kFixedSize + index.Offsets.size() + 16 + kChecksumSize);
    out += kMagic;
    Put(out, identity.Device);
    Put(out, identity.Inode);
    Put(out, identity.Size);
    Put(out, identity.ModifiedSeconds);
    Put(out, identity.ModifiedNanoseconds);
    Put(out, identity.ChangedSeconds);
    Put(out, identity.ChangedNanoseconds);
    Put(out, version);
    Put(out, static_cast<std::uint8_t>(index.HasNotes ? 1 : 0));
    Put(out, static_cast<std::uint8_t>(index.Scrambled ? 1 : 0));
    Put(out, static_cast<std::uint8_t>(index.NoteFree ? 1 : 0));
    // Three reserved bytes, always zero, fill the version-and-flags group to 8 bytes; the decoder
    // rejects any other value.
    Put(out, std::uint8_t{0});
    Put(out, std::uint16_t{0});
    Put(out, static_cast<std::uint64_t>(index.Count));
    Put(out, index.End);
    Put(out, static_cast<std::uint64_t>(index.Offsets.size()));
    const std::uint64_t block = BlockBytes(index.HasNotes);
    for (std::size_t k = 0; k < index.Offsets.size(); ++k)
        PutVarint(out, k == 0 ? index.Offsets[0] : index.Offsets[k] - index.Offsets[k - 1] - block);
    // The checksum covers every byte before it, magic included.
    Put(out, Fnv1a64(out.data(), out.size()));
    return out;
}

bool DecodeCheckRecord(std::string_view bytes, TFileIdentity& identity, std::uint16_t& version,
                       TRowIndex& index)
{
    if (bytes.size() < kFixedSize + kChecksumSize || !bytes.starts_with(kMagic))
        return false;
    const std::size_t body = bytes.size() - kChecksumSize;
    // The checksum is verified before any field is used, so a torn or altered record fails here.
    if (Fnv1a64(bytes.data(), body) != Get<std::uint64_t>(bytes.data() + body))
        return false;
    const char* p = bytes.data() + kMagic.size();
    identity.Device = Get<std::uint64_t>(p);
    identity.Inode = Get<std::uint64_t>(p + 8);
    identity.Size = Get<std::int64_t>(p + 16);
    identity.ModifiedSeconds = Get<std::int64_t>(p + 24);
    identity.ModifiedNanoseconds = Get<std::int64_t>(p + 32);
    identity.ChangedSeconds = Get<std::int64_t>(p + 40);
    identity.ChangedNanoseconds = Get<std::int64_t>(p + 48);
    p += 56;
    version = Get<std::uint16_t>(p);
    const auto hasNotes = static_cast<unsigned char>(p[2]);
    const auto scrambled = static_cast<unsigned char>(p[3]);
    const auto noteFree = static_cast<unsigned char>(p[4]);
    // Flags must be 0 or 1 and the reserved bytes zero, the only values the encoder writes.
    if (hasNotes > 1 || scrambled > 1 || noteFree > 1 || p[5] != 0 ||
        Get<std::uint16_t>(p + 6) != 0)
        return false;
    const auto count = Get<std::uint64_t>(p + 8);
    const auto end = Get<std::uint64_t>(p + 16);
    const auto offsets = Get<std::uint64_t>(p + 24);
    // Every offset takes at least one byte.
    if (offsets > body - kFixedSize || count > SIZE_MAX)
        return false;
    // Filled in a local index so the caller's index is left as it was on failure; identity and
    // version, though, have already been overwritten.
    TRowIndex read;
    read.Count = static_cast<std::size_t>(count);
    read.End = end;
    read.HasNotes = hasNotes != 0;
    read.Scrambled = scrambled != 0;
    read.NoteFree = noteFree != 0;
    read.Offsets.resize(static_cast<std::size_t>(offsets));
    const std::uint64_t block = BlockBytes(read.HasNotes);
    std::size_t at = kFixedSize;
    const std::string_view varints = bytes.substr(0, body);
    for (std::size_t k = 0; k < read.Offsets.size(); ++k) {
        std::uint64_t value = 0;
        if (!GetVarint(varints, at, value))
            return false;
        if (k == 0) {
            read.Offsets[0] = value;
        } else {
            const std::uint64_t previous = read.Offsets[k - 1];
            // Rejects a gap whose sum with BlockBytes and the previous offset would pass
            // UINT64_MAX.
            if (value > UINT64_MAX - block || value + block > UINT64_MAX - previous)
                return false;
            read.Offsets[k] = previous + block + value;
        }
    }
    // Every byte between the fixed part and the checksum must be consumed; leftover bytes mean the
    // count and the varints disagree.
    if (at != body)
        return false;
    index = std::move(read);
    return true;
}

bool LoadCheckRecord(const std::string& recordPath, const TFileIdentity& identity, TRowIndex& index)
{
    // O_NOFOLLOW refuses a link in place of the record, and O_NONBLOCK keeps a FIFO there from
    // blocking the open.
    const int fd = open(recordPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    std::string bytes;
    struct stat st;
    // Only a non-empty regular file of this user's, no larger than kMaxRecordBytes, is read, which
    // also bounds the buffer sized below.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
              st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) <= kMaxRecordBytes;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            // End of file or an error stops the loop early, and the size comparison below then
            // rejects the record.
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        ok = got == bytes.size();
    }
    TFileIdentity stored;
    std::uint16_t version = 0;
    TRowIndex read;
    // The stored identity must equal the file's current one, and the stored version must be the
    // table format matching the index's note layout.
    ok = ok && DecodeCheckRecord(bytes, stored, version, read) && stored == identity &&
         version == (read.HasNotes ? kTableFileVersion : kTableFileVersion490);
    if (ok) {
        // Used now: the last to go when the folder holds too many.
        (void)futimens(fd, nullptr);
        index = std::move(read);
    }
    close(fd);
    return ok;
}

void StoreCheckRecord(const TCheckRecordOptions& options, const std::string& recordPath,
                      const TFileIdentity& identity, std::uint16_t version,
                      const TRowIndex& index) noexcept
{
    try {
        // Parents of the folder are made as well; when any cannot be made, nothing is written.
        if (!EnsureRecordFolder(options.Folder))
            return;
        const std::string bytes = EncodeCheckRecord(identity, version, index);
        TAtomicFile file(recordPath);
        // Mode 0600 whatever an older record at this path had.
        file.MakePrivate();
        file.Write(bytes.data(), bytes.size());
        // No sync: a record torn by a crash fails its checksum and is made again.
        file.Commit(false);
        // Pruning after the commit counts the new record, whose fresh modification time puts it
        // among the last to go.
        RemoveLeastRecentlyUsed(options.Folder, options.MaxRecords);
    } catch (...) {
        // A read-only, full or missing folder only costs the next open a whole check.
    }
}
