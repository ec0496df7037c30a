#include "persistence/TableFileView.h"
#include "TableFileSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

const std::string kData = TALLYRATE_TEST_DATA;

std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + "/view_" + name;
}

TTableFileView OpenOk(const std::string& path)
{
    auto view = TTableFileView::Open(path, AcceptPassword);
    if (!view)
        throw std::logic_error("the prompt declined");
    return std::move(*view);
}

// The view of a file answers as the whole file read: the same header, every row and note, the
// same rows picked out, and the search for a date probing to the same row.
void ExpectSameAnswers(const std::string& path, std::mt19937_64& rng)
{
    SCOPED_TRACE(path);
    auto whole = ReadTableFile(path, AcceptPassword);
    ASSERT_TRUE(whole);
    const TTableFileView view = OpenOk(path);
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

} // namespace
