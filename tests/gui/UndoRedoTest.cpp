/*
 * GUI tests of undo and redo in the main window. Each test opens a table window through the test
 * fixture and adds an instalment through the Installments > New dialog. It then compares the
 * stored records, the list's cells, the Summary figures, the modified mark and the Edit menu texts
 * against snapshots taken before. The helpers take those snapshots whole, so one `==` or QCOMPARE
 * checks a whole state. The three scenarios are undo and redo by menu and keys (with notes and
 * memos), an undo budget that asks before a change that cannot be undone, and a failing command
 * that must leave the window as it was.
 */
#include "GuiTestSupport.h"
#include "app/MainForm.h"
#include "engine/TableClass.h"
#include "engine/Utilities.h"
#include "table/NewInstalmentForm.h"
#include "table/NoteMemo.h"
#include "widgets/nvrzListView.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <vector>

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

/// Every row of a table as stored, field by field.
std::vector<TInstalmentRec> Records(const TQelTable& table)
{
    // The vector is sized to Count() first so each row writes into its own slot through ToRecord;
    // the tests then compare two such vectors with ==.
    std::vector<TInstalmentRec> records(table.Count());
    for (std::size_t i = 0; i < table.Count(); ++i)
        table.Rows()[i].ToRecord(records[i]);
    return records;
}

/// What the schedule list shows: every cell's text, row by row.
QStringList ListTexts(const TnvrzListView* list)
{
    // Reads from the model rather than the view, so rows outside the viewport count too. Cells are
    // flattened row by row, so a changed row count shifts every later text and the comparison
    // fails.
    const QAbstractItemModel* model = list->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            texts << model->index(row, column).data().toString();
    return texts;
}

/// The figures of the Summary page, as shown.
QStringList SummaryTexts(const TfmTable* window)
{
    // The captions are fixed and in a fixed order, so two snapshots can be compared position by
    // position.
    QStringList texts;
    for (const char* caption : {"Future Value", "Principal", "Interest", "Total",
                                "Last installment date", "Number of installments"})
        texts << window->SummaryValue(QString::fromLatin1(caption));
    return texts;
}

/// The menu of the menu bar with this title.
QMenu* MenuOf(QMainWindow& form, const QString& title)
{
    // Matches the action text exactly, accelerator ampersand included, and returns the first hit.
    // It returns nullptr when no title matches, which the caller checks with QVERIFY.
    for (QAction* action : form.menuBar()->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

/// A long daily loan: 100,000.00 at 5 %, 13.6986 a day from 2 January 2000, compounded daily.
/// An instalment of 5,000 on row 5 turns the balance negative, and the interest on it grows
/// past the money range long before the last of its 204,000 rows.
TTableSetup CreepingDailySetup()
{
    TTableSetup s;
    s.PV = MoneyFromUnits(100000);
    s.NominalRate = 5;
    s.InstalAmt = MoneyFromUnits(13.6986L);
    s.Duration = 560;
    s.InstalFreq = TInstalFreq::Daily;
    s.CompoundFreq = TCompoundFreq::Daily;
    s.StartDate = EncodeDate(2000, 1, 1);
    s.FirstDueDate = EncodeDate(2000, 1, 2);
    s.SecondDueDate = EncodeDate(2000, 1, 3);
    // Runs after every field above is set, so it works on the finished setup.
    DeriveSetupRates(s);
    return s;
}

/// Adds one instalment of `amount` on the selected row's date through Installments > New.
void NewInstalmentThroughMenu(TfmMain& form, const QString& amount)
{
    // Set by the handler, so the test fails if the dialog never reached it.
    bool ran = false;
    OnDialog<TfmNewInstalment>(
        [&](TfmNewInstalment* d) {
            // Selecting all first makes the typed amount replace the dialog's value instead of
            // being appended to it.
            d->neInstalAmt->setFocus();
            d->neInstalAmt->selectAll();
            QTest::keyClicks(d->neInstalAmt, amount);
            d->bbOK->click();
        },
        &ran);
    // The handler is registered before the action fires, because the dialog opens from inside
    // trigger().
    form.miInstallNew->trigger();
    QVERIFY(ran);
}

} // namespace

class UndoRedoTest : public QObject
{
    Q_OBJECT

private slots:
    // One command is taken through undo and redo by menu, by keys and by toolbar. Note edits and
    // memo typing are checked as separate undo steps.
    void undoAndRedoThroughTheMenuAndTheKeys()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        TfmMain& form = main.Form;
        form.activateWindow();
        // Waits for activation so that the key sequences sent later reach the window's shortcuts.
        QVERIFY(QTest::qWaitForWindowActive(&form));

        // The Edit menu follows the Table menu; with nothing done it offers nothing.
        QStringList titles;
        for (QAction* action : form.menuBar()->actions())
            if (action->isVisible())
                titles << action->text();
        // Only the first four visible titles are checked, which pins Edit between Table and
        // Installments.
        QCOMPARE(titles.mid(0, 4),
                 (QStringList{QStringLiteral("&Application"), QStringLiteral("&Table"),
                              QStringLiteral("&Edit"), QStringLiteral("&Installments")}));
        QMenu* edit = MenuOf(form, QStringLiteral("&Edit"));
        QVERIFY(edit);
        QCOMPARE(edit->actions(), (QList<QAction*>{form.acEditUndo, form.acEditRedo}));
        QCOMPARE(form.acEditUndo->text(), QStringLiteral("&Undo"));
        QCOMPARE(form.acEditRedo->text(), QStringLiteral("&Redo"));
        QVERIFY(!form.acEditUndo->isEnabled());
        QVERIFY(!form.acEditRedo->isEnabled());
        // Shortcuts are compared with the platform's standard bindings rather than fixed keys, so
        // the check holds on any platform.
        QCOMPARE(form.acEditUndo->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
        QCOMPARE(form.acEditRedo->shortcuts(), QKeySequence::keyBindings(QKeySequence::Redo));
        // Here Redo is Ctrl+Shift+Z (and may have other keys too).
        QVERIFY(QKeySequence::keyBindings(QKeySequence::Redo)
                    .contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
        // The toolbar is found by object name. Each of its Undo and Redo buttons needs an icon, an
        // accessible name equal to the action's icon text, and a help page.
        auto* toolbar = form.findChild<QToolBar*>(QStringLiteral("RzToolbar2"));
        QVERIFY(toolbar);
        for (QAction* action : {form.acEditUndo, form.acEditRedo}) {
            auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
            QVERIFY(button);
            QVERIFY(!button->icon().isNull());
            QCOMPARE(button->accessibleName(), action->iconText());
            QVERIFY(!button->property("helpPage").toString().isEmpty());
        }

        // Saved, so that the modified mark can be seen to go and come.
        fx.Prompts.SaveAnswers = {fx.Path(QStringLiteral("undo.qel"))};
        // Saving clears Modified, so the test can show undo returning the table to the saved
        // state.
        form.acTableSave->trigger();
        QVERIFY(!main.Table().Modified());
        QVERIFY(!w->isWindowModified());
        QCOMPARE(w->spFileStatus->text(), QString());

        // Snapshot before the command. The one after it is taken below, and both are reused by
        // later undo and redo checks.
        const std::vector<TInstalmentRec> before = Records(main.Table());
        w->PageControl->setCurrentWidget(w->tsInstalments);
        const QStringList listBefore = ListTexts(w->lvInstalments);
        SelectRows(w->lvInstalments, {5});
        // Row 5 is selected, so the new instalment goes on that row's date.
        NewInstalmentThroughMenu(form, QStringLiteral("100"));
        QCOMPARE(main.Table().Count(), before.size() + 1);
        QCOMPARE(w->lvInstalments->model()->rowCount(), int(before.size()) + 1);
        QVERIFY(w->isWindowModified());
        QCOMPARE(w->spFileStatus->text(), QStringLiteral("Modified"));
        QCOMPARE(form.acEditUndo->text(), QStringLiteral("&Undo New Installments"));
        QCOMPARE(form.acEditUndo->toolTip(), QStringLiteral("Undo New Installments"));
        QVERIFY(form.acEditUndo->isEnabled());
        QCOMPARE(form.acEditRedo->text(), QStringLiteral("&Redo"));
        QVERIFY(!form.acEditRedo->isEnabled());
        const std::vector<TInstalmentRec> after = Records(main.Table());
        const QStringList listAfter = ListTexts(w->lvInstalments);
        Screenshot(&form, QStringLiteral("UndoRedo-EditMenu"));

        // Ctrl+Z on the list takes the command back: the rows and the list as they were, the
        // modified mark gone, the selection on the first row the command changed. (The
        // offscreen platform activates no window after a dialog: the user's click does.)
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        w->lvInstalments->setFocus();
        QTest::keySequence(w->lvInstalments, QKeySequence::Undo);
        QVERIFY(Records(main.Table()) == before);
        QCOMPARE(ListTexts(w->lvInstalments), listBefore);
        QVERIFY(!main.Table().Modified());
        QVERIFY(!w->isWindowModified());
        QCOMPARE(w->spFileStatus->text(), QString());
        QCOMPARE(form.acEditUndo->text(), QStringLiteral("&Undo"));
        QVERIFY(!form.acEditUndo->isEnabled());
        QCOMPARE(form.acEditRedo->text(), QStringLiteral("&Redo New Installments"));
        QVERIFY(form.acEditRedo->isEnabled());
        QCOMPARE(w->lvInstalments->SelectedCount(), 1);
        // Either of the two rows around the insertion is accepted as the first changed row.
        QVERIFY(w->lvInstalments->FirstSelectedRow() >= 5);
        QVERIFY(w->lvInstalments->FirstSelectedRow() <= 6);

        // Ctrl+Shift+Z does it again.
        QTest::keyClick(w->lvInstalments, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        // Redo must restore exactly the records and list cells captured right after the command.
        QVERIFY(Records(main.Table()) == after);
        QCOMPARE(ListTexts(w->lvInstalments), listAfter);
        QVERIFY(w->isWindowModified());
        QCOMPARE(w->spFileStatus->text(), QStringLiteral("Modified"));
        QCOMPARE(form.acEditUndo->text(), QStringLiteral("&Undo New Installments"));
        QVERIFY(!form.acEditRedo->isEnabled());

        // The selected row's note: undo takes it back and the pane shows the row's note again.
        SelectRows(w->lvInstalments, {3});
        // Typing in the note pane makes a note command of its own, named in the Undo text.
        w->moInstalmentNote->setFocus();
        QTest::keyClicks(w->moInstalmentNote, QStringLiteral("paid early"));
        QCOMPARE(Q(main.Table().GetNote(3)), QStringLiteral("paid early"));
        QCOMPARE(form.acEditUndo->text(), QStringLiteral("&Undo Installment Note"));
        w->lvInstalments->setFocus();
        form.acEditUndo->trigger();
        QCOMPARE(Q(main.Table().GetNote(3)), QString());
        QCOMPARE(w->moInstalmentNote->toPlainText(), QString());
        QCOMPARE(w->lvInstalments->FirstSelectedRow(), 3);
        // Undoing the note leaves the instalment rows as they were after the redo.
        QVERIFY(Records(main.Table()) == after);

        // In a memo Ctrl+Z is the memo's own: it takes typing back, not the table's command.
        w->PageControl->setCurrentWidget(w->tsNotes);
        // The third memo on the Notes page. Its text is checked against the document's third entry
        // in Texts.
        TNoteMemo* memo = w->Memos[2];
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("call back"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("call back"));
        QCOMPARE(form.acEditUndo->text(), QStringLiteral("&Undo Notes"));
        QTest::keySequence(memo, QKeySequence::Undo);
        // Only asserts that the text changed: the memo's own undo may take back just part of the
        // typing.
        QVERIFY(memo->toPlainText() != QStringLiteral("call back"));
        QVERIFY(Records(main.Table()) == after);
        // After the memo's own undo, the document's stored text still mirrors what the memo shows.
        QCOMPARE(Q(w->Document().Document().Texts[2]), memo->toPlainText());
        Screenshot(w, QStringLiteral("UndoRedo-Notes"));
        // The Edit menu's Undo takes the whole typing back as one step, then the command.
        form.acEditUndo->trigger();
        QCOMPARE(memo->toPlainText(), QString());
        QCOMPARE(form.acEditUndo->text(), QStringLiteral("&Undo New Installments"));
        form.acEditUndo->trigger();
        QVERIFY(Records(main.Table()) == before);
        QVERIFY(!w->isWindowModified());
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    // With an undo budget of 1 the command prompts before running, and once it runs no undo step
    // remains.
    void changeOverTheBudgetAsksFirst()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        w->Document().SetUndoBudget(1);
        const std::vector<TInstalmentRec> before = Records(main.Table());
        SelectRows(w->lvInstalments, {5});

        // Cancel: the command does not run.
        fx.Prompts.Answers = {TMessageAnswer::Cancel};
        NewInstalmentThroughMenu(main.Form, QStringLiteral("100"));
        // The Cancel answer is used up by this single prompt, and the table keeps its records.
        QCOMPARE(fx.Prompts.Asked, QStringList{QStringLiteral("This change cannot be undone.")});
        QVERIFY(Records(main.Table()) == before);

        // OK: it runs, and nothing is left to undo.
        fx.Prompts.Answers = {TMessageAnswer::OK};
        NewInstalmentThroughMenu(main.Form, QStringLiteral("100"));
        QCOMPARE(main.Table().Count(), before.size() + 1);
        // After OK the command ran, yet Undo is disabled and its text carries no command name.
        QVERIFY(!main.Form.acEditUndo->isEnabled());
        QCOMPARE(main.Form.acEditUndo->text(), QStringLiteral("&Undo"));
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    // An instalment whose computation fails must leave the table, the list, the Summary page, the
    // modified mark and the undo state unchanged.
    void failingCommandLeavesTheWindowAsItWas()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        // The wizard is replaced by a lambda returning the creeping setup, so New builds that
        // table without showing a dialog.
        main.Form.SetupWizard = [](QWidget*, const QString&) { return CreepingDailySetup(); };
        main.Form.acTableNew->trigger();
        TfmTable* w = main.Form.ActiveTableWindow();
        QVERIFY(w);
        fx.Prompts.SaveAnswers = {fx.Path(QStringLiteral("creeping.qel"))};
        // Saving first lets the test assert that the failure did not mark the table modified.
        main.Form.acTableSave->trigger();
        const TQelTable& t = *w->Table();
        QVERIFY(!t.Modified());

        w->PageControl->setCurrentWidget(w->tsSummary);
        const QStringList summaryBefore = SummaryTexts(w);
        w->PageControl->setCurrentWidget(w->tsInstalments);
        const std::vector<TInstalmentRec> before = Records(t);
        const int shownRows = w->lvInstalments->model()->rowCount();
        // The list shows every table row.
        QCOMPARE(shownRows, int(t.Count()));
        QStringList firstRows;
        // The cells of the first 12 rows are kept, alongside the row count, as the list's state to
        // compare after the failure.
        for (int row = 0; row < 12; ++row)
            for (int column = 0; column < w->lvInstalments->model()->columnCount(); ++column)
                firstRows << w->lvInstalments->model()->index(row, column).data().toString();

        SelectRows(w->lvInstalments, {5});
        fx.Prompts.Answers = {TMessageAnswer::OK};
        fx.Prompts.Asked.clear();
        // OK answers the error prompt; the assertion requires that message to be the only prompt.
        NewInstalmentThroughMenu(main.Form, QStringLiteral("5000"));
        QCOMPARE(fx.Prompts.Asked,
                 QStringList{QStringLiteral("Invalid floating point operation.")});

        // Records, row count, leading cells, modified flags, status text, Undo state and Summary
        // figures must all match the snapshots taken before the command.
        QVERIFY(Records(t) == before);
        QCOMPARE(w->lvInstalments->model()->rowCount(), shownRows);
        QStringList firstRowsAfter;
        for (int row = 0; row < 12; ++row)
            for (int column = 0; column < w->lvInstalments->model()->columnCount(); ++column)
                firstRowsAfter << w->lvInstalments->model()->index(row, column).data().toString();
        QCOMPARE(firstRowsAfter, firstRows);
        QVERIFY(!t.Modified());
        QVERIFY(!w->isWindowModified());
        QCOMPARE(w->spFileStatus->text(), QString());
        QVERIFY(!main.Form.acEditUndo->isEnabled());
        w->PageControl->setCurrentWidget(w->tsSummary);
        QCOMPARE(SummaryTexts(w), summaryBefore);
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }
};

// QTEST_MAIN supplies main() for this test class, and the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(UndoRedoTest)
#include "UndoRedoTest.moc"
