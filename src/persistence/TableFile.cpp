/*
 * Reads and writes the binary table file. The file holds, in this order: a version word, an
 * optional scrambled-password block, a fixed header, the rows with their notes, the interest
 * rates, five texts, the three list layouts and the accumulation settings. TInput serves bytes
 * from memory or from a file a mebibyte at a time. TReader walks that sequence once, checks every
 * count against the bytes left before it allocates, and raises ETableFileError on anything it
 * refuses; ReadTableIndex runs the same reader but keeps only row offsets in a TRowIndex, or
 * reuses an earlier index. TOutput and WriteDocument write the same sequence, after CheckSavable
 * has run, so that nothing the reader would refuse is written.
 */
#include "persistence/TableFile.h"
#include "persistence/TableFileView.h"

#include "engine/Utilities.h"
#include "persistence/AtomicFile.h"
#include "persistence/Cp1252.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Fields are stored by copying their in-memory bytes: the file is little-endian and the 80-bit
// values are the x87 format.
static_assert(std::endian::native == std::endian::little, "table files are little-endian");
// EncodeExtended and DecodeExtended copy 10 bytes to and from a long double, so the type must be
// at least that large.
static_assert(sizeof(long double) >= 10);

namespace {

// Reads and writes move through a buffer of this size: one system call per mebibyte, never
// one per row.
constexpr std::size_t kChunk = std::size_t{1} << 20;

// Size of the encoded password block: 8 character slots of 4 bytes each, as EncodePassword builds
// it.
constexpr std::size_t kPasswordSize = 32;
// A title of the longest description is as many bytes in Windows-1252.
constexpr std::size_t kTitleBytes = kMaxDescriptionLength;
// Sizes of the old format's header and records. ReadOldFormat reads fields at fixed offsets inside
// them.
constexpr std::size_t kOldHeaderSize = 186;
constexpr std::size_t kOldRecordSize = 43;
// Size of the accumulation settings at the end of the file: the start month, then one byte per
// break flag.
constexpr std::size_t kCumulSize = 6;
// Valid fiscal start months are 0 to 11; both the reader and CheckSavable compare against this
// value.
constexpr int kMonths = 12;

// The longest text k (in file order) that a table file holds.
constexpr std::size_t MaxTextBytes(int k)
{
    // Texts 0 and 1 (the lender and borrower notes) use the kMaxPartyTextBytes limit; the other
    // three use kMaxLongTextBytes.
    return k < 2 ? kMaxPartyTextBytes : kMaxLongTextBytes;
}

// Text names for messages, in the order the five texts are stored: index k matches doc.Texts[k]
// and MaxTextBytes(k).
const std::array<const char*, kNoteTextCount> kTextNames = {
    "Lender notes", "Borrower notes", "Personal notes", "Printable notes", "Disclaimer"};

// Messages name the file without its folder: "/x/y/t" gives "t", and a path without '/' is kept
// whole.
std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads and writes file bytes through memcpy, which allows any address, so a field at an odd
// offset is read correctly.
template <typename T> T Load(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

template <typename T> void Store(unsigned char* p, T value)
{
    std::memcpy(p, &value, sizeof(T));
}

// Both the reader and the writer call this, so a date outside kMinDate..kMaxDate is never written,
// and a file holding one is reported as damaged.
bool ValidDate(TDate date)
{
    return date >= kMinDate && date <= kMaxDate; // false for NaN
}

// Refuses infinity and NaN, the same values that DecodeExtended refuses when reading.
bool StorableExtended(long double value)
{
    return std::isfinite(value);
}

// ---------------------------------------------------------------------------------------------
// Input: a window over the file's bytes. From memory the window is the whole buffer; from a file
// it is refilled a mebibyte at a time. Left() counts every byte not yet taken, so a count can be
// checked against what the file can still hold before anything is allocated for it.

class TInput
{
public:
    // From memory, FFd stays -1 and FUnread stays 0, so Left() is just the span from FCur to FEnd
    // and Fill never reads.
    TInput(const unsigned char* data, std::size_t size) : FCur(data), FEnd(data + size) {}
    // From a file, the window starts empty with all `size` bytes unread, so the first Take calls
    // Fill.
    TInput(int fd, std::uint64_t size, std::string path)
        : FFd(fd), FUnread(size), FPath(std::move(path))
    {}

    // Counts bytes in the window plus bytes not yet read. If the file turns out shorter, Fill sets
    // FUnread to 0 so this count stays honest.
    [[nodiscard]] std::uint64_t Left() const
    {
        return static_cast<std::uint64_t>(FEnd - FCur) + FUnread;
    }

    // The next byte to be taken; only meaningful for an input from memory.
    [[nodiscard]] const unsigned char* Here() const { return FCur; }

    // Passes over n bytes of an input from memory without looking at them; false when fewer
    // are left.
    bool Skip(std::uint64_t n)
    {
        // Always false for a file input. ReuseIndex then fails, and the rows are checked one by
        // one instead.
        if (FFd >= 0 || n > static_cast<std::uint64_t>(FEnd - FCur))
            return false;
        FCur += n;
        return true;
    }

    // The next n bytes, or nullptr when the file ends before them.
    [[nodiscard]] const unsigned char* Take(std::size_t n)
    {
        // A request for 0 bytes succeeds without a refill. The returned pointer is non-null, which
        // tells callers such as an empty caption that nothing ran out.
        static const unsigned char kNothing = 0;
        if (n == 0)
            return &kNothing;
        // Refills only when the window holds fewer than n bytes. The returned pointer lies in
        // FBuf, so the next refill moves or frees what it points to.
        if (static_cast<std::size_t>(FEnd - FCur) < n && !Fill(n))
            return nullptr;
        const unsigned char* p = FCur;
        FCur += n;
        return p;
    }

private:
    bool Fill(std::size_t n)
    {
        // Fails at once for a memory input, or when more is asked than is left, so an oversized
        // length never grows the buffer.
        if (FFd < 0 || n > Left())
            return false;
        const auto have = static_cast<std::size_t>(FEnd - FCur);
        // Keeps the buffer at least one chunk and at least n bytes long. The untaken tail of the
        // window moves to the front, so a request that straddles two chunks stays contiguous.
        if (FBuf.size() < std::max(n, kChunk)) {
            std::vector<unsigned char> bigger(std::max(n, kChunk));
            if (have > 0)
                std::memcpy(bigger.data(), FCur, have);
            FBuf.swap(bigger);
        } else if (have > 0) {
            std::memmove(FBuf.data(), FCur, have);
        }
        std::size_t filled = have;
        // Reads until the request is met, filling up to the rest of the buffer each time. Example:
        // with 10 bytes left, n = 100 and 5 MiB unread, the 10 bytes move to the front and up to 1
        // MiB minus 10 is read after them.
        while (filled < n) {
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(FBuf.size() - filled, FUnread));
            const ssize_t got = read(FFd, FBuf.data() + filled, want);
            if (got < 0) {
                // Retries a read interrupted by a signal. Any other failure raises EFileError with
                // the system's message.
                if (errno == EINTR)
                    continue;
                throw EFileError("Cannot read \"" + FPath + "\": " + std::strerror(errno));
            }
            if (got == 0) { // the file shrank while being read
                FUnread = 0;
                break;
            }
            filled += static_cast<std::size_t>(got);
            FUnread -= static_cast<std::uint64_t>(got);
        }
        FCur = FBuf.data();
        FEnd = FCur + filled;
        // Returns false when the file ended before n bytes, and Take turns that into nullptr. The
        // bytes that were read stay in the window.
        return filled >= n;
    }

    // The untaken bytes lie from FCur to FEnd; the two are equal when the window is empty.
    const unsigned char* FCur = nullptr;
    const unsigned char* FEnd = nullptr;
    // The descriptor is -1 for a memory input. TInput never closes it; ReadTableFile does.
    int FFd = -1;
    // File bytes not yet copied into FBuf.
    std::uint64_t FUnread = 0;
    std::string FPath;
    std::vector<unsigned char> FBuf;
};

// ---------------------------------------------------------------------------------------------
// Reader

class TReader
{
public:
    // Keeps references only, so the input, path and prompt must outlive the reader. Each public
    // function builds a reader and uses it within one call.
    TReader(TInput& in, const std::string& path, const TPasswordPrompt& prompt)
        : FIn(in), FPath(path), FPrompt(prompt)
    {}

    // Rows and notes are checked but not kept: `index` learns where they lie in `base`. When
    // `checked` (the index a former check of the same file found) fits the header, the rows are
    // passed over instead and `reused` is set.
    void IndexRows(TRowIndex& index, const unsigned char* base,
                   const std::function<void(std::size_t)>& passed, const TRowVisitor& visit,
                   const TRowIndex* checked, bool* reused)
    {
        // Setting FIndex makes ReadBody index the rows instead of building them. Without this
        // call, Read builds a full document.
        FIndex = &index;
        FBase = base;
        FPassed = &passed;
        FVisit = &visit;
        FChecked = checked;
        FReused = reused;
    }

    // Consumes the input once, starting from the version word. It returns nullopt only for a
    // protected file whose prompt is missing or declines; any damage raises ETableFileError
    // instead.
    std::optional<TQelDocument> Read()
    {
        const std::uint16_t version = Load<std::uint16_t>(Take(2, "its version word"));
        TQelDocument doc;
        doc.Table.SetFileName(FPath);
        doc.Table.SetVersion(version);
        doc.Table.SetIsNew(false);
        // The two old versions have their own layout with no texts or layouts, so HasWindowData is
        // false. Of the new versions, only kTableFileVersion stores row notes.
        switch (version) {
        case kOldFileVersion479:
        case kOldFileVersion480:
            ReadOldFormat(doc.Table);
            doc.HasWindowData = false;
            break;
        case kTableFileVersion490:
        case kTableFileVersion:
            if (!ReadPasswordBlock(doc.Table))
                return std::nullopt;
            ReadBody(doc.Table, version == kTableFileVersion);
            ReadTexts(doc);
            ReadLayouts(doc);
            break;
        default:
            Damaged("Its version number " + std::to_string(version) +
                    " is not one of a table file");
        }
        // Clears the modified flag: the appends above only load the saved state, so the table must
        // not count as changed.
        doc.Table.SetModified(false);
        return doc;
    }

private:
    // Every format problem ends here, so all messages start with the file's name and the same
    // sentence.
    [[noreturn]] void Damaged(const std::string& reason) const
    {
        throw ETableFileError(NameOf(FPath) + " is not a Tallyrate table file or is damaged. " +
                              reason);
    }

    [[noreturn]] void EndsEarly(const std::string& where) const
    {
        Damaged("The file ends early, in " + where);
    }

    // Take that raises instead of returning nullptr; `where` names the part being read, for the
    // message.
    const unsigned char* Take(std::size_t n, const char* where)
    {
        const unsigned char* p = FIn.Take(n);
        if (p == nullptr)
            EndsEarly(where);
        return p;
    }

    // A count of items of at least `itemSize` bytes each that the rest of the file can hold.
    void CheckCount(std::int64_t count, std::size_t itemSize, const char* what)
    {
        // Refuses zero or negative counts. Example: 1,000,000 items of 40 bytes with 5,000 bytes
        // left fail here, before room is reserved for a million items.
        if (count < 1)
            Damaged("Its " + std::string(what) + " count is " + std::to_string(count) +
                    "; a table has at least one");
        // Divides Left() by the item size rather than multiplying the count, so the comparison
        // cannot overflow.
        if (static_cast<std::uint64_t>(count) > FIn.Left() / itemSize)
            EndsEarly("its " + std::string(what) + "s (" + std::to_string(count) + " announced)");
    }

    bool ReadPasswordBlock(TQelTable& table)
    {
        // Any nonzero flag byte means the file is protected. FScrambled then decides whether the
        // header, notes and texts are unscrambled later.
        FScrambled = *Take(1, "its password flag") != 0;
        if (!FScrambled)
            return true;
        TEncodedPassword encoded;
        std::memcpy(encoded.data(), Take(kPasswordSize, "its password"), kPasswordSize);
        table.SetPassword(DecodePassword(encoded));
        // With no prompt, a protected file is never read. Otherwise the prompt decides, given the
        // decoded stored password and the path.
        return FPrompt && FPrompt(table.GetPassword(), FPath);
    }

    void ReadBody(TQelTable& table, bool hasNotes)
    {
        ReadHeader(table);

        // The row count is an int32. In kTableFileVersion each row has 2 more bytes, which hold
        // the length of its note.
        const auto rows = Load<std::int32_t>(Take(4, "its row count"));
        const std::size_t rowSize = kRowRecordSize + (hasNotes ? 2 : 0);
        CheckCount(rows, rowSize, "row");
        // Indexing tries the earlier index first, and checks every row only when that index does
        // not fit.
        if (FIndex != nullptr) {
            if (!ReuseIndex(rows, rowSize, hasNotes))
                IndexBody(rows, rowSize, hasNotes);
        } else {
            table.Reserve(static_cast<std::size_t>(rows));
            for (std::int32_t i = 0; i < rows; ++i) {
                // Takes one row at a time, so a file input needs only about a mebibyte of window,
                // whatever the row count.
                const unsigned char* p = FIn.Take(rowSize);
                if (p == nullptr)
                    EndsEarly("row " + std::to_string(i));
                table.AppendRecord(DecodeRow(p, i));
                if (!hasNotes)
                    continue;
                // The note length follows its row. A length of 0 means the row has no note and no
                // bytes follow.
                const auto length = Load<std::uint16_t>(p + kRowRecordSize);
                if (length == 0)
                    continue;
                const unsigned char* text = FIn.Take(length);
                if (text == nullptr)
                    EndsEarly("the note of row " + std::to_string(i));
                table.SetNote(static_cast<std::size_t>(i), Text(text, length));
            }
        }

        // The rates are always read in full, even while indexing, so the returned document always
        // has its rate list.
        const auto rates = Load<std::int32_t>(Take(4, "its interest rate count"));
        CheckCount(rates, kRateRecordSize, "interest rate");
        for (std::int32_t i = 0; i < rates; ++i) {
            const unsigned char* p = FIn.Take(kRateRecordSize);
            if (p == nullptr)
                EndsEarly("interest rate " + std::to_string(i));
            TIntRateRec rec;
            // A rate record holds a double day number at 0 and the 10-byte rate at 8, as
            // WriteDocument stores them.
            rec.Date = TDate(Load<double>(p));
            if (!ValidDate(rec.Date))
                Damaged("Interest rate " + std::to_string(i) + " has an impossible date");
            if (!DecodeExtended(p + 8, rec.NominalRate))
                Damaged("Interest rate " + std::to_string(i) + " holds an invalid rate");
            table.AppendIntRate(TInterestRate::FromRecord(rec));
        }
    }

    // The rows as ReadBody checks them, with the same messages, keeping only their offsets.
    void IndexBody(std::int32_t rows, std::size_t rowSize, bool hasNotes)
    {
        // Reports progress only at block starts, at most once per 8 MiB of file passed.
        constexpr std::size_t kReport = std::size_t{8} << 20;
        TRowIndex& index = *FIndex;
        index.Count = static_cast<std::size_t>(rows);
        index.HasNotes = hasNotes;
        index.Scrambled = FScrambled;
        // Stores one offset per kIndexStride rows, starting at row 0. Offsets ends up with
        // ceil(count / stride) entries, the number ReuseIndex later requires.
        index.Offsets.reserve(index.Count / TRowIndex::kIndexStride + 1);
        std::size_t reported = 0;
        bool noteFree = true;
        for (std::int32_t i = 0; i < rows; ++i) {
            const unsigned char* p = FIn.Take(rowSize);
            if (p == nullptr)
                EndsEarly("row " + std::to_string(i));
            // Offsets are measured from the start of the whole buffer, so they are file positions.
            const auto offset = static_cast<std::size_t>(p - FBase);
            if (static_cast<std::size_t>(i) % TRowIndex::kIndexStride == 0) {
                index.Offsets.push_back(offset);
                if (*FPassed && offset - reported >= kReport) {
                    (*FPassed)(offset);
                    reported = offset;
                }
            }
            CheckRow(p, i);
            // The visitor sees each row's raw bytes once CheckRow has accepted them, while the
            // pointer is still valid.
            if (*FVisit)
                (*FVisit)(static_cast<std::size_t>(i), p);
            if (!hasNotes)
                continue;
            const auto length = Load<std::uint16_t>(p + kRowRecordSize);
            if (length == 0)
                continue;
            noteFree = false;
            if (FIn.Take(length) == nullptr)
                EndsEarly("the note of row " + std::to_string(i));
        }
        // NoteFree is true only for the note-carrying format when no row has a note. In that case
        // every row lies exactly rowSize bytes after the one before.
        index.NoteFree = hasNotes && noteFree;
        // End is the file position just after the last row and its note, where the interest rate
        // count begins.
        index.End = static_cast<std::uint64_t>(FIn.Here() - FBase);
    }

    // Takes the index of a former check when it describes rows that can lie where this file's
    // rows lie: the same count, kind of row and protection, starting here, every block at least
    // a block's length after the one before, the last row ending before the file does. The
    // rows themselves are not looked at: the index is trusted for a file whose identity has
    // not changed since that check.
    bool ReuseIndex(std::int32_t rows, std::size_t rowSize, bool hasNotes)
    {
        // Only a caller that passed an earlier index can skip the rows.
        if (FChecked == nullptr)
            return false;
        const TRowIndex& c = *FChecked;
        const auto count = static_cast<std::size_t>(rows);
        const std::size_t stride = TRowIndex::kIndexStride;
        const std::uint64_t start = static_cast<std::uint64_t>(FIn.Here() - FBase);
        // The count, note format and protection must all match. There must be ceil(count / stride)
        // offsets, the first where this file's rows begin: 10 rows with a stride of 4 need 3
        // offsets.
        if (c.Count != count || c.HasNotes != hasNotes || c.Scrambled != FScrambled ||
            (c.NoteFree && !hasNotes) || c.Offsets.size() != (count + stride - 1) / stride ||
            c.Offsets.front() != start)
            return false;
        // Blocks must not overlap: each starts at least a stride of full rows after the one
        // before, and notes may add more.
        for (std::size_t k = 1; k < c.Offsets.size(); ++k)
            if (c.Offsets[k] < c.Offsets[k - 1] ||
                c.Offsets[k] - c.Offsets[k - 1] < stride * rowSize)
                return false;
        // Rows in the last block: 10 rows, stride 4 and 3 offsets give 10 - 2 * 4 = 2, which must
        // fit between the last offset and End.
        const std::uint64_t lastRows = count - (c.Offsets.size() - 1) * stride;
        // Skip moves the input to End, where the rate count follows. It fails for an End beyond
        // the buffer.
        if (c.End < c.Offsets.back() || c.End - c.Offsets.back() < lastRows * rowSize ||
            !FIn.Skip(c.End - start))
            return false;
        *FIndex = c;
        if (FReused != nullptr)
            *FReused = true;
        return true;
    }

    // What DecodeRow refuses, without building the record.
    void CheckRow(const unsigned char* p, std::int32_t i) const
    {
        // The decoded values are discarded; only the checks matter.
        long double value = 0;
        if (!ValidDate(TDate(Load<double>(p))))
            Damaged("Row " + std::to_string(i) + " has an impossible date");
        // The nominal rate occupies bytes 56 to 65 and the interest factor bytes 72 to 81, as
        // EncodeRow writes them.
        if (!DecodeExtended(p + 56, value))
            Damaged("Row " + std::to_string(i) + " holds an invalid nominal rate");
        if (!DecodeExtended(p + 72, value))
            Damaged("Row " + std::to_string(i) + " holds an invalid interest factor");
    }

    void ReadHeader(TQelTable& table)
    {
        // Copies the header so it can be unscrambled without changing the input's buffer.
        std::array<unsigned char, kHeaderSize> h;
        std::memcpy(h.data(), Take(kHeaderSize, "its settings"), kHeaderSize);
        if (FScrambled)
            UnscrambleBytes(h.data(), h.size());
        // A title length above 80 keeps the first 80 characters.
        const std::size_t titleLength = std::min<std::size_t>(h[0], kTitleBytes);
        TTableSettings s;
        // Title bytes start at 1. The pad after them, up to byte 80, is not read.
        s.ShortDesc = Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(&h[1]), titleLength));
        // Bytes 81 to 89 hold the settings. An enumeration out of its range is treated as damage,
        // not given a default.
        s.AmortType = Enum<TAmortType>(h[81], kAmortTypeCount, "kind of amortization");
        s.CompoundFreq = Enum<TCompoundFreq>(h[82], kCompoundFreqCount, "compounding frequency");
        s.DaysInYr = Enum<TDaysInYear>(h[83], kDaysInYearCount, "days-in-year convention");
        s.ConstantInt = h[84] != 0;
        s.IntRounding = h[85] != 0;
        // The semi-monthly days are taken as stored, with no range check.
        s.SemiMonthDay1 = h[86];
        s.SemiMonthDay2 = h[87];
        // MonthEndOffset accepts 0 to 3.
        s.MonthEndOffset = Enum<std::uint8_t>(h[88], 4, "month-end day");
        s.InstalFreq = Enum<TInstalFreq>(h[89], kInstalFreqCount, "installment frequency");
        table.SetSettings(s);
    }

    template <typename E> E Enum(unsigned char value, int count, const char* what) const
    {
        // Compares an unsigned byte with the count, so any byte from count to 255 is refused.
        if (value >= count)
            Damaged("Its " + std::string(what) + " (" + std::to_string(value) +
                    ") is out of range");
        return static_cast<E>(value);
    }

    // Runs CheckRow first, so DecodeRowRecord, which ignores DecodeExtended's result, is only
    // given values that decode.
    TInstalmentRec DecodeRow(const unsigned char* p, std::int32_t i) const
    {
        CheckRow(p, i);
        return DecodeRowRecord(p);
    }

    // A stored text, unscrambled when the file is protected, as UTF-8.
    std::string Text(const unsigned char* p, std::size_t length) const
    {
        // Copies the bytes first, so unscrambling never writes into the input.
        std::string bytes(reinterpret_cast<const char*>(p), length);
        if (FScrambled)
            UnscrambleBytes(reinterpret_cast<unsigned char*>(bytes.data()), length);
        return Cp1252ToUtf8(bytes);
    }

    void ReadTexts(TQelDocument& doc)
    {
        for (int k = 0; k < kNoteTextCount; ++k) {
            // Each text is an int32 length followed by that many Windows-1252 bytes. The length
            // counts those bytes, not UTF-8 bytes.
            const auto length = Load<std::int32_t>(Take(4, kTextNames[k]));
            if (length < 1)
                continue; // a length below 1 is an empty text
            // A length above the text's limit is damage even when the file holds the bytes,
            // because a save never writes one; CheckSavable enforces the same limits.
            if (static_cast<std::size_t>(length) > MaxTextBytes(k))
                Damaged(std::string("Its ") + kTextNames[k] + " claim " + std::to_string(length) +
                        " bytes, more than a table file holds (" + std::to_string(MaxTextBytes(k)) +
                        ")");
            // Checked before Take, so the message names the text and no buffer grows for a length
            // the file cannot back.
            if (static_cast<std::uint64_t>(length) > FIn.Left())
                EndsEarly(kTextNames[k]);
            const auto n = static_cast<std::size_t>(length);
            doc.Texts[k] = Text(Take(n, kTextNames[k]), n);
        }
    }

    void ReadLayouts(TQelDocument& doc)
    {
        for (int k = 0; k < kListKindCount; ++k) {
            const auto kind = static_cast<TListKind>(k);
            const std::string where =
                std::string("the layout of the ") + ListKindName(kind) + " list";
            TListLayout layout;
            // The file stores no column counts. Each list reads exactly ListColumnCount columns,
            // which must agree with the count CheckSavable requires of the writer.
            const int count = ListColumnCount(kind);
            layout.Columns.resize(static_cast<std::size_t>(count));
            for (auto& column : layout.Columns) {
                // The tag, then the caption as a length byte and its characters. A pointer from
                // Take is only good until the next Take.
                const unsigned char* head = Take(5, where.c_str());
                column.Tag = Load<std::int32_t>(head);
                const std::size_t captionLength = head[4];
                column.Caption = Cp1252ToUtf8(
                    std::string(reinterpret_cast<const char*>(Take(captionLength, where.c_str())),
                                captionLength));
                const unsigned char* p = Take(5, where.c_str());
                column.Width = Load<std::int32_t>(p);
                // Widths are taken as stored; only the alignment byte is range-checked.
                if (p[4] >= kColumnAlignmentCount)
                    Damaged("A column of the " + std::string(ListKindName(kind)) +
                            " list has an unknown alignment (" + std::to_string(p[4]) + ")");
                column.Alignment = static_cast<TColumnAlignment>(p[4]);
            }
            // Only the schedule list has 8 more bytes: the window height, then the width.
            if (ListKeepsFormSize(kind)) {
                const unsigned char* p = Take(8, where.c_str());
                layout.FormHeight = Load<std::int32_t>(p);
                layout.FormWidth = Load<std::int32_t>(p + 4);
            }
            doc.Layouts[k] = std::move(layout);
        }
        // The last kCumulSize bytes: a start month from 0 to 11, then one break flag per byte,
        // where any nonzero byte means set.
        const unsigned char* p = Take(kCumulSize, "its accumulation settings");
        if (p[0] >= kMonths)
            Damaged("Its fiscal year starts in month " + std::to_string(p[0]) +
                    ", which does not exist");
        doc.CumulSettings.StartMonth = p[0];
        for (std::size_t i = 0; i < doc.CumulSettings.Breaks.size(); ++i)
            doc.CumulSettings.Breaks[i] = p[1 + i] != 0;
        // Nothing follows; bytes after the accumulation settings are ignored.
    }

    void ReadOldFormat(TQelTable& table);

    TInput& FIn;
    const std::string& FPath;
    const TPasswordPrompt& FPrompt;
    bool FScrambled = false;
    TRowIndex* FIndex = nullptr;
    const unsigned char* FBase = nullptr;
    const std::function<void(std::size_t)>* FPassed = nullptr;
    const TRowVisitor* FVisit = nullptr;
    const TRowIndex* FChecked = nullptr;
    bool* FReused = nullptr;
};

// The old format knows only the start balance, the rate and the instalments' dates and amounts;
// every derived figure comes from recalculating the converted table.
void TReader::ReadOldFormat(TQelTable& table)
{
    // Takes the whole old header at once; its fields are read at fixed offsets.
    std::array<unsigned char, kOldHeaderSize> h;
    std::memcpy(h.data(), Take(kOldHeaderSize, "its settings"), kOldHeaderSize);

    // Its frequencies lack Semi-Monthly: 0 to 2 mean what they mean today, 3 and above stand
    // for the next value up.
    const auto renumber = [this](unsigned char old, const char* what) {
        // Example: old 3 becomes 4 and old 2 stays 2. A result at or above kInstalFreqCount is
        // damage.
        const int value = old > 2 ? old + 1 : old;
        if (value >= kInstalFreqCount)
            Damaged("Its " + std::string(what) + " (" + std::to_string(old) + ") is out of range");
        return static_cast<std::uint8_t>(value);
    };
    TTableSettings s;
    // The word at offset 0 picks the kind: 0 and 1 the two mortgages, any other value a custom
    // loan.
    switch (Load<std::uint16_t>(&h[0])) {
    case 0:
        s.AmortType = TAmortType::CanadianMortgage;
        break;
    case 1:
        s.AmortType = TAmortType::AmericanMortgage;
        break;
    default:
        s.AmortType = TAmortType::CustomLoan;
    }
    s.CompoundFreq = static_cast<TCompoundFreq>(renumber(h[34], "compounding frequency"));
    // Settings the old format does not hold take fixed values: a 365-day year, rounding on,
    // semi-monthly days 1 and 16, and month-end offset 0.
    s.DaysInYr = TDaysInYear::Days365;
    s.ConstantInt = h[60] != 0;
    s.IntRounding = true;
    s.SemiMonthDay1 = 1;
    s.SemiMonthDay2 = 16;
    s.MonthEndOffset = 0;
    s.InstalFreq = static_cast<TInstalFreq>(renumber(h[58], "installment frequency"));
    table.SetSettings(s);

    const auto presentValue = static_cast<long double>(Load<double>(&h[2]));
    // The old rate is stored as a fraction: 0.1 becomes 10 percent.
    const long double rate = static_cast<long double>(Load<double>(&h[18])) * 100;
    if (!std::isfinite(rate))
        Damaged("Its nominal rate is not a number");

    const std::uint16_t records = Load<std::uint16_t>(Take(2, "its record count"));
    // Record 0 is ignored and record 1 is the start, so fewer than two records leave no table.
    if (records < 2)
        Damaged("It holds " + std::to_string(records) + " records; a table has at least two");
    // Checked before Reserve, as CheckCount does for new files: 500 records need 500 x 43 = 21,500
    // bytes.
    if (std::uint64_t{records} * kOldRecordSize > FIn.Left())
        EndsEarly("its records (" + std::to_string(records) + " announced)");
    // Reserves one row per record, except record 0.
    table.Reserve(records - 1u);

    // Old dates count days from 1 January of year 1.
    const auto date = [this](const unsigned char* record, int i) {
        // Moves the old day count to TDate's origin by subtracting kOldDateOffset.
        const TDate value(Load<double>(record + 2) - kOldDateOffset);
        if (!ValidDate(value))
            Damaged("Record " + std::to_string(i) + " has an impossible date");
        return value;
    };
    // An amount that MoneyFromUnits refuses becomes a damage message. Damaged never returns, so
    // the lambda needs no value after it.
    const auto money = [this](long double units, const std::string& what) {
        try {
            return MoneyFromUnits(units);
        } catch (const EMathError&) {
            Damaged(what + " is not a valid amount");
        }
    };

    (void)Take(kOldRecordSize, "record 0"); // the first record carries nothing used
    TInstalmentRec start;
    // Record 1 gives only the start date. The balance is the header's present value, and the
    // single rate applies from that date.
    start.Date = date(Take(kOldRecordSize, "record 1"), 1);
    start.Balance = money(presentValue, "Its present value");
    start.NominalRate = rate;
    table.AppendRecord(start);
    table.AppendIntRate(TInterestRate{start.Date, rate});

    for (int i = 2; i < records; ++i) {
        const unsigned char* p = FIn.Take(kOldRecordSize);
        if (p == nullptr)
            EndsEarly("record " + std::to_string(i));
        TInstalmentRec row;
        row.Date = date(p, i);
        // A row's amount is the sum of the two doubles at offsets 10 and 18, added in long double.
        const long double amount =
            static_cast<long double>(Load<double>(p + 10)) + Load<double>(p + 18);
        row.Amount = money(amount, "The amount of record " + std::to_string(i));
        row.NominalRate = rate;
        row.Days = -1; // stale: the recalculation derives it
        // Every row starts with the start balance and Days = -1; Recalculate(1) then derives the
        // figures from the dates and amounts.
        row.Balance = start.Balance;
        table.AppendRecord(row);
    }
    try {
        table.Recalculate(1);
    } catch (const ETableFileError&) {
        throw;
    } catch (const EQelError& e) {
        Damaged(std::string("Its installments cannot be recalculated: ") + e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Output: a buffer that goes to the file a mebibyte at a time, or grows in memory.

class TOutput
{
public:
    // With a file, the buffer stays one mebibyte unless a single request is larger. With nullptr,
    // everything stays in memory for Bytes().
    explicit TOutput(TAtomicFile* file) : FFile(file), FBuf(kChunk) {}

    // Room for n bytes at the end of the output.
    unsigned char* Reserve(std::size_t n)
    {
        // The pointer is valid only until the next Reserve, which may flush or reallocate the
        // buffer, so callers fill it at once.
        if (FUsed + n > FBuf.size())
            Grow(n);
        unsigned char* p = FBuf.data() + FUsed;
        FUsed += n;
        return p;
    }
    void Bytes(const void* data, std::size_t n)
    {
        if (n > 0)
            std::memcpy(Reserve(n), data, n);
    }
    template <typename T> void Put(T value) { Store(Reserve(sizeof(T)), value); }

    // Does nothing for a memory output. A file output writes what is buffered and starts again at
    // the front of the buffer.
    void Flush()
    {
        if (FFile != nullptr && FUsed > 0) {
            FFile->Write(FBuf.data(), FUsed);
            FUsed = 0;
        }
    }
    // For a memory output this is the whole document; for a file output, only the bytes not yet
    // flushed.
    [[nodiscard]] std::string Bytes() const
    {
        return std::string(reinterpret_cast<const char*>(FBuf.data()), FUsed);
    }

private:
    void Grow(std::size_t n)
    {
        // A file output flushes first, then grows only for a single request larger than the
        // buffer, such as a 2 MiB text.
        if (FFile != nullptr) {
            Flush();
            if (n > FBuf.size())
                FBuf.resize(n);
        } else {
            // Memory grows by doubling, or to exactly what is needed when that is more: 1 MiB used
            // plus 3 MiB asked gives 4 MiB.
            FBuf.resize(std::max(FBuf.size() * 2, FUsed + n));
        }
    }

    TAtomicFile* FFile;
    std::vector<unsigned char> FBuf;
    std::size_t FUsed = 0;
};

// Writes a text as Windows-1252, scrambled when the table is protected; the length goes first
// in `LengthType`.
template <typename LengthType> void PutText(TOutput& out, const std::string& text, bool scramble)
{
    // The stored length is the Windows-1252 byte count, cast to LengthType. CheckSavable runs
    // beforehand to limit notes, texts and captions.
    const std::string bytes = Utf8ToCp1252(text);
    out.Put(static_cast<LengthType>(bytes.size()));
    if (bytes.empty())
        return;
    // Scrambles in place after the copy, starting at the first key byte for each text, as Text()
    // and DecodeStoredText unscramble it.
    unsigned char* p = out.Reserve(bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    if (scramble)
        ScrambleBytes(p, bytes.size());
}

void EncodeRow(const TInstalment& row, unsigned char* p)
{
    // Zeroing first fills the gaps the 10-byte values leave (bytes 66 to 71 and after 81), so the
    // saved bytes do not depend on old memory.
    std::memset(p, 0, kRowRecordSize);
    // Layout: the day number at 0, Days at 8, five money counts at 16 to 48, the nominal rate at
    // 56 and the interest factor at 72.
    Store(p, row.Date.DayNumber());
    Store(p + 8, row.Days);
    Store(p + 16, row.Interest.Count());
    Store(p + 24, row.Amount.Count());
    Store(p + 32, row.IntToDate.Count());
    Store(p + 40, row.PrincToDate.Count());
    Store(p + 48, row.Balance.Count());
    EncodeExtended(row.NominalRate, p + 56);
    EncodeExtended(row.IntFactor, p + 72);
}

void WriteDocument(const TQelDocument& doc, TOutput& out)
{
    const TQelTable& table = doc.Table;
    const bool scramble = table.HasPassword();
    // Always writes the current version, so saving a file of an older version converts it.
    out.Put(kTableFileVersion);
    out.Put(static_cast<std::uint8_t>(scramble ? 1 : 0));
    if (scramble) {
        const TEncodedPassword encoded = EncodePassword(table.GetPassword());
        out.Bytes(encoded.data(), encoded.size());
    }

    // Fills the header in the reserved room before anything else is reserved, because a later
    // Reserve may move it.
    unsigned char* h = out.Reserve(kHeaderSize);
    std::memset(h, 0, kHeaderSize); // the pad after the title is zeros, scrambled like the rest
    const std::string title = Utf8ToCp1252(table.ShortDesc());
    // A title longer than kTitleBytes in Windows-1252 is cut, just as ReadHeader caps the length
    // byte.
    const std::size_t titleLength = std::min(title.size(), kTitleBytes);
    h[0] = static_cast<unsigned char>(titleLength);
    std::memcpy(h + 1, title.data(), titleLength);
    const TTableSettings& s = table.Settings();
    h[81] = static_cast<unsigned char>(s.AmortType);
    h[82] = static_cast<unsigned char>(s.CompoundFreq);
    h[83] = static_cast<unsigned char>(s.DaysInYr);
    h[84] = s.ConstantInt ? 1 : 0;
    h[85] = s.IntRounding ? 1 : 0;
    h[86] = s.SemiMonthDay1;
    h[87] = s.SemiMonthDay2;
    h[88] = s.MonthEndOffset;
    h[89] = static_cast<unsigned char>(s.InstalFreq);
    // Scrambles after filling, so the whole block, pad included, is what ReadHeader unscrambles.
    if (scramble)
        ScrambleBytes(h, kHeaderSize);

    const auto& rows = table.Rows();
    out.Put(static_cast<std::int32_t>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TInstalment& row = rows[i];
        // Never write what the reader would refuse: the file would be lost.
        if (!ValidDate(row.Date) || !StorableExtended(row.NominalRate) ||
            !StorableExtended(row.IntFactor))
            throw EQelError("Row " + std::to_string(i) +
                            " holds a date or rate that cannot be saved");
        EncodeRow(row, out.Reserve(kRowRecordSize));
        // A row with NoteId 0 gets a zero length and no bytes. Otherwise the note is fetched from
        // the table by row index.
        if (row.NoteId == 0)
            out.Put(std::uint16_t{0});
        else
            PutText<std::uint16_t>(out, table.GetNote(i), scramble);
    }

    const auto& rates = table.IntRates();
    out.Put(static_cast<std::int32_t>(rates.size()));
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (!ValidDate(rates[i].Date) || !StorableExtended(rates[i].NominalRate))
            throw EQelError("Interest rate " + std::to_string(i) +
                            " holds a date or rate that cannot be saved");
        unsigned char* p = out.Reserve(kRateRecordSize);
        // Zeroing fills the bytes of the rate record that the day number and the 10-byte rate
        // leave unwritten.
        std::memset(p, 0, kRateRecordSize);
        Store(p, rates[i].Date.DayNumber());
        EncodeExtended(rates[i].NominalRate, p + 8);
    }

    // Writes the texts in doc.Texts order, which is the order ReadTexts and kTextNames expect.
    for (const std::string& text : doc.Texts)
        PutText<std::int32_t>(out, text, scramble);

    for (int k = 0; k < kListKindCount; ++k) {
        const TListLayout& layout = doc.Layouts[k];
        for (const TLayoutColumn& column : layout.Columns) {
            out.Put(column.Tag);
            // Captions are never scrambled, even in a protected table, because ReadLayouts reads
            // them as plain text.
            PutText<std::uint8_t>(out, column.Caption, false);
            out.Put(column.Width);
            out.Put(static_cast<std::uint8_t>(column.Alignment));
        }
        // Only the schedule writes its window size. Each list writes exactly its own columns,
        // whose count CheckSavable has matched to ListColumnCount.
        if (ListKeepsFormSize(static_cast<TListKind>(k))) {
            out.Put(layout.FormHeight);
            out.Put(layout.FormWidth);
        }
    }

    const TCumulSettings& c = doc.CumulSettings;
    out.Put(c.StartMonth);
    // One byte per break flag, 1 or 0, as ReadLayouts reads them.
    for (const bool selected : c.Breaks)
        out.Put(static_cast<std::uint8_t>(selected ? 1 : 0));
}

void WarnIfLossy(std::vector<std::string>& warnings, const std::string& what,
                 const std::string& text)
{
    std::string offending;
    // A text outside Windows-1252 is still saved. The warning quotes the character that
    // IsCp1252Text reports.
    if (!IsCp1252Text(text, &offending))
        warnings.push_back(what + " holds \"" + offending +
                           "\", a character a table file cannot store; it is saved as \"?\"");
}

} // namespace

// ---------------------------------------------------------------------------------------------

void ScrambleBytes(unsigned char* buf, std::size_t n)
{
    // Adds the key byte for each position, wrapping modulo 256. Positions restart at 0 on every
    // call, so the header and each text use the key from its start.
    for (std::size_t i = 0; i < n; ++i)
        buf[i] = static_cast<unsigned char>(buf[i] + kScrambleKey[i % kScrambleKey.size()]);
}

void UnscrambleBytes(unsigned char* buf, std::size_t n)
{
    // Subtracts the same key bytes, which undoes ScrambleBytes for a buffer scrambled from the
    // same starting position.
    for (std::size_t i = 0; i < n; ++i)
        buf[i] = static_cast<unsigned char>(buf[i] - kScrambleKey[i % kScrambleKey.size()]);
}

TEncodedPassword EncodePassword(const std::string& password)
{
    // Keeps at most kMaxPasswordLength characters, and encodes only the first 8 codes. Unused
    // slots encode code 0.
    const std::string codes = Utf8ToCp1252(Utf8Prefix(password, kMaxPasswordLength));
    TEncodedPassword out{};
    // Splits each code into four parts that sum back to it, and adds each part to its key byte.
    // Code 65 gives 21, 8, 5 and 31: 65/3 = 21 leaves 44, 44/5 = 8 leaves 36, and 36/7 = 5 leaves
    // 31.
    for (std::size_t k = 0, j = 0; k < 8; ++k, j += 4) {
        int c = k < codes.size() ? static_cast<unsigned char>(codes[k]) : 0;
        const int q1 = c / 3;
        out[j] = static_cast<std::uint8_t>(kScrambleKey[j] + q1);
        c -= q1;
        const int q2 = c / 5;
        out[j + 1] = static_cast<std::uint8_t>(kScrambleKey[j + 1] + q2);
        c -= q2;
        const int q3 = c / 7;
        out[j + 2] = static_cast<std::uint8_t>(kScrambleKey[j + 2] + q3);
        c -= q3;
        out[j + 3] = static_cast<std::uint8_t>(kScrambleKey[j + 3] + c);
    }
    return out;
}

std::string DecodePassword(const TEncodedPassword& data)
{
    std::string codes;
    // Sums the four parts of each slot. The first slot that sums to 0 ends the password, which is
    // why IsStorablePassword refuses NUL.
    for (std::size_t j = 0; j < data.size(); j += 4) {
        unsigned c = 0;
        for (std::size_t i = j; i < j + 4; ++i)
            c += static_cast<unsigned>(data[i] - kScrambleKey[i]);
        const auto code = static_cast<char>(c & 0xFF);
        if (code == 0)
            break;
        codes += code;
    }
    return Cp1252ToUtf8(codes);
}

bool IsStorablePassword(const std::string& password)
{
    return IsCp1252Text(password) && password.find('\0') == std::string::npos;
}

void EncodeExtended(long double value, unsigned char* out)
{
    // Only the 10 bytes of the x87 value: a long double's other 6 bytes in memory are padding
    // with whatever was there before.
    std::memcpy(out, &value, 10);
}

bool DecodeExtended(const unsigned char* in, long double& value)
{
    // Bytes 8 and 9 hold the sign and the 15-bit exponent, and the top bit of byte 7 is the
    // explicit integer bit. Example: 1.0 has exponent 0x3FFF with the bit set, and 0 has exponent
    // 0 with the bit clear; both pass.
    const unsigned exponent = Load<std::uint16_t>(in + 8) & 0x7FFFu;
    const bool integerBit = (in[7] & 0x80u) != 0;
    if (exponent == 0x7FFFu) // NaN or infinity
        return false;
    if (integerBit != (exponent != 0)) // unnormal or pseudo-denormal: no x87 result looks so
        return false;
    long double v = 0;
    // On a refusal, `value` is left unchanged; only accepted bytes reach it.
    std::memcpy(&v, in, 10);
    value = v;
    return true;
}

std::optional<TQelDocument> ReadTableBytes(const void* data, std::size_t size,
                                           const std::string& path, const TPasswordPrompt& prompt)
{
    // Uses the whole buffer as one window, so Here() and Skip() work and offsets are positions in
    // `data`.
    TInput in(static_cast<const unsigned char*>(data), size);
    return TReader(in, path, prompt).Read();
}

std::optional<TQelDocument> ReadTableIndex(const unsigned char* data, std::size_t size,
                                           const std::string& path, const TPasswordPrompt& prompt,
                                           TRowIndex& index,
                                           const std::function<void(std::size_t)>& passed,
                                           const TRowVisitor& visit, const TRowIndex* checked,
                                           bool* reused)
{
    TInput in(data, size);
    TReader reader(in, path, prompt);
    // Switches the reader to indexing before Read. `data` serves both as the input and as the base
    // that offsets are measured from.
    reader.IndexRows(index, data, passed, visit, checked, reused);
    return reader.Read();
}

// Performs no checks. Within this file it runs after CheckRow, in DecodeRow; for an invalid
// extended value, that field keeps the value it had.
TInstalmentRec DecodeRowRecord(const unsigned char* p)
{
    TInstalmentRec rec;
    rec.Date = TDate(Load<double>(p));
    rec.Days = Load<std::int32_t>(p + 8);
    rec.Interest = TMoney(Load<std::int64_t>(p + 16));
    rec.Amount = TMoney(Load<std::int64_t>(p + 24));
    rec.IntToDate = TMoney(Load<std::int64_t>(p + 32));
    rec.PrincToDate = TMoney(Load<std::int64_t>(p + 40));
    rec.Balance = TMoney(Load<std::int64_t>(p + 48));
    (void)DecodeExtended(p + 56, rec.NominalRate);
    (void)DecodeExtended(p + 72, rec.IntFactor);
    return rec;
}

// Reads only the date and the counts at 16 and 24, which EncodeRow fills with Interest and Amount.
TCumulRow DecodeCumulRow(const unsigned char* p)
{
    return TCumulRow{TDate(Load<double>(p)), TMoney(Load<std::int64_t>(p + 16)),
                     TMoney(Load<std::int64_t>(p + 24))};
}

// Decodes the same way as TReader::Text, for callers that hold raw bytes and a protection flag.
std::string DecodeStoredText(const unsigned char* p, std::size_t length, bool scrambled)
{
    std::string bytes(reinterpret_cast<const char*>(p), length);
    if (scrambled)
        UnscrambleBytes(reinterpret_cast<unsigned char*>(bytes.data()), length);
    return Cp1252ToUtf8(bytes);
}

std::optional<TQelDocument> ReadTableFile(const std::string& path, const TPasswordPrompt& prompt)
{
    // TCloser closes the descriptor on every way out, including an exception from the reader.
    const int fd = OpenRegularFileForReading(path);
    struct TCloser
    {
        int Fd;
        ~TCloser() { close(Fd); }
    } closer{fd};
    struct stat st;
    // The size from fstat becomes TInput's unread count; a file that shrinks later reads as ending
    // early.
    if (fstat(fd, &st) != 0)
        throw EFileError("Cannot read \"" + path + "\": " + std::strerror(errno));
    // The advice only concerns read-ahead; its result is ignored.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    TInput in(fd, static_cast<std::uint64_t>(st.st_size), path);
    return TReader(in, path, prompt).Read();
}

std::vector<std::string> SaveWarnings(const TQelDocument& doc)
{
    std::vector<std::string> warnings;
    const TQelTable& table = doc.Table;
    // Lists the texts that would lose characters; saving is not refused because of them.
    WarnIfLossy(warnings, "The title", table.ShortDesc());
    WarnIfLossy(warnings, "The password", table.GetPassword());
    for (std::size_t i = 0; i < table.Count(); ++i)
        if (table.Rows()[i].NoteId != 0)
            WarnIfLossy(warnings, "The note of row " + std::to_string(i), table.GetNote(i));
    for (int k = 0; k < kNoteTextCount; ++k)
        WarnIfLossy(warnings, std::string("The text \"") + kTextNames[k] + "\"", doc.Texts[k]);
    for (int k = 0; k < kListKindCount; ++k)
        for (const TLayoutColumn& column : doc.Layouts[k].Columns)
            WarnIfLossy(warnings,
                        std::string("A column title of the ") +
                            ListKindName(static_cast<TListKind>(k)) + " list",
                        column.Caption);
    return warnings;
}

void CheckSavable(const TQelDocument& doc)
{
    const TQelTable& table = doc.Table;
    // The reader's CheckCount refuses empty row or rate lists, so they are refused here, before
    // writing.
    if (table.Count() == 0)
        throw EQelError("The table has no rows and cannot be saved");
    if (table.IntRates().empty())
        throw EQelError("The table has no interest rate entries and cannot be saved");
    // Counts are stored as int32, so larger tables cannot be written.
    if (table.Count() > INT32_MAX || table.IntRates().size() > INT32_MAX)
        throw EQelError("The table is too large to be saved");
    // A note's length is stored in 16 bits, so each note is measured in Windows-1252 bytes against
    // kMaxNoteBytes.
    for (std::size_t i = 0; i < table.Count(); ++i)
        if (table.Rows()[i].NoteId != 0 && Cp1252Length(table.GetNote(i)) > kMaxNoteBytes)
            throw EQelError("The note of row " + std::to_string(i) + " is longer than " +
                            std::to_string(kMaxNoteBytes) +
                            " characters and cannot be saved; please shorten it");
    // The same limits that ReadTexts applies to each text.
    for (int k = 0; k < kNoteTextCount; ++k)
        if (Cp1252Length(doc.Texts[k]) > MaxTextBytes(k))
            throw EQelError(std::string("The ") + kTextNames[k] + " are longer than " +
                            std::to_string(MaxTextBytes(k)) +
                            " characters and cannot be saved; please shorten them");
    for (int k = 0; k < kListKindCount; ++k) {
        const auto kind = static_cast<TListKind>(k);
        const std::string list = std::string("the ") + ListKindName(kind) + " list";
        const TListLayout& layout = doc.Layouts[k];
        // Column counts are not stored, so a layout with another count would shift every later
        // byte for the reader.
        if (layout.Columns.size() != static_cast<std::size_t>(ListColumnCount(kind)))
            throw EQelError("The layout of " + list + " has " +
                            std::to_string(layout.Columns.size()) + " columns instead of " +
                            std::to_string(ListColumnCount(kind)));
        for (const TLayoutColumn& column : layout.Columns) {
            if (Cp1252Length(column.Caption) > kMaxCaptionBytes)
                throw EQelError("A column title of " + list + " is longer than " +
                                std::to_string(kMaxCaptionBytes) + " characters");
            if (static_cast<int>(column.Alignment) >= kColumnAlignmentCount)
                throw EQelError("A column of " + list + " has an unknown alignment");
        }
    }
    // ReadLayouts refuses start months of 12 and above.
    if (doc.CumulSettings.StartMonth >= kMonths)
        throw EQelError("The accumulations' start month is out of range");
}

std::string TableFileBytes(const TQelDocument& doc)
{
    // Checks before building any bytes, so a refused document yields no output.
    CheckSavable(doc);
    TOutput out(nullptr);
    WriteDocument(doc, out);
    return out.Bytes();
}

void WriteTableFile(const TQelDocument& doc, const std::string& path, bool sync)
{
    // Checks before the atomic file is created. Commit is reached only after every byte has been
    // written and flushed, so an exception from WriteDocument skips it.
    CheckSavable(doc);
    TAtomicFile file(path);
    TOutput out(&file);
    WriteDocument(doc, out);
    // Sends the last partial buffer to the file before Commit.
    out.Flush();
    file.Commit(sync);
}
