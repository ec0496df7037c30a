#include "persistence/TableFileView.h"
#include "TableFileSupport.h"

#include "persistence/CheckRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string kData = TALLYRATE_TEST_DATA;

// A folder of this run's own: the shared temporary folder may hold the same names for another
// run at the same time, which would change a file under a view that has it mapped.
std::string TempPath(const std::string& name)
{
    static const TTempFolder folder;
    return folder / ("view_" + name);
}

TTableFileView OpenOk(const std::string& path, const TCheckRecordOptions& records = {})
{
    auto view = TTableFileView::Open(path, AcceptPassword, {}, records);
    if (!view)
        throw std::logic_error("the prompt declined");
    return std::move(*view);
}

// The view of a file answers as the whole file read: the same header, every row and note, the
// same rows picked out, and the search for a date probing to the same row. With `records`, the
// view must (or must not) have come from a check record as `fromRecord` says.
void ExpectSameAnswers(const std::string& path, std::mt19937_64& rng,
                       const TCheckRecordOptions& records = {}, bool fromRecord = false)
{
    SCOPED_TRACE(path);
    auto whole = ReadTableFile(path, AcceptPassword);
    ASSERT_TRUE(whole);
    const TTableFileView view = OpenOk(path, records);
    ASSERT_EQ(view.FromCheckRecord(), fromRecord);
    const TQelTable& t = whole->Table;
    ASSERT_EQ(view.Count(), t.Count());
    const TQelDocument& h = view.Header();
    EXPECT_EQ(h.Table.Settings(), t.Settings());
    EXPECT_EQ(h.Table.GetPassword(), t.GetPassword());
    EXPECT_EQ(h.Table.Version(), t.Version());
    EXPECT_EQ(RateRecords(h.Table), RateRecords(t));
    EXPECT_EQ(h.Texts, whole->Texts);
    EXPECT_EQ(h.Layouts, whole->Layouts);
    EXPECT_EQ(h.CumulSettings, whole->CumulSettings);
    EXPECT_EQ(h.HasWindowData, whole->HasWindowData);

    const auto records = Records(t);
    for (std::size_t i = 0; i < t.Count(); ++i) {
        ASSERT_EQ(view.Row(i), records[i]) << "row " << i;
        ASSERT_EQ(view.Note(i), t.GetNote(i)) << "row " << i;
    }

    std::uniform_int_distribution<std::size_t> pickRow(0, t.Count() - 1);
    std::vector<std::size_t> picked;
    for (int k = 0; k < 20; ++k)
        picked.push_back(pickRow(rng));
    std::sort(picked.begin(), picked.end());
    const TQelDocument some = view.WithRows(picked);
    ASSERT_EQ(some.Table.Count(), picked.size());
    for (std::size_t k = 0; k < picked.size(); ++k) {
        EXPECT_EQ(some.Table.Rows()[k].ToRecord(), records[picked[k]]) << "row " << picked[k];
        EXPECT_EQ(some.Table.GetNote(k), t.GetNote(picked[k])) << "row " << picked[k];
    }

    const double low = t.Rows().front().Date.DayNumber() - 40;
    const double high = t.Rows().back().Date.DayNumber() + 40;
    std::uniform_real_distribution<double> pickDay(low, high);
    for (int k = 0; k < 200; ++k) {
        const TDate date(std::floor(pickDay(rng)));
        const auto expected = static_cast<std::size_t>(
            std::lower_bound(t.Rows().begin() + 1, t.Rows().end(), date,
                             [](const TInstalment& r, TDate d) { return r.Date < d; }) -
            t.Rows().begin());
        ASSERT_EQ(view.LowerBoundDate(date), expected) << "date " << date.DayNumber();
    }
}

TEST(TableFileView, AnswersAsTheWholeFileOnEveryGoldenFile)
{
    std::mt19937_64 rng(5);
    for (const char* name :
         {"old479.qel", "old480.qel", "small490.qel", "small491.qel", "small491pw.qel"})
        ExpectSameAnswers(kData + "/" + name, rng);
}

// Random tables across the index's stride: several frequencies, notes on some rows (so rows
// differ in length), protected or not, and rows whose dates are out of order.
TEST(TableFileView, AnswersAsTheWholeFileOnRandomTables)
{
    std::mt19937_64 rng(2026);
    const TInstalFreq freqs[] = {TInstalFreq::Daily, TInstalFreq::Weekly, TInstalFreq::Monthly,
                                 TInstalFreq::SemiMonthly};
    for (int n = 0; n < 12; ++n) {
        const TInstalFreq freq = freqs[n % 4];
        const long double years = freq == TInstalFreq::Daily ? 3 + n % 5 : 30 + 10 * n;
        const TDate start = Ymd(2000 + n, 1 + n % 12, 1 + n % 28);
        TTableSetup s = LoanSetup(100'000 + 1000 * n, 1 + n % 7, 1, years, freq, start,
                                  NextDueDate(freq, 1, start),
                                  NextDueDate(freq, 1, NextDueDate(freq, 1, start)));
        s.InstalAmt = MoneyFromUnits(freq == TInstalFreq::Daily ? 200 : 2000);
        TQelDocument doc;
        doc.Table.BuildFromSetup(s);
        std::uniform_int_distribution<std::size_t> pickRow(0, doc.Table.Count() - 1);
        const int notes = n % 3 == 0 ? 0 : 1 + static_cast<int>(rng() % 300);
        for (int k = 0; k < notes; ++k)
            doc.Table.SetNote(pickRow(rng), std::string(1 + rng() % 700, 'a' + k % 26) + "é");
        if (n % 4 == 1)
            (void)doc.Table.SetPassword("pw" + std::to_string(n));
        if (n % 5 == 2) {
            // Rows dated out of order: the search must still probe as the whole table's does.
            TInstalmentRec odd = doc.Table.Rows()[1].ToRecord();
            for (int k = 0; k < 50; ++k) {
                odd.Date = start + static_cast<double>(rng() % 20'000);
                doc.Table.AppendRecord(odd);
            }
        }
        doc.Texts[static_cast<int>(TNoteText::Lender)] = "Lender " + std::to_string(n);
        const std::string path = TempPath("random" + std::to_string(n) + ".qel");
        WriteWholeFile(path, TableFileBytes(doc));
        ExpectSameAnswers(path, rng);
    }
}

// A damaged file is refused by the view with the very message the whole read gives, before
// any row is handed out: every truncation and a byte changed anywhere.
TEST(TableFileView, RefusesEveryDamageWithTheWholeReadsMessage)
{
    TQelDocument doc;
    doc.Table.BuildFromSetup(DefaultLoanSetup());
    doc.Table.SetNote(3, "note three");
    doc.Table.SetNote(20, "note twenty");
    (void)doc.Table.SetPassword("pw");
    doc.Texts[static_cast<int>(TNoteText::Disclaimer)] = "D";
    const std::string good = TableFileBytes(doc);
    const std::string path = TempPath("damaged.qel");
    const auto outcome = [&](const std::string& bytes, bool view) -> std::string {
        WriteWholeFile(path, bytes);
        try {
            if (view)
                (void)TTableFileView::Open(path, AcceptPassword);
            else
                (void)ReadTableFile(path, AcceptPassword);
            return "read";
        } catch (const std::exception& e) {
            return e.what();
        }
    };
    for (std::size_t n = 0; n < good.size(); n += 7) {
        const std::string cut = good.substr(0, n);
        ASSERT_EQ(outcome(cut, true), outcome(cut, false)) << "cut after " << n << " bytes";
    }
    std::mt19937_64 rng(9);
    for (std::size_t at = 0; at < good.size(); at += 3) {
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ (1 + rng() % 255));
        ASSERT_EQ(outcome(bad, true), outcome(bad, false)) << "byte " << at << " changed";
    }
}

// ---------------------------------------------------------------------------------------------
// Check records

// Records in their own folder, for files a check begun an hour from now finds old enough: the
// tests cannot make a file's change time old.
TCheckRecordOptions RecordsIn(const TTempFolder& folder)
{
    TCheckRecordOptions options;
    options.Folder = folder / "cache/tallyrate";
    options.Now = [] { return std::chrono::system_clock::now() + std::chrono::hours(1); };
    return options;
}

// A table of several index blocks with notes of different lengths (so that blocks differ in
// length) or none, protected or not.
TQelDocument BlockyDocument(const std::string& password, bool notes = true)
{
    TQelDocument doc;
    TTableSetup s = LoanSetup(100'000, 3, 1, 12, TInstalFreq::Daily, Ymd(2020, 1, 1),
                              Ymd(2020, 1, 2), Ymd(2020, 1, 3));
    s.InstalAmt = MoneyFromUnits(30);
    doc.Table.BuildFromSetup(s);
    for (std::size_t i = 5; notes && i < doc.Table.Count(); i += 397)
        doc.Table.SetNote(i, std::string(1 + i % 300, 'n') + " é " + std::to_string(i));
    (void)doc.Table.SetPassword(password);
    doc.Texts[static_cast<int>(TNoteText::Personal)] = "personal";
    return doc;
}

std::string Outcome(const std::string& path, const TCheckRecordOptions& records)
{
    try {
        return TTableFileView::Open(path, AcceptPassword, {}, records) ? "read" : "declined";
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string WholeOutcome(const std::string& path)
{
    try {
        return ReadTableFile(path, AcceptPassword) ? "read" : "declined";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// A file checked once is answered from its record after: the same rows, notes, dates found and
// header as the whole read, for plain and protected tables. The password is still asked.
TEST(CheckRecord, AnswersFromARecordEqualTheWholeRead)
{
    TTempFolder dir;
    const TCheckRecordOptions records = RecordsIn(dir);
    std::mt19937_64 rng(41);
    for (const std::string password : {"", "secret", "no notes"}) {
        const std::string path = dir / ("blocky" + password + ".qel");
        WriteTableFile(BlockyDocument(password, password != "no notes"), path);
        ASSERT_GT(ReadTableFile(path, AcceptPassword)->Table.Count(), 3 * TRowIndex::kIndexStride);
        ExpectSameAnswers(path, rng, records, false);
        ASSERT_TRUE(std::filesystem::exists(CheckRecordPath(records.Folder, path)));
        ExpectSameAnswers(path, rng, records, true);

        const auto declined = TTableFileView::Open(
            path, [](const std::string&, const std::string&) { return false; }, {}, records);
        EXPECT_EQ(declined.has_value(), password.empty());
    }
    // A record stands for the walk a visitor would see: no row is visited, and the rows read
    // in order afterwards are the whole read's (what an accumulation takes of each).
    const std::string path = dir / "blocky.qel";
    std::size_t visited = 0;
    const auto view = TTableFileView::Open(
        path, AcceptPassword, [&visited](std::size_t, const unsigned char*) { ++visited; },
        records);
    ASSERT_TRUE(view);
    EXPECT_EQ(visited, 0u);
    EXPECT_TRUE(view->FromCheckRecord());
    const TQelTable whole = ReadTableFile(path, AcceptPassword)->Table;
    ASSERT_EQ(view->Count(), whole.Count());
    for (std::size_t i = 0; i < whole.Count(); ++i) {
        const TCumulRow row = view->CumulRow(i);
        const TInstalment& expected = whole.Rows()[i];
        ASSERT_TRUE(row.Date == expected.Date && row.Interest == expected.Interest &&
                    row.Amount == expected.Amount)
            << "row " << i;
    }
    // Without a record the visitor sees every row as it is checked.
    std::filesystem::remove(CheckRecordPath(records.Folder, path));
    visited = 0;
    const auto walked = TTableFileView::Open(
        path, AcceptPassword, [&visited](std::size_t, const unsigned char*) { ++visited; },
        records);
    ASSERT_TRUE(walked);
    EXPECT_EQ(visited, walked->Count());
    EXPECT_FALSE(walked->FromCheckRecord());
}

// After a record was made, the file changes: each change is seen (a whole check, with the whole
// read's message when the file is now damaged, or its answers), and a new record is made.
TEST(CheckRecord, AChangedFileIsCheckedAgain)
{
    TTempFolder dir;
    const TCheckRecordOptions records = RecordsIn(dir);
    const std::string good = TableFileBytes(BlockyDocument("pw"));
    const std::string other = TableFileBytes(BlockyDocument(""));
    // Offsets into the rows: the settings, row count and first row's date come first.
    const std::size_t firstRow = 2 + 1 + 32 + kHeaderSize + 4;
    const std::size_t laterRow = firstRow + 2000 * (kRowRecordSize + 2) + 40'000;

    // Writes `bytes` in place at `at` and puts the file's times back as they were.
    const auto patch = [](const std::string& path, std::size_t at, const std::string& bytes) {
        struct stat before;
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        const int fd = open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)),
                  static_cast<ssize_t>(bytes.size()));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(futimens(fd, times), 0);
        close(fd);
    };
    const struct
    {
        const char* What;
        std::function<void(const std::string&)> Change;
    } changes[] = {
        {"a row's date made impossible, times put back",
         [&](const std::string& p) { patch(p, laterRow - laterRow % 8, std::string(8, '\xff')); }},
        {"a value changed, times put back",
         [&](const std::string& p) { patch(p, firstRow + 16, "\x01"); }},
        {"the first row's date made impossible, times put back",
         [&](const std::string& p) { patch(p, firstRow, std::string(8, '\xff')); }},
        {"truncated",
         [&](const std::string& p) { std::filesystem::resize_file(p, good.size() - 30); }},
        {"truncated in the rows",
         [&](const std::string& p) { std::filesystem::resize_file(p, laterRow); }},
        {"a byte appended",
         [&](const std::string& p) { WriteWholeFile(p, ReadWholeFile(p) + "x"); }},
        {"replaced by another file",
         [&](const std::string& p) {
             WriteWholeFile(p + ".new", other);
             std::filesystem::rename(p + ".new", p);
         }},
    };
    std::mt19937_64 rng(8);
    for (const auto& change : changes) {
        SCOPED_TRACE(change.What);
        const std::string path = dir / "changed.qel";
        WriteWholeFile(path, good);
        ASSERT_EQ(Outcome(path, records), "read");
        ASSERT_TRUE(OpenOk(path, records).FromCheckRecord());
        // File times move in clock ticks of a few milliseconds; the records' margin, which
        // these tests move out of the way, guards against changes within one tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        change.Change(path);
        const std::string whole = WholeOutcome(path);
        ASSERT_EQ(Outcome(path, records), whole);
        if (whole == "read") {
            // The whole check of the new version made its record.
            ExpectSameAnswers(path, rng, records, true);
        }
    }
}

// A record that is not intact, not of this file or does not fit the file is never trusted and
// never an error: the file gets a whole check and a new record.
TEST(CheckRecord, DamagedRecordsAreIgnored)
{
    TTempFolder dir;
    const TCheckRecordOptions records = RecordsIn(dir);
    const std::string path = dir / "t.qel";
    WriteTableFile(BlockyDocument(""), path);
    const std::string other = dir / "other.qel";
    WriteTableFile(BlockyDocument("x"), other);
    ASSERT_EQ(Outcome(path, records), "read");
    ASSERT_EQ(Outcome(other, records), "read");
    const std::string recordPath = CheckRecordPath(records.Folder, path);
    const std::string record = ReadWholeFile(recordPath);
    ASSERT_FALSE(record.empty());

    TFileIdentity identity;
    std::uint16_t version = 0;
    TRowIndex index;
    ASSERT_TRUE(DecodeCheckRecord(record, identity, version, index));
    // Intact records that do not fit the file: rows ending past the file, another count of
    // rows, another version.
    TRowIndex beyond = index;
    beyond.End = std::filesystem::file_size(path) + 1;
    TRowIndex fewer = index;
    fewer.Count -= 1;

    std::mt19937_64 rng(3);
    std::string garbage(record.size(), '\0');
    for (char& c : garbage)
        c = static_cast<char>(rng());
    std::string flipped = record;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
    const struct
    {
        const char* What;
        std::string Bytes;
    } damaged[] = {
        {"empty", ""},
        {"truncated", record.substr(0, record.size() / 2)},
        {"one byte short", record.substr(0, record.size() - 1)},
        {"a byte changed", flipped},
        {"garbage", garbage},
        {"another file's", ReadWholeFile(CheckRecordPath(records.Folder, other))},
        {"rows past the end", EncodeCheckRecord(identity, version, beyond)},
        {"a row fewer", EncodeCheckRecord(identity, version, fewer)},
        {"another version", EncodeCheckRecord(identity, 490, index)},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.What);
        WriteWholeFile(recordPath, d.Bytes);
        ExpectSameAnswers(path, rng, records, false);
        // Made again by that whole check.
        EXPECT_EQ(ReadWholeFile(recordPath), record);
    }
    // An intact record of the file's identity that fits but lies (made by hand: ordinary
    // writes change the identity) is trusted; rows read through it stay inside the rows.
    int trusted = 0;
    for (const std::size_t block : {std::size_t{1}, index.Offsets.size() - 1}) {
        for (const std::uint64_t by : {1u, 2u, 91u, 300u}) {
            TRowIndex shifted = index;
            shifted.Offsets[block] += by;
            WriteWholeFile(recordPath, EncodeCheckRecord(identity, version, shifted));
            const TTableFileView view = OpenOk(path, records);
            if (!view.FromCheckRecord())
                continue; // it did not fit after all
            ++trusted;
            std::size_t refused = 0;
            for (std::size_t i = 0; i < view.Count(); ++i) {
                try {
                    (void)view.Row(i);
                    (void)view.Note(i);
                } catch (const ETableFileError& e) {
                    EXPECT_NE(std::string(e.what()).find("changed after it was checked"),
                              std::string::npos);
                    ++refused;
                }
            }
            EXPECT_LT(refused, view.Count());
        }
    }
    EXPECT_GT(trusted, 4);

    // A folder of records that cannot be written to costs nothing but the record.
    std::filesystem::remove(recordPath);
    std::filesystem::permissions(records.Folder, std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_exec);
    if (access(records.Folder.c_str(), W_OK) != 0) {
        ExpectSameAnswers(path, rng, records, false);
        EXPECT_FALSE(std::filesystem::exists(recordPath));
    }
}

// Only a file whose times lie the margin before its check is remembered; the records are the
// user's own and their number is bounded.
TEST(CheckRecord, RecordsOnlyFilesOldEnough)
{
    TTempFolder dir;
    const std::string path = dir / "t.qel";
    WriteTableFile(BlockyDocument(""), path);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const TFileIdentity id = TFileIdentity::Of(st);
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(id.ChangedSeconds) +
            std::chrono::nanoseconds(id.ChangedNanoseconds)));

    TCheckRecordOptions records = RecordsIn(dir);
    const std::string recordPath = CheckRecordPath(records.Folder, path);
    records.Now = {};
    ASSERT_EQ(Outcome(path, records), "read"); // the real clock: just written
    EXPECT_FALSE(std::filesystem::exists(recordPath));
    records.Now = [&] { return changed + std::chrono::milliseconds(1999); };
    ASSERT_EQ(Outcome(path, records), "read");
    EXPECT_FALSE(std::filesystem::exists(recordPath));
    records.Now = [&] { return changed + std::chrono::seconds(2); };
    ASSERT_EQ(Outcome(path, records), "read");
    ASSERT_TRUE(std::filesystem::exists(recordPath));
    EXPECT_EQ(std::filesystem::status(recordPath).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(records.Folder).permissions(),
              std::filesystem::perms::owner_all);

    // Beyond the bound, the least recently used records go; the one just used stays.
    records.MaxRecords = 3;
    records.Now = RecordsIn(dir).Now;
    for (int n = 0; n < 5; ++n) {
        const std::string more = dir / ("more" + std::to_string(n) + ".qel");
        WriteTableFile(BlockyDocument(""), more);
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a later use time
        ASSERT_EQ(Outcome(more, records), "read");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(OpenOk(path, records).FromCheckRecord()) << n;
    }
    std::size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(records.Folder))
        kept += entry.path().extension() == ".rows" ? 1 : 0;
    EXPECT_EQ(kept, 3u);
}

// TALLYRATE_NO_CACHE turns the records off; XDG_CACHE_HOME, when absolute, says where they go.
TEST(CheckRecord, FolderFromTheEnvironment)
{
    const TScopedEnv home("HOME", "/home/someone");
    const TScopedEnv off("TALLYRATE_NO_CACHE", std::nullopt);
    const TScopedEnv cache("XDG_CACHE_HOME", "/var/cache/x");
    EXPECT_EQ(TCheckRecordOptions::FromEnvironment().Folder, "/var/cache/x/tallyrate");
    cache.Set("relative");
    EXPECT_EQ(TCheckRecordOptions::FromEnvironment().Folder, "/home/someone/.cache/tallyrate");
    cache.Set(std::nullopt);
    EXPECT_EQ(TCheckRecordOptions::FromEnvironment().Folder, "/home/someone/.cache/tallyrate");
    off.Set("0");
    EXPECT_FALSE(TCheckRecordOptions::FromEnvironment().Folder.empty());
    off.Set("1");
    EXPECT_TRUE(TCheckRecordOptions::FromEnvironment().Folder.empty());
}

} // namespace
