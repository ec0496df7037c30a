/*
 * Tests the editing document: each edit, whether a command or a note, text, layout or setting,
 * goes through TTableDocument, which records an undo step, reports the change to its listeners and
 * tracks whether the state differs from the one read or last saved. Save, Save As and close read
 * their answers from a TAnsweringPrompter script and write to a TMemoryStore, so no real file or
 * window is involved. Most tests start from NotedDocument and check the outcome with
 * ExpectSameDocument, which compares every part of two documents. CommandCases drives the undo and
 * redo test; the other tests cover refusals, random sequences, the history budget, merged typing
 * and the save and close prompts.
 */
#include "models/TableDocument.h"
#include "ModelTestSupport.h"
#include "engine/Errors.h"
#include "models/EditFieldModel.h"
#include "models/NewInstalmentModel.h"
#include "models/NewIntRateModel.h"
#include "models/PasswordModel.h"
#include "models/SetBalanceModel.h"
#include "models/TableDocumentStore.h"
#include "models/TableSetupOptionsModel.h"

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

/// A 36-month loan read from "/loans/loan.qel" (not new, not modified), with notes on rows 2,
/// 10 and 20, two texts and a title.
TQelDocument NotedDocument()
{
    // Each call builds a fresh document, so no test sees another test's edits.
    TQelDocument d;
    d.Table.BuildFromSetup(DefaultLoanSetup());
    // Not new, so a plain Save writes under the file name without asking for one; SaveDecisions
    // and FailedWriteChangesNothing change this.
    d.Table.SetIsNew(false);
    d.Table.SetFileName("/loans/loan.qel");
    d.Table.SetShortDesc("A LOAN");
    // The noted rows are ones the commands touch: row 10 is modified, row 20 is moved, and rows 2
    // and 10 are deleted, so notes must travel or vanish with their rows and come back on undo.
    d.Table.SetNote(2, "two");
    d.Table.SetNote(10, "ten");
    d.Table.SetNote(20, "twenty");
    // Index 0 is the text that TypingMergesIntoOneStep reads back as TNoteText::Lender; its last
    // undo expects "The bank".
    d.Texts[0] = "The bank";
    d.Texts[4] = "No warranty";
    return d;
}

// `what` labels each failure; layouts and accumulation settings are compared with == inside
// EXPECT_TRUE, so a failure there shows only the label, not the values.
void ExpectSameDocument(const TQelDocument& want, const TQelDocument& got, const std::string& what)
{
    ExpectSameTable(want.Table, got.Table, what);
    EXPECT_EQ(got.Texts, want.Texts) << what;
    EXPECT_TRUE(got.Layouts == want.Layouts) << what;
    EXPECT_TRUE(got.CumulSettings == want.CumulSettings) << what;
}

/// The selection of rows first..last.
TRowIntervals Rows(int first, int last)
{
    // One inclusive interval: Rows(5, 7) selects three rows, matching the selection count of 3
    // given to ModifyOf.
    return {{first, last}};
}

// Presets the model from row `first` (date, amount in units, nominal rate and the table's start
// date), so a case changes only the field it calls a ...Changed method on; selCount is the number
// of selected rows.
TModifyInstalmentModel ModifyOf(const TQelTable& t, int selCount, std::size_t first)
{
    TModifyInstalmentModel m;
    m.Preset(selCount, t.GetDate(first), MoneyToUnits(t.GetAmount(first)), t.GetNominalRate(first),
             t.StartDate());
    return m;
}

// UndoName is the label expected for the undo step after Run and for the redo step after the undo;
// Run does the command and checks its direct result.
struct TCommandCase
{
    const char* Name;
    const char* UndoName;
    std::function<void(TTableDocument&)> Run;
};

// Each case runs on a fresh NotedDocument, where row 36 is the last row (the refused Recast(36)
// below says no instalment follows it).
std::vector<TCommandCase> CommandCases()
{
    return {
        {"insert", "New Installments",
         [](TTableDocument& d) {
             TNewInstalmentModel m;
             m.Preset(Ymd(2021, 6, 1), 500, 10);
             const TRowEditResult r = d.NewInstalments(m);
             EXPECT_EQ(r.FirstRow, 6U); // after the instalment of the same date
             EXPECT_EQ(r.RowsAdded, 1);
         }},
        {"insert series", "New Installments",
         [](TTableDocument& d) {
             TNewInstalmentModel m;
             m.Preset(Ymd(2021, 3, 15), 100, 9);
             // Every 2 weeks for 3 months from 15 March gives 15 and 29 March, 12 and 26 April, 10
             // and 24 May and 7 June; the next date, 21 June, is past 15 June, so seven rows are
             // added.
             m.SetRepeat(true);
             m.SetEveryCount(2);
             m.SetEveryType(TRepeatUnit::Weeks);
             m.SetUseFor(true);
             m.SetDurationCount(3);
             m.SetDurationType(TDurationUnit::Months);
             EXPECT_EQ(d.NewInstalments(m).RowsAdded, 7);
         }},
        {"modify one", "Modify Installments",
         [](TTableDocument& d) {
             // Row 10 carries the note "ten", so undo must restore the amount and keep the note in
             // place.
             TModifyInstalmentModel m = ModifyOf(d.Table(), 1, 10);
             m.AmountChanged(400);
             ASSERT_TRUE(d.ModifyInstalments(m, Rows(10, 10)));
         }},
        {"modify several", "Modify Installments",
         [](TTableDocument& d) {
             TModifyInstalmentModel m = ModifyOf(d.Table(), 3, 5);
             m.AmountChanged(300);
             m.RateChanged(8, true);
             ASSERT_TRUE(d.ModifyInstalments(m, Rows(5, 7)));
         }},
        {"move a noted row before others", "Modify Installments",
         [](TTableDocument& d) {
             // Row 20 carries "twenty"; the move checks that the note follows the row to its new
             // index.
             TModifyInstalmentModel m = ModifyOf(d.Table(), 1, 20);
             m.DateChanged(Ymd(2021, 5, 20));
             const auto r = d.ModifyInstalments(m, Rows(20, 20));
             ASSERT_TRUE(r);
             // 20 May falls between rows 4 (1 May) and 5 (1 June).
             EXPECT_EQ(r->MovedTo, 5U);
             EXPECT_EQ(d.Table().GetNote(5), "twenty");
         }},
        {"delete a discontiguous selection", "Delete Installments",
         [](TTableDocument& d) {
             // Intervals are inclusive: {2, 3} is 2 rows, {10, 10} is 1 and {34, 36} is 3, so 6
             // rows go and the lowest deleted row, 2, is reported; the notes "two" and "ten" go
             // with them.
             const TRowEditResult r = d.DeleteInstalments({{2, 3}, {10, 10}, {34, 36}});
             EXPECT_EQ(r.FirstRow, 2U);
             EXPECT_EQ(r.RowsAdded, -6);
         }},
        {"rate change between rows", "New Interest Rate",
         [](TTableDocument& d) {
             TNewIntRateModel m;
             // Row -1 with a date places the rate change by date alone; the default loan has one
             // rate, so the table grows to two.
             m.Preset(d.Table(), -1, Ymd(2022, 8, 10));
             m.SetRate(6);
             EXPECT_EQ(d.NewIntRate(m).RowsAdded, 1);
             EXPECT_EQ(d.Table().IntRates().size(), 2U);
         }},
        {"bring balance to", "Bring Balance To",
         [](TTableDocument& d) {
             TSetBalanceModel m(d.Table(), 12);
             m.SetBalance(5000);
             d.BringBalanceTo(m);
         }},
        {"pay off early", "Pay Off Early",
         [](TTableDocument& d) {
             // Down to a final value of 5,000.00: the rows after the first below it go.
             const std::size_t row = d.PayOffEarly(MoneyFromUnits(5000));
             // The returned row is the one where the balance first reaches the value; every later
             // row is removed, so it becomes the last row.
             EXPECT_EQ(d.Table().Count(), row + 1);
             EXPECT_EQ(d.Table().FinalBalance(), MoneyFromUnits(5000));
         }},
        {"recast", "Recast from row 12",
         [](TTableDocument& d) {
             // The returned level is the amount given to the first instalment after row 12, and
             // the final balance lands on the 1,000.00 target.
             const TMoney level = d.Recast(12, MoneyFromUnits(1000));
             EXPECT_EQ(d.Table().GetAmount(13), level);
             EXPECT_EQ(d.Table().FinalBalance(), MoneyFromUnits(1000));
         }},
        {"properties with the present value", "Properties",
         [](TTableDocument& d) {
             TTableSetupOptionsModel m;
             m.Fill(TTableSetupOptionsModel::FromTable(d.Table()), d.Table().GetDate(1));
             m.SetPresentValue(12000);
             m.SetCompoundFreq(TCompoundFreq::Daily);
             // True here when the present value and compounding change, false below when only the
             // loan kind changes; both cases still record a Properties step, which the main test
             // checks.
             EXPECT_TRUE(d.EditProperties(m));
         }},
        {"properties with the kind only", "Properties",
         [](TTableDocument& d) {
             TTableSetupOptionsModel m;
             m.Fill(TTableSetupOptionsModel::FromTable(d.Table()), d.Table().GetDate(1));
             m.SetAmortType(TAmortType::CarLoan);
             EXPECT_FALSE(d.EditProperties(m));
         }},
        {"password", "Password",
         [](TTableDocument& d) {
             // Empty current password; the new password and its verification match, so the edit is
             // accepted.
             TPasswordModel m("");
             m.NewPasswordEdited("secret");
             m.VerifyEdited("secret");
             EXPECT_TRUE(d.EditPassword(m));
         }},
        {"note", "Installment Note", [](TTableDocument& d) { d.SetNote(10, "changed"); }},
        {"short description", "Short Description",
         [](TTableDocument& d) { EXPECT_EQ(d.SetShortDesc("new title"), "NEW TITLE"); }},
        {"text", "Notes", [](TTableDocument& d) { d.SetText(TNoteText::Borrower, "Ann"); }},
        {"layout", "Move Column",
         [](TTableDocument& d) {
             // Swaps the first two columns of the rate list's layout; the step name is passed in
             // by the caller.
             TListLayout layout = d.Document().Layout(TListKind::IntRates);
             std::swap(layout.Columns[0], layout.Columns[1]);
             d.SetLayout(TListKind::IntRates, layout, "Move Column");
         }},
        {"accumulation periods", "Accumulation Periods",
         [](TTableDocument& d) {
             TCumulSettings s;
             s.StartMonth = 3;
             d.SetCumulSettings(s);
         }},
    };
}

// Every command is undone and redone; the document equals its copy from before the command
// after the undo and its copy from after the command after the redo, field by field.
TEST(TableDocumentTest, EveryCommandIsUndoneAndRedone)
{
    FormatSettingsGuard fmt;
    TMemoryStore store;
    for (const TCommandCase& c : CommandCases()) {
        // The store is shared but nothing is saved here; the document is rebuilt for every case.
        TTableDocument doc(NotedDocument(), store, nullptr);
        const TQelDocument before = doc.Document();
        std::vector<TDocumentChange> changes;
        // Only the first of the six callbacks, the change report, is set: the command, its undo
        // and its redo each report once, giving the three changes checked below.
        doc.AddListener(
            {[&](const TDocumentChange& ch) { changes.push_back(ch); }, {}, {}, {}, {}, {}});
        c.Run(doc);
        ASSERT_TRUE(doc.CanUndo()) << c.Name;
        EXPECT_EQ(doc.UndoName(), c.UndoName) << c.Name;
        EXPECT_TRUE(doc.Modified()) << c.Name;
        EXPECT_TRUE(doc.Table().Modified()) << c.Name;
        const TQelDocument after = doc.Document();

        const auto undone = doc.Undo();
        ASSERT_TRUE(undone) << c.Name;
        ExpectSameDocument(before, doc.Document(), std::string(c.Name) + ", undone");
        // NotedDocument is read unmodified, so undoing the only step returns to the read state and
        // clears Modified.
        EXPECT_FALSE(doc.Modified()) << c.Name << ": back at the state read";
        EXPECT_EQ(doc.RedoName(), c.UndoName) << c.Name;
        EXPECT_FALSE(doc.CanUndo()) << c.Name;

        const auto redone = doc.Redo();
        ASSERT_TRUE(redone) << c.Name;
        ExpectSameDocument(after, doc.Document(), std::string(c.Name) + ", redone");
        EXPECT_TRUE(doc.Modified()) << c.Name;
        // The undo and the redo report the same rows as the command did.
        ASSERT_EQ(changes.size(), 3U) << c.Name;
        EXPECT_EQ(undone->FirstRow, changes[0].FirstRow) << c.Name;
        EXPECT_EQ(redone->FirstRow, changes[0].FirstRow) << c.Name;

        // A second undo after the redo checks that the round trip can be repeated.
        doc.Undo();
        ExpectSameDocument(before, doc.Document(), std::string(c.Name) + ", undone again");
    }
}

// A refused payoff or recast changes nothing and leaves no step to undo.
TEST(TableDocumentTest, RefusedPayOffAndRecastKeepTheDocument)
{
    FormatSettingsGuard fmt;
    TMemoryStore store;
    TTableDocument doc(NotedDocument(), store, nullptr);
    const TQelDocument before = doc.Document();
    // No balance falls to -1.00, so the payoff is refused; Recast(36) is refused because row 36 is
    // the last row. Both must raise before touching the document or the history.
    ExpectError<EQelError>([&] { (void)doc.PayOffEarly(MoneyFromUnits(-1)); },
                           "The balance never reaches the final value of -1.00: no installment "
                           "pays the loan off");
    ExpectError<EQelError>([&] { (void)doc.Recast(36); },
                           "No installment follows row 36 to recast");
    ExpectSameDocument(before, doc.Document(), "refused");
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.Modified());
}

// Random sequences of commands, some refused on the way: each refusal leaves the document as it
// was, undoing everything gives the original back and redoing everything the final state.
TEST(TableDocumentTest, RandomSequencesUndoToTheStart)
{
    FormatSettingsGuard fmt;
    TMemoryStore store;
    // Fixed seeds make each sequence repeatable; the seed appears in every failure label.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 rng(seed);
        TTableDocument doc(NotedDocument(), store, nullptr);
        const TQelDocument original = doc.Document();
        // Both bounds are inclusive.
        const auto pick = [&rng](std::size_t low, std::size_t high) {
            return std::uniform_int_distribution<std::size_t>(low, high)(rng);
        };
        // Counts only commands that added a history step; a command merged into an earlier step or
        // refused adds none, so after undoing everything RedoCount must equal this count.
        int done = 0;
        for (int step = 0; step < 20; ++step) {
            const TQelDocument before = doc.Document();
            const std::size_t undoCount = doc.UndoCount();
            // A reference to the live table, so the row count and dates are read again at the
            // start of every step.
            const TQelTable& t = doc.Table();
            const std::size_t last = t.Count() - 1;
            const std::size_t kind = pick(0, 7);
            const std::string what = "seed " + std::to_string(seed) + " step " +
                                     std::to_string(step) + " kind " + std::to_string(kind);
            try {
                switch (kind) {
                case 0: {
                    TNewInstalmentModel m;
                    m.Preset(t.GetDate(pick(0, last)), 250, 10);
                    (void)doc.NewInstalments(m);
                    break;
                }
                case 1: {
                    // continue inside the switch skips to the next step of the for loop, bypassing
                    // the history count below.
                    if (last < 1)
                        continue;
                    const std::size_t row = pick(1, last);
                    TModifyInstalmentModel m = ModifyOf(t, 1, row);
                    m.DateChanged(t.GetDate(pick(0, last)));
                    (void)doc.ModifyInstalments(m, Rows(int(row), int(row)));
                    break;
                }
                case 2: {
                    if (last < 3)
                        continue;
                    // a + 2 is at most last; two rows with one kept between them make a selection
                    // that is not contiguous.
                    const int a = int(pick(1, last - 2));
                    (void)doc.DeleteInstalments({{a, a}, {a + 2, a + 2}});
                    break;
                }
                case 3: {
                    TNewIntRateModel m;
                    // Sometimes outside the allowed dates: refused.
                    m.Preset(t, -1, t.GetDate(pick(0, last)));
                    m.SetRate(static_cast<long double>(pick(1, 20)));
                    (void)doc.NewIntRate(m);
                    break;
                }
                case 4: {
                    // Any row, with a target balance from 0 to 9000.
                    TSetBalanceModel m(t, pick(0, last));
                    m.SetBalance(static_cast<long double>(pick(0, 9000)));
                    doc.BringBalanceTo(m);
                    break;
                }
                case 5:
                    doc.SetNote(pick(0, last), "note " + std::to_string(step));
                    break;
                case 6: {
                    TTableSetupOptionsModel m;
                    m.Fill(TTableSetupOptionsModel::FromTable(t),
                           t.Count() > 1 ? std::optional(t.GetDate(1)) : std::nullopt);
                    // Toggling interest rounding makes every properties edit change something.
                    m.SetIntRounding(!t.IntRounding());
                    (void)doc.EditProperties(m);
                    break;
                }
                default: {
                    if (last < 1)
                        continue;
                    // Preset from row 1 for a two-row selection; the new amount from 0 to 900 goes
                    // to rows 1 and 2, or to row 1 alone when it is the last row.
                    TModifyInstalmentModel m = ModifyOf(t, 2, 1);
                    m.AmountChanged(static_cast<long double>(pick(0, 900)));
                    (void)doc.ModifyInstalments(m, Rows(1, int(std::min<std::size_t>(2, last))));
                    break;
                }
                }
            } catch (const EQelError&) {
                // A refusal must leave both the document and the length of its history untouched.
                ExpectSameDocument(before, doc.Document(), what + ", refused");
                EXPECT_EQ(doc.UndoCount(), undoCount) << what;
                continue;
            }
            if (doc.UndoCount() > undoCount)
                ++done;
        }
        const TQelDocument final = doc.Document();
        while (doc.CanUndo())
            doc.Undo();
        // The document was read unmodified, so undoing every step must also clear Modified.
        ExpectSameDocument(original, doc.Document(), "seed " + std::to_string(seed) + ", undone");
        EXPECT_FALSE(doc.Modified());
        EXPECT_EQ(doc.RedoCount(), std::size_t(done));
        while (doc.CanRedo())
            doc.Redo();
        ExpectSameDocument(final, doc.Document(), "seed " + std::to_string(seed) + ", redone");
    }
}

// The reproducer: a new instalment of 5,000 on row 5 of a long daily loan drives the balance
// past the money range; the command raises and the document is exactly as before, unmodified,
// with no step and no change reported.
TEST(TableDocumentTest, RaisingCommandLeavesTheDocumentAsItWas)
{
    TMemoryStore store;
    TQelDocument read;
    read.Table.BuildFromSetup(CreepingDailySetup(560));
    read.Table.SetIsNew(false);
    read.Table.SetNote(8, "kept");
    TTableDocument doc(std::move(read), store, nullptr);
    int changes = 0;
    // Counts calls to the first three callbacks; a failed command must trigger none of them.
    doc.AddListener({[&](const TDocumentChange&) { ++changes; },
                     [&](bool) { ++changes; },
                     [&] { ++changes; },
                     {},
                     {},
                     {}});
    const TQelDocument copy = doc.Document();
    TNewInstalmentModel m;
    m.Preset(doc.Table().GetDate(5), 5000, 5);
    // The overflow comes out as EMathError from the engine, not as a refusal.
    EXPECT_THROW((void)doc.NewInstalments(m), EMathError);
    ExpectSameDocument(copy, doc.Document(), "after the failed insert");
    EXPECT_FALSE(doc.Modified());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(changes, 0);
}

// A note edit of one row keeps only that row: its step is small, so a budget for three of them
// drops the oldest; a step larger than the whole budget asks first and then empties the history.
TEST(TableDocumentTest, BudgetDropsTheOldestSteps)
{
    TMemoryStore store;
    TTableDocument doc(NotedDocument(), store, nullptr);
    doc.SetNote(1, "one");
    // After one note edit, HistoryBytes measures the size of that single step.
    const std::size_t stepBytes = doc.HistoryBytes();
    ASSERT_GT(stepBytes, 0U);
    ASSERT_LT(stepBytes, 1000U) << "a note step keeps one row, not the table";
    // Room for three steps but not four: with 200-byte steps the budget is 700, three steps take
    // 600 and four would take 800.
    doc.SetUndoBudget(3 * stepBytes + stepBytes / 2);
    std::vector<TQelDocument> states;
    // states[i] is the document before the note on row 3 + i; of the six note steps, only those on
    // rows 5, 6 and 7 fit.
    for (std::size_t row = 3; row <= 7; ++row) {
        states.push_back(doc.Document());
        doc.SetNote(row, "row " + std::to_string(row));
    }
    EXPECT_EQ(doc.UndoCount(), 3U);
    EXPECT_LE(doc.HistoryBytes(), doc.UndoBudget());
    while (doc.CanUndo())
        doc.Undo();
    // The oldest steps went: undo stops at the state before the third-last note.
    ExpectSameDocument(states[2], doc.Document(), "undone as far as the budget allows");
    // Still modified: the dropped steps (notes on rows 1, 3 and 4) stay applied and cannot be
    // undone.
    EXPECT_TRUE(doc.Modified());

    // A whole-table edit does not fit: the window is asked, and Cancel changes nothing.
    std::vector<std::string> asked;
    bool allow = false;
    // Called with the step name when a step cannot be recorded; returning false cancels the
    // command.
    doc.ConfirmUnrecordable = [&](const std::string& name) {
        asked.push_back(name);
        return allow;
    };
    const TQelDocument before = doc.Document();
    TSetBalanceModel balance(doc.Table(), 0);
    balance.SetBalance(9000);
    // Setting the balance from row 0 rewrites the whole table, a step bigger than the budget.
    doc.BringBalanceTo(balance);
    ExpectSameDocument(before, doc.Document(), "cancelled");
    // The cancelled edit leaves the three redo steps from the undoing above.
    EXPECT_EQ(doc.RedoCount(), 3U);
    allow = true;
    // Allowed this time: the edit is applied without a step, and both undo and redo history are
    // emptied.
    doc.BringBalanceTo(balance);
    EXPECT_EQ(asked, (std::vector<std::string>{"Bring Balance To", "Bring Balance To"}));
    // The balance set on row 0 becomes the present value.
    EXPECT_EQ(doc.Table().PV(), MoneyFromUnits(9000));
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_EQ(doc.HistoryBytes(), 0U);
    EXPECT_TRUE(doc.Modified());
}

// Typing into one field makes one step, until the document is saved in between.
TEST(TableDocumentTest, TypingMergesIntoOneStep)
{
    TMemoryStore store;
    TAnsweringPrompter prompter;
    TTableDocument doc(NotedDocument(), store, &prompter);
    // Successive edits of the same text merge into one step.
    doc.SetText(TNoteText::Lender, "T");
    doc.SetText(TNoteText::Lender, "Th");
    doc.SetText(TNoteText::Lender, "The");
    EXPECT_EQ(doc.UndoCount(), 1U);
    // Saving ends the merge, so the next keystroke starts a new step.
    ASSERT_TRUE(doc.Save());
    doc.SetText(TNoteText::Lender, "They");
    EXPECT_EQ(doc.UndoCount(), 2U);
    doc.Undo();
    // The first undo returns to the saved text, so Modified is cleared; the second reaches the
    // text read at the start, which differs from the saved one.
    EXPECT_EQ(doc.Document().Text(TNoteText::Lender), "The");
    EXPECT_FALSE(doc.Modified()) << "back at the saved state";
    doc.Undo();
    EXPECT_EQ(doc.Document().Text(TNoteText::Lender), "The bank");
    EXPECT_TRUE(doc.Modified());
}

// The exact text expected for a table of an older version, including its \r\n\n separator and the
// file name from NotedDocument.
const std::string kOlderQuestion =
    "Table \"/loans/loan.qel\" was created with an older version of Tallyrate. Once this table "
    "is saved with the current version, the original version will not be able to open it "
    "again. You can save it under a different name or in a different location to preserve its "
    "original format.\r\n\nSave \"/loans/loan.qel\" under its current name?";

// The save rules, answered from a script and written into memory.
TEST(TableDocumentTest, SaveDecisions)
{
    // Answers feed message boxes and Files feed file dialogs, in order; std::nullopt is a
    // cancelled dialog. Messages lists the texts shown other than the encoding warning.
    struct TCase
    {
        const char* Name;
        bool IsNew;
        std::uint16_t Version;
        std::string Note; ///< of row 3; a character outside Windows-1252 warns
        std::vector<TMessageAnswer> Answers;
        std::vector<std::optional<std::string>> Files;
        bool Saved;
        std::string WrittenAs; ///< empty: nothing written
        std::vector<std::string> Messages;
    };
    // Messages ending with this suffix are the encoding warning; they are checked for Yes/No
    // buttons and left out of Messages.
    const std::string warning = "\n\nSave the table anyway?";
    const std::vector<TCase> cases = {
        {"current version", false, 491, "", {}, {}, true, "/loans/loan.qel", {}},
        {"new asks for a name", true, 491, "", {}, {"/loans/new.qel"}, true, "/loans/new.qel", {}},
        {"new, name cancelled", true, 491, "", {}, {std::nullopt}, false, "", {}},
        {"older, Yes",
         false,
         490,
         "",
         {TMessageAnswer::Yes},
         {},
         true,
         "/loans/loan.qel",
         {kOlderQuestion}},
        {"older, No goes to Save As",
         false,
         490,
         "",
         {TMessageAnswer::No},
         {"/loans/copy.qel"},
         true,
         "/loans/copy.qel",
         {kOlderQuestion}},
        {"older, Cancel",
         false,
         490,
         "",
         {TMessageAnswer::Cancel},
         {},
         false,
         "",
         {kOlderQuestion}},
        {"warning, Yes",
         false,
         491,
         "snow \u2603",
         {TMessageAnswer::Yes},
         {},
         true,
         "/loans/loan.qel",
         {}},
        {"warning, No", false, 491, "snow \u2603", {TMessageAnswer::No}, {}, false, "", {}},
    };
    for (const TCase& c : cases) {
        TMemoryStore store;
        TAnsweringPrompter prompter;
        prompter.Answers.assign(c.Answers.begin(), c.Answers.end());
        prompter.FileAnswers.assign(c.Files.begin(), c.Files.end());
        TQelDocument read = NotedDocument();
        read.Table.SetIsNew(c.IsNew);
        read.Table.SetVersion(c.Version);
        read.Table.SetNote(3, c.Note);
        TTableDocument doc(std::move(read), store, &prompter);
        // One edit makes the document modified, so Modified afterwards tells whether the save went
        // through.
        doc.SetNote(4, "edited");
        std::vector<std::string> savedAs;
        doc.AddListener(
            {{}, {}, {}, {}, [&](const std::string& name) { savedAs.push_back(name); }, {}});
        EXPECT_EQ(doc.Save(), c.Saved) << c.Name;
        EXPECT_EQ(doc.Modified(), !c.Saved) << c.Name;
        if (c.WrittenAs.empty()) {
            EXPECT_TRUE(store.Files.empty()) << c.Name;
            EXPECT_EQ(doc.FileName(), "/loans/loan.qel") << c.Name;
        } else {
            EXPECT_EQ(store.Files.count(c.WrittenAs), 1U) << c.Name;
            EXPECT_EQ(doc.FileName(), c.WrittenAs) << c.Name;
            EXPECT_FALSE(doc.IsNew()) << c.Name;
            // Every write, Save As included, stamps the current file version.
            EXPECT_EQ(doc.Table().Version(), kQelVersion) << c.Name;
        }
        // Reported only when a file dialog supplied a name and the save went through: "new asks
        // for a name" and "older, No" report once; saves under the old name report nothing.
        EXPECT_EQ(savedAs.size(), c.Files.empty() || !c.Saved ? 0U : 1U) << c.Name;
        std::vector<std::string> shown;
        for (const auto& s : prompter.Shown)
            if (s.Text.size() < warning.size() ||
                s.Text.compare(s.Text.size() - warning.size(), warning.size(), warning) != 0)
                shown.push_back(s.Text);
            else
                EXPECT_EQ(s.Buttons, TMessageButtons::YesNo) << c.Name;
        EXPECT_EQ(shown, c.Messages) << c.Name;
        // Each shown message took exactly one answer; file dialogs are not counted in Shown.
        EXPECT_EQ(prompter.Shown.size(), c.Answers.size()) << c.Name;
    }
}

TEST(TableDocumentTest, CloseQueryAnswers)
{
    const std::string question =
        "Table \"/loans/loan.qel\" has changed!\r\nSave it before closing?";
    struct TCase
    {
        const char* Name;
        bool Edit;
        TMessageAnswer Answer;
        bool Closes;
        bool Written;
    };
    const std::vector<TCase> cases = {
        {"clean closes without asking", false, TMessageAnswer::OK, true, false},
        {"Yes saves, then closes", true, TMessageAnswer::Yes, true, true},
        {"No closes unsaved", true, TMessageAnswer::No, true, false},
        {"Cancel stays", true, TMessageAnswer::Cancel, false, false},
    };
    for (const TCase& c : cases) {
        TMemoryStore store;
        TAnsweringPrompter prompter;
        TTableDocument doc(NotedDocument(), store, &prompter);
        if (c.Edit) {
            doc.SetNote(4, "edited");
            prompter.Answers.push_back(c.Answer);
        }
        EXPECT_EQ(doc.CloseQuery(), c.Closes) << c.Name;
        // Only Yes writes a file.
        EXPECT_EQ(!store.Files.empty(), c.Written) << c.Name;
        ASSERT_EQ(prompter.Shown.size(), c.Edit ? 1U : 0U) << c.Name;
        if (c.Edit) {
            EXPECT_EQ(prompter.Shown[0].Text, question) << c.Name;
            EXPECT_EQ(prompter.Shown[0].Type, TMessageType::Confirmation) << c.Name;
            EXPECT_EQ(prompter.Shown[0].Buttons, TMessageButtons::YesNoCancel) << c.Name;
        }
    }
}

// A write that fails raises; the document stays modified under its old name, and Yes in the
// close query then keeps the window open.
TEST(TableDocumentTest, FailedWriteChangesNothing)
{
    TMemoryStore store;
    // Every write to the store fails while this is set.
    store.Fail = true;
    TAnsweringPrompter prompter;
    TQelDocument built = NotedDocument();
    built.Table.SetIsNew(true);
    // A new table with a bare name, which FullFileName joins to the default folder.
    built.Table.SetFileName("table1.qel");
    TTableDocument doc(std::move(built), store, &prompter);
    doc.DefaultFolder = [] { return std::string("/loans"); };
    EXPECT_EQ(doc.FullFileName(), (std::filesystem::path("/loans") / "table1.qel").string());
    prompter.FileAnswers.push_back("/loans/first.qel");
    // A new document's Save asks for a name and then writes; the failed write leaves its name,
    // Modified and IsNew as they were.
    EXPECT_THROW((void)doc.Save(), EQelError);
    EXPECT_EQ(doc.FileName(), "table1.qel");
    EXPECT_TRUE(doc.Modified());
    EXPECT_TRUE(doc.IsNew());
    // Save As offered the provisional name in the default folder.
    store.Fail = false;
    // Save As consumes a second file answer.
    prompter.FileAnswers.push_back("/loans/first.qel");
    EXPECT_TRUE(doc.SaveAs());
    EXPECT_FALSE(doc.Modified());
    EXPECT_FALSE(doc.IsNew());
    // An edit after the save marks the document modified; its undo returns to the saved state.
    doc.SetNote(5, "after");
    EXPECT_TRUE(doc.Modified());
    doc.Undo();
    // The undo returns to the state just saved, so Modified is cleared; the redo sets it again.
    EXPECT_FALSE(doc.Modified());
    doc.Redo();
    EXPECT_TRUE(doc.Modified());
}

} // namespace
