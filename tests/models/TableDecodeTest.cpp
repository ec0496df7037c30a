#include "models/TableDecode.h"
#include "TestSupport.h"
#include "persistence/TableFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

bool Accept(const std::string&, const std::string&)
{
    return true;
}

// A table read in slices is the table read whole: every row, every note (scrambled ones of a
// protected table too), the texts and the password, whatever the first and the slice sizes.
TEST(TableDecode, SlicesGiveTheWholeRead)
{
    TQelDocument doc;
    doc.Table.BuildFromSetup(DefaultLoanSetup());
    const std::size_t count = doc.Table.Count();
    doc.Table.SetNote(0, "first");
    doc.Table.SetNote(4, "fifth é");
    doc.Table.SetNote(count - 1, "last");
    doc.Texts[static_cast<int>(TNoteText::Borrower)] = "borrower";
    // A folder of this run's own: another run's file of the same name in the shared temporary
    // folder could change under the mapping.
    const TTempFolder dir;
    for (const bool protect : {false, true}) {
        TQelDocument written = doc;
        if (protect)
            (void)written.Table.SetPassword("pw");
        const std::string path = dir / "decode.qel";
        WriteWholeFile(path, TableFileBytes(written));
        const TQelDocument whole = *ReadTableFile(path, Accept);
        for (const auto& [first, slice] : {std::pair<std::size_t, std::size_t>{0, 1},
                                           {1, 7},
                                           {5, count},
                                           {count, 1},
                                           {count + 10, 3}}) {
            SCOPED_TRACE(testing::Message() << protect << " " << first << " " << slice);
            std::optional<TTableDecode> decode = TTableDecode::Open(path, Accept);
            ASSERT_TRUE(decode);
            EXPECT_EQ(decode->Count(), count);
            TQelDocument read = decode->Start(first);
            EXPECT_EQ(read.Table.Count(), std::min(first, count));
            EXPECT_EQ(decode->Done(), first >= count);
            std::size_t steps = 0;
            while (!decode->Continue(read.Table, slice))
                ++steps;
            EXPECT_LE(steps, count / slice + 1);
            ASSERT_EQ(read.Table.Count(), count);
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(read.Table.Rows()[i].ToRecord(), whole.Table.Rows()[i].ToRecord());
                EXPECT_EQ(read.Table.GetNote(i), whole.Table.GetNote(i));
            }
            EXPECT_EQ(read.Texts, whole.Texts);
            EXPECT_EQ(read.Table.HasPassword(), protect);
            EXPECT_EQ(read.Table.GetPassword(), whole.Table.GetPassword());
            EXPECT_FALSE(read.Table.Modified());
        }
    }
}

// A declined password opens nothing; a damaged file raises the whole read's error.
TEST(TableDecode, RefusesAsTheWholeRead)
{
    TQelDocument doc;
    doc.Table.BuildFromSetup(DefaultLoanSetup());
    (void)doc.Table.SetPassword("pw");
    const TTempFolder dir;
    const std::string path = dir / "decode-refused.qel";
    std::string bytes = TableFileBytes(doc);
    WriteWholeFile(path, bytes);
    EXPECT_FALSE(
        TTableDecode::Open(path, [](const std::string&, const std::string&) { return false; }));
    bytes.resize(bytes.size() - 3);
    WriteWholeFile(path, bytes);
    std::string whole;
    try {
        (void)ReadTableFile(path, Accept);
    } catch (const ETableFileError& e) {
        whole = e.what();
    }
    ASSERT_FALSE(whole.empty());
    try {
        (void)TTableDecode::Open(path, Accept);
        FAIL() << "a damaged file was opened";
    } catch (const ETableFileError& e) {
        EXPECT_EQ(std::string(e.what()), whole);
    }
}

} // namespace
