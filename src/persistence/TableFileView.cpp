#include "persistence/TableFileView.h"

#include "persistence/AtomicFile.h"
#include "persistence/CheckRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The file mapped read-only for the life of the view. The descriptor stays open until Close,
// for a second look at the file's identity after its check; the mapping outlives it.
class TTableFileView::TMapping
{
public:
    explicit TMapping(const std::string& path) : FFd(OpenRegularFileForReading(path))
    {
        struct stat st;
        if (fstat(FFd, &st) != 0) {
            const int error = errno;
            Close();
            throw EFileError("Cannot read \"" + path + "\": " + std::strerror(error));
        }
        FIdentity = TFileIdentity::Of(st);
        FSize = static_cast<std::size_t>(st.st_size);
        if (FSize > 0) {
            void* p = mmap(nullptr, FSize, PROT_READ, MAP_PRIVATE, FFd, 0);
            const int error = errno;
            if (p == MAP_FAILED) {
                Close();
                throw EFileError("Cannot read \"" + path + "\": " + std::strerror(error));
            }
            FData = static_cast<const unsigned char*>(p);
            (void)madvise(p, FSize, MADV_SEQUENTIAL);
        }
    }
    TMapping(const TMapping&) = delete;
    TMapping& operator=(const TMapping&) = delete;
    ~TMapping()
    {
        Close();
        if (FData != nullptr)
            munmap(const_cast<unsigned char*>(FData), FSize);
    }

    void Close()
    {
        if (FFd >= 0)
            close(FFd);
        FFd = -1;
    }

    // The file's identity when it was opened.
    [[nodiscard]] const TFileIdentity& Identity() const { return FIdentity; }
    // True when the file's identity is still the one it was opened with.
    [[nodiscard]] bool Unchanged() const
    {
        struct stat st;
        return FFd >= 0 && fstat(FFd, &st) == 0 && TFileIdentity::Of(st) == FIdentity;
    }

    [[nodiscard]] const unsigned char* Data() const { return FData; }
    [[nodiscard]] std::size_t Size() const { return FSize; }

    // The pages before `offset` were checked and are not needed again soon: they leave the
    // process's resident set (they stay in the page cache and come back on the next touch).
    void Release(std::size_t offset) const
    {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t length = offset / page * page;
        if (length > 0)
            (void)madvise(const_cast<unsigned char*>(FData), length, MADV_DONTNEED);
    }

private:
    int FFd = -1;
    TFileIdentity FIdentity;
    const unsigned char* FData = nullptr;
    std::size_t FSize = 0;
};

TTableFileView::TTableFileView() = default;
TTableFileView::TTableFileView(TTableFileView&&) noexcept = default;
TTableFileView& TTableFileView::operator=(TTableFileView&&) noexcept = default;
TTableFileView::~TTableFileView() = default;

std::optional<TTableFileView> TTableFileView::Open(const std::string& path,
                                                   const TPasswordPrompt& prompt,
                                                   const TRowVisitor& visit,
                                                   const TCheckRecordOptions& records)
{
    TTableFileView view;
    view.FMap = std::make_unique<TMapping>(path);
    TMapping& map = *view.FMap;

    // A record of this very version of the file, if one was made.
    const std::string recordPath =
        records.Folder.empty() ? std::string() : CheckRecordPath(records.Folder, path);
    TRowIndex checked;
    const bool recorded =
        !recordPath.empty() && LoadCheckRecord(recordPath, map.Identity(), checked);
    const auto start = records.Now ? records.Now() : std::chrono::system_clock::now();

    static const unsigned char kEmpty = 0;
    const std::function<void(std::size_t)> passed = [&map](std::size_t offset) {
        map.Release(offset);
    };
    // A record stands for the walk, also for a visitor: the caller then reads the rows itself
    // (FromCheckRecord), without checking each again.
    const TRowIndex* trusted = recorded ? &checked : nullptr;
    auto doc = ReadTableIndex(map.Data() != nullptr ? map.Data() : &kEmpty, map.Size(), path,
                              prompt, view.FIndex, passed, visit, trusted, &view.FFromRecord);
    if (!doc)
        return std::nullopt;
    map.Release(map.Size());
    view.FDoc = std::move(*doc);
    view.FWhole = view.FIndex.Offsets.empty();

    // Remember a whole check of a file that stayed as it was through the check and whose times
    // are too old for a later change to have kept them.
    if (!view.FWhole && !view.FFromRecord && !recordPath.empty() &&
        OldEnoughToRecord(map.Identity(), start, records.Margin) && map.Unchanged())
        StoreCheckRecord(records, recordPath, map.Identity(), view.FDoc.Table.Version(),
                         view.FIndex);
    map.Close();
    return view;
}

std::size_t TTableFileView::Count() const
{
    return FWhole ? FDoc.Table.Count() : FIndex.Count;
}

std::uint16_t TTableFileView::NoteLength(const unsigned char* p) const
{
    std::uint16_t length = 0;
    std::memcpy(&length, p + kRowRecordSize, sizeof length);
    if (static_cast<std::uint64_t>(p - FMap->Data()) + kRowRecordSize + 2 + length > FIndex.End)
        ChangedAfterCheck();
    return length;
}

void TTableFileView::ChangedAfterCheck() const
{
    const std::string& path = FDoc.Table.FileName();
    const auto slash = path.rfind('/');
    throw ETableFileError((slash == std::string::npos ? path : path.substr(slash + 1)) +
                          " changed after it was checked; please open it again");
}

const unsigned char* TTableFileView::RowAt(std::size_t i) const
{
    const std::size_t block = i / TRowIndex::kIndexStride;
    const unsigned char* p = FMap->Data() + FIndex.Offsets[block];
    const std::size_t rowSize = kRowRecordSize + (FIndex.HasNotes ? 2 : 0);
    if (!FIndex.HasNotes || FIndex.NoteFree)
        return p + (i - block * TRowIndex::kIndexStride) * rowSize;
    // Every length walked here was checked to lie inside the rows, by the walk of the whole
    // check or by the last one a check record stands for; a walk that leaves them reads a file
    // changed in place since (the mapping shows such changes). A walk goes on from the last
    // row asked for when it lies on the way, so reading in order is one step a row.
    std::size_t k = block * TRowIndex::kIndexStride;
    if (FLastRow != nullptr && FLastIndex >= k && FLastIndex <= i) {
        k = FLastIndex;
        p = FLastRow;
    }
    for (; k < i; ++k) {
        if (static_cast<std::uint64_t>(p - FMap->Data()) + rowSize > FIndex.End)
            ChangedAfterCheck();
        p += rowSize + NoteLength(p);
    }
    if (static_cast<std::uint64_t>(p - FMap->Data()) + rowSize > FIndex.End)
        ChangedAfterCheck();
    FLastIndex = i;
    FLastRow = p;
    return p;
}

TInstalmentRec TTableFileView::Row(std::size_t i) const
{
    if (FWhole)
        return FDoc.Table.Rows()[i].ToRecord();
    return DecodeRowRecord(RowAt(i));
}

TCumulRow TTableFileView::CumulRow(std::size_t i) const
{
    if (FWhole) {
        const TInstalment& r = FDoc.Table.Rows()[i];
        return TCumulRow{r.Date, r.Interest, r.Amount};
    }
    return DecodeCumulRow(RowAt(i));
}

std::string TTableFileView::Note(std::size_t i) const
{
    if (FWhole)
        return FDoc.Table.GetNote(i);
    if (!FIndex.HasNotes || FIndex.NoteFree)
        return {};
    const unsigned char* p = RowAt(i);
    return DecodeStoredText(p + kRowRecordSize + 2, NoteLength(p), FIndex.Scrambled);
}

TQelDocument TTableFileView::WithRows(const std::vector<std::size_t>& indexes) const
{
    TQelDocument doc;
    doc.Texts = FDoc.Texts;
    doc.Layouts = FDoc.Layouts;
    doc.CumulSettings = FDoc.CumulSettings;
    doc.HasWindowData = FDoc.HasWindowData;
    TQelTable& t = doc.Table;
    const TQelTable& h = FDoc.Table;
    t.SetFileName(h.FileName());
    t.SetVersion(h.Version());
    t.SetIsNew(false);
    t.SetSettings(h.Settings());
    if (h.HasPassword())
        (void)t.SetPassword(h.GetPassword());
    for (const TInterestRate& rate : h.IntRates())
        t.AppendIntRate(rate);
    t.Reserve(indexes.size());
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        t.AppendRecord(Row(indexes[k]));
        const std::string note = Note(indexes[k]);
        if (!note.empty())
            t.SetNote(k, note);
    }
    t.SetModified(false);
    return doc;
}

void TTableFileView::ReleaseRowsBefore(std::size_t i) const
{
    if (FWhole || FIndex.Offsets.empty())
        return;
    const std::size_t block = std::min(i / TRowIndex::kIndexStride, FIndex.Offsets.size() - 1);
    FMap->Release(static_cast<std::size_t>(FIndex.Offsets[block]));
}

std::size_t TTableFileView::LowerBoundDate(TDate date) const
{
    // The halving of std::lower_bound over rows 1..Count()-1, step for step: the same probes
    // give the same answer as the whole table's search, whether or not the dates are in order.
    std::size_t first = 1;
    std::size_t length = Count() > 1 ? Count() - 1 : 0;
    while (length > 0) {
        const std::size_t half = length >> 1;
        const std::size_t middle = first + half;
        if (Row(middle).Date < date) {
            first = middle + 1;
            length = length - half - 1;
        } else {
            length = half;
        }
    }
    return first;
}
