#include "TestSupport.h"
#include "engine/Errors.h"
#include "engine/TableClass.h"

#include <functional>
#include <string>
#include <vector>

namespace {

/// A 36-month loan with notes on rows 2, 10 and 30 (the last one freed and given again, so the
/// note store has a reused handle).
TQelTable NotedTable()
{
    TQelTable t;
    t.BuildFromSetup(DefaultLoanSetup());
    t.SetNote(2, "two");
    t.SetNote(10, "ten");
    t.SetNote(30, "thirty");
    t.SetNote(10, "");
    t.SetNote(20, "twenty");
    return t;
}

struct TEditCase
{
    const char* Name;
    std::size_t First; ///< the first row the edit may change
    std::size_t Count; ///< rows from First it may change
    std::function<void(TQelTable&)> Edit;
};

// Each edit is taken back by restoring a snapshot of its reach; the table must equal its copy
// in every field, notes and stale flags included.
TEST(TableSnapshotTest, RestoringTakesEveryEditBack)
{
    FormatSettingsGuard fmt;
    const std::vector<TEditCase> cases = {
        {"insert before a note", 2, TQelTable::kToEnd,
         [](TQelTable& t) {
             t.InsertInstalment(2, Ymd(2021, 2, 1), MoneyFromUnits(500), 10);
             t.Recalculate(2);
         }},
        {"delete noted rows", 2, TQelTable::kToEnd,
         [](TQelTable& t) {
             t.Recalculate(t.DeleteInstalments({2, 20, 21}));
         }},
        {"move a noted row back", 5, TQelTable::kToEnd,
         [](TQelTable& t) { t.Recalculate(t.SetDate(20, Ymd(2021, 5, 29))); }},
        {"rate change", 12, TQelTable::kToEnd,
         [](TQelTable& t) { t.Recalculate(t.ApplyRateChange(Ymd(2021, 12, 22), 7.5L)); }},
        {"settings from row 0", 0, TQelTable::kToEnd,
         [](TQelTable& t) {
             t.SetPV(TMoney(1));
             t.SetCompoundFreq(TCompoundFreq::Daily);
             t.SetShortDesc("CHANGED");
             t.SetPassword("secret");
             t.Recalculate(1);
         }},
        {"a note alone", 30, 1, [](TQelTable& t) { t.SetNote(30, "changed"); }},
        {"stale flags only", 36, 0, [](TQelTable& t) { t.SetDaysInYr(TDaysInYear::Days360); }},
    };
    for (const TEditCase& c : cases) {
        TQelTable table = NotedTable();
        const TQelTable copy = table;
        const TTableSnapshot snapshot = table.TakeSnapshot(c.First, c.Count);
        EXPECT_EQ(table.SnapshotBytes(c.First, c.Count), snapshot.Bytes()) << c.Name;
        c.Edit(table);
        const TQelTable edited = table;
        // Exchanging puts the old state in and keeps the edited one, both ways.
        TTableSnapshot exchanged = snapshot;
        table.SwapSnapshot(exchanged);
        ExpectSameTable(copy, table, std::string(c.Name) + ", exchanged");
        table.SwapSnapshot(exchanged);
        ExpectSameTable(edited, table, std::string(c.Name) + ", exchanged back");
        table.RestoreSnapshot(snapshot);
        ExpectSameTable(copy, table, c.Name);
        // The restored notes live in the store like any other: they can be changed and freed.
        table.SetNote(2, "");
        EXPECT_EQ(table.GetNote(2), "") << c.Name;
        EXPECT_EQ(table.NoteCount(), copy.NoteCount() - (copy.GetNote(2).empty() ? 0 : 1))
            << c.Name;
    }
}

TEST(TableSnapshotTest, SnapshotHoldsOnlyItsRows)
{
    const TQelTable table = NotedTable();
    const TTableSnapshot tail = table.TakeSnapshot(30);
    EXPECT_EQ(tail.RowCount(), table.Count() - 30);
    EXPECT_TRUE(tail.ToEnd());
    const TTableSnapshot none = table.TakeSnapshot(table.Count());
    EXPECT_EQ(none.RowCount(), 0U);
    EXPECT_LT(none.Bytes(), tail.Bytes());
    EXPECT_THROW((void)table.TakeSnapshot(table.Count() + 1), std::logic_error);
    EXPECT_THROW((void)table.TakeSnapshot(30, 10), std::logic_error);
}

// The reproducer of a half-changed table: a new instalment of 5,000 early in a long daily loan
// drives the balance negative and then past the money range; the recalculation raises part of
// the way. The snapshot of the edit's reach puts the table back exactly.
TEST(TableSnapshotTest, FailedEditIsTakenBackExactly)
{
    TQelTable table;
    table.BuildFromSetup(CreepingDailySetup(560));
    table.SetNote(7, "kept");
    const TQelTable copy = table;
    const TDate date = table.GetDate(5);
    const std::size_t first = table.FirstRowAfter(date);
    ASSERT_EQ(first, 6U);
    const TTableSnapshot snapshot = table.TakeSnapshot(first);
    EXPECT_THROW(
        {
            table.InsertInstalment(first, date, MoneyFromUnits(5000), 5);
            table.Recalculate(first);
        },
        EMathError);
    table.RestoreSnapshot(snapshot);
    ExpectSameTable(copy, table, "after the failed insert");
}

} // namespace
