/*
 * GUI tests of the main window and its table windows, driven through the scripted prompter of
 * TGuiFixture. Each test builds its own fixture and a TMain. It queues the replies a dialog would
 * give in fx.Prompts (Answers for questions, SaveAnswers for save paths) before the action that
 * asks. It then checks the questions recorded in Asked and that Unexpected stays 0. New tables
 * skip the setup dialog and always come from SmallSetup, so the row and installment counts checked
 * below follow from that setup.
 */
#include "app/MainForm.h"
#include "GuiTestSupport.h"
#include "engine/TableClass.h"
#include "table/NoteMemo.h"
#include "widgets/nvrzListView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

#include "widgets/HelpForm.h"

namespace {

// Owns a TfmMain bound to the fixture's prompter; the constructor turns the splash off and
// replaces SetupWizard, so NewTable never opens the setup dialog and always builds SmallSetup().
struct TMain
{
    explicit TMain(TPrompter& prompter) : Form(prompter)
    {
        Form.SetShowSplash(false);
        // Both lambda arguments are ignored; every table created through this form gets the same
        // setup, which is what makes the fixed expectations such as 37 schedule rows and "36"
        // installments hold.
        Form.SetupWizard = [](QWidget*, const QString&) { return SmallSetup(); };
        Form.show();
    }
    // Returns null when no table window is open, which is why tests verify the pointer before
    // using it.
    TfmTable* Active() const { return Form.ActiveTableWindow(); }
    int Count() const { return int(Form.TableWindows().size()); }
    TfmMain Form;
};

} // namespace

class MainFormTest : public QObject
{
    Q_OBJECT

private slots:
    // Walks one table through its life: create, edit, save, duplicate, close all and reopen from
    // the recent list, checking menus and the status text at each step.
    void newSaveReopenAndDuplicate()
    {
        TGuiFixture fx;
        TMain main(fx.Prompts);
        QVERIFY(QTest::qWaitForWindowExposed(&main.Form));
        // With no table window open, the Installments menu is hidden and Close All is disabled;
        // both must switch on once a table exists.
        QVERIFY(!main.Form.miInstallments->menuAction()->isVisible());
        QVERIFY(!main.Form.acWindowCloseAll->isEnabled());
        Screenshot(&main.Form, QStringLiteral("MainForm-empty"));

        main.Form.NewTable(QString());
        TfmTable* w = main.Active();
        QVERIFY(w);
        // The three model testers live until the end of the test, so every later change to these
        // models (edits, save, duplicate) is checked for consistent model signals.
        QAbstractItemModelTester scheduleTester(w->lvInstalments->model());
        QAbstractItemModelTester ratesTester(w->lvIntRates->model());
        QAbstractItemModelTester cumulTester(w->lvCumulatives->model());
        // Unsaved tables are named tableN.qel, counting from 1; the duplicate below becomes
        // table2.qel.
        QCOMPARE(QString::fromStdString(w->Table()->FileName()), QStringLiteral("table1.qel"));
        QCOMPARE(w->spFileStatus->text(), QStringLiteral("New"));
        QCOMPARE(w->lvInstalments->model()->rowCount(), int(w->Table()->Count()));
        // The schedule shows one row more than the 36 installments reported in the summary, hence
        // 37.
        QCOMPARE(w->lvInstalments->model()->rowCount(), 37);
        QVERIFY(w->lvCumulatives->model()->rowCount() > 0);
        QVERIFY(main.Form.miInstallments->menuAction()->isVisible());
        QVERIFY(main.Form.acWindowCloseAll->isEnabled());

        // Every page, for the eye.
        for (int page = 0; page < w->PageControl->count(); ++page) {
            w->PageControl->setCurrentIndex(page);
            QCoreApplication::processEvents();
            Screenshot(&main.Form, QStringLiteral("TableForm-page%1").arg(page));
        }
        w->PageControl->setCurrentWidget(w->tsSummary);
        QCOMPARE(w->SummaryValue(QStringLiteral("Number of installments")), QStringLiteral("36"));
        QCOMPARE(w->SummaryValue(QStringLiteral("Duration")), QStringLiteral("3 years"));
        QCOMPARE(w->SummaryValue(QStringLiteral("Present Value")), QStringLiteral("10,000.00"));

        // Edits keep "New"; the first save clears it, the next edit shows "Modified".
        w->edShortDesc->setFocus();
        QTest::keyClicks(w->edShortDesc, QStringLiteral("x"));
        QCOMPARE(w->spFileStatus->text(), QStringLiteral("New"));
        // The typed lower-case x is stored as an upper-case X, so the short description is kept
        // upper-cased.
        QVERIFY(QString::fromStdString(w->Table()->ShortDesc()).endsWith(QLatin1Char('X')));
        const QString path = fx.Path(QStringLiteral("loan.qel"));
        // The queued path stands in for the file chosen in the save dialog; Save on a new table
        // asks for it.
        fx.Prompts.SaveAnswers.push_back(path);
        QVERIFY(w->Save());
        QVERIFY(QFile::exists(path));
        QCOMPARE(w->spFileStatus->text(), QString());
        QCOMPARE(main.Form.RecentFiles().Files(), QStringList{path});
        // Reopen entries are labelled with an accelerator digit from 0 followed by the full path.
        QCOMPARE(main.Form.miReopen[0]->text(), QStringLiteral("&0 ") + path);
        QVERIFY(!w->Table()->Modified());
        w->Memos[0]->setPlainText(QStringLiteral("Bank"));
        // Editing a note after the first save turns the status into "Modified" rather than "New".
        QCOMPARE(w->spFileStatus->text(), QStringLiteral("Modified"));

        // Duplicate: the next number, new and modified, notes copied, not in the recent list.
        main.Form.Duplicate();
        TfmTable* copy = main.Active();
        QVERIFY(copy != w);
        QCOMPARE(QString::fromStdString(copy->Table()->FileName()), QStringLiteral("table2.qel"));
        QCOMPARE(copy->spFileStatus->text(), QStringLiteral("New"));
        QVERIFY(copy->Table()->Modified());
        QCOMPARE(copy->Memos[0]->toPlainText(), QStringLiteral("Bank"));
        QCOMPARE(copy->Table()->Count(), w->Table()->Count());
        // The duplicate is never saved, so the recent list still holds only the first table's
        // path.
        QCOMPARE(main.Form.RecentFiles().Files().size(), 1);

        // Close all: the duplicate answers No, the first Yes (saved in place).
        fx.Prompts.Answers = {TMessageAnswer::No, TMessageAnswer::Yes};
        main.Form.CloseAll();
        // QTRY_COMPARE keeps processing events until the count reaches 0, because closing may
        // complete later in the event loop.
        QTRY_COMPARE(main.Count(), 0);
        QCOMPARE(fx.Prompts.Unexpected, 0);
        QTRY_VERIFY(!main.Form.miInstallments->menuAction()->isVisible());
        QVERIFY(!main.Form.acWindowCloseAll->isEnabled());

        // Reopen from the recent list: the saved note and title come back unmodified.
        main.Form.Reopen(0);
        TfmTable* again = main.Active();
        QVERIFY(again);
        QCOMPARE(again->Memos[0]->toPlainText(), QStringLiteral("Bank"));
        QVERIFY(!again->Table()->Modified());
        QCOMPARE(again->spFileStatus->text(), QString());
        QCOMPARE(again->lvInstalments->model()->rowCount(), 37);
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    // Covers the close question and the revert question asked when a file that is already open is
    // opened again.
    void closeQueryAndRevertQuestion()
    {
        TGuiFixture fx;
        TMain main(fx.Prompts);
        main.Form.NewTable(QString());
        TfmTable* w = main.Active();
        const QString path = fx.Path(QStringLiteral("q.qel"));
        fx.Prompts.SaveAnswers.push_back(path);
        QVERIFY(w->SaveAs());

        // Unchanged: closes without a question.
        QVERIFY(w->FormCloseQuery());
        QCOMPARE(fx.Prompts.Asked.size(), 0);

        // Modified: Cancel keeps it open and modified.
        w->Memos[2]->setPlainText(QStringLiteral("mine"));
        fx.Prompts.Answers = {TMessageAnswer::Cancel};
        // The close goes through the menu action, and processEvents lets it run before the window
        // count is checked.
        main.Form.acTableClose->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(main.Count(), 1);
        // The close question carries the full path and a CR LF line break.
        QCOMPARE(fx.Prompts.Asked.last(),
                 QStringLiteral("Table \"%1\" has changed!\r\nSave it before closing?").arg(path));

        // Opening the same file: No brings the open window forward and reads nothing.
        fx.Prompts.Answers = {TMessageAnswer::No};
        // True tells the caller the file is already open and must not be read again; the revert
        // question names only the file, not its directory.
        QVERIFY(main.Form.CheckAlreadyOpen(path));
        QCOMPARE(fx.Prompts.Asked.last(), QStringLiteral("Do you want to revert to saved q.qel?"));
        QCOMPARE(main.Count(), 1);
        // Yes discards that window without a save question and the file is read again.
        fx.Prompts.Answers = {TMessageAnswer::Yes};
        // After Yes the check returns false, so the caller goes on to open the file; the unsaved
        // note is gone because it never reached the file.
        QVERIFY(!main.Form.CheckAlreadyOpen(path));
        QVERIFY(main.Form.OpenTable(path));
        QTRY_COMPARE(main.Count(), 1);
        QCOMPARE(main.Active()->Memos[2]->toPlainText(), QString());
        QCOMPARE(fx.Prompts.Unexpected, 0);

        // A different file whose name differs only in case is not the open one.
        QVERIFY(!main.Form.CheckAlreadyOpen(fx.Path(QStringLiteral("Q.qel"))));
    }

    void failedSaveKeepsEverythingAsItWas()
    {
        TGuiFixture fx;
        TMain main(fx.Prompts);
        main.Form.NewTable(QString());
        TfmTable* w = main.Active();
        // The directory does not exist, so writing the file fails.
        fx.Prompts.SaveAnswers.push_back(fx.Path(QStringLiteral("missing/dir/x.qel")));
        // OK dismisses the error message the failed save shows.
        fx.Prompts.Answers = {TMessageAnswer::OK};
        QVERIFY(!w->SaveAs());
        QCOMPARE(fx.Prompts.Asked.size(), 1); // the error, ending with a full stop
        QVERIFY(fx.Prompts.Asked.last().endsWith(QLatin1Char('.')));
        // After the failure the name, the modified and new flags, the status and the empty recent
        // list are all as before the attempt.
        QCOMPARE(QString::fromStdString(w->Table()->FileName()), QStringLiteral("table1.qel"));
        QVERIFY(w->Table()->Modified());
        QVERIFY(w->Table()->IsNew());
        QCOMPARE(w->spFileStatus->text(), QStringLiteral("New"));
        QVERIFY(main.Form.RecentFiles().Files().isEmpty());
        // Closing still asks.
        fx.Prompts.Answers = {TMessageAnswer::Cancel};
        // Because the table is still modified, closing asks, and Cancel makes FormCloseQuery
        // return false.
        QVERIFY(!w->FormCloseQuery());
    }

    void openRefusesWhatIsNotATable()
    {
        TGuiFixture fx;
        TMain main(fx.Prompts);
        const QString junk = fx.Path(QStringLiteral("junk.qel"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Plain text written in place of a table file, under a .qel name.
        file.write("not a table file at all");
        file.close();
        fx.Prompts.Answers = {TMessageAnswer::OK};
        QVERIFY(!main.Form.OpenTable(junk));
        QCOMPARE(main.Count(), 0);
        // Exactly one message, the refusal; no window opens and the path is not added to the
        // recent list.
        QCOMPARE(fx.Prompts.Asked.size(), 1);
        QVERIFY(fx.Prompts.Asked.last().contains(QStringLiteral("is not a Tallyrate table file")));
        QVERIFY(main.Form.RecentFiles().Files().isEmpty());
    }

    void recentListRules()
    {
        TGuiFixture fx;
        TRecentFiles recent;
        // Eleven additions to a list that holds at most 10: the newest comes first and the oldest,
        // f0, is dropped.
        for (int i = 0; i < 11; ++i)
            recent.Add(fx.Path(QStringLiteral("f%1.qel").arg(i)));
        QCOMPARE(recent.Files().size(), 10);
        QCOMPARE(recent.Files().first(), fx.Path(QStringLiteral("f10.qel")));
        QVERIFY(!recent.Files().contains(fx.Path(QStringLiteral("f0.qel")))); // the oldest went
        // Adding a path already in the list moves it to the front without a second copy, so the
        // size stays 10.
        recent.Add(fx.Path(QStringLiteral("f5.qel")));
        QCOMPARE(recent.Files().size(), 10);
        QCOMPARE(recent.Files().first(), fx.Path(QStringLiteral("f5.qel")));
        QCOMPARE(recent.Files().count(fx.Path(QStringLiteral("f5.qel"))), 1);
        // Names differing only in case are different files.
        recent.Add(fx.Path(QStringLiteral("F5.qel")));
        QCOMPARE(recent.Files().count(fx.Path(QStringLiteral("f5.qel"))), 1);
        QCOMPARE(recent.Files().first(), fx.Path(QStringLiteral("F5.qel")));
        // Save and Load round-trip the list through the stored settings, order included.
        recent.Save();
        TRecentFiles loaded;
        loaded.Load();
        QCOMPARE(loaded.Files(), recent.Files());

        // Reopening a file that has gone: the message, and the entry leaves list and settings.
        TMain main(fx.Prompts);
        QCOMPARE(main.Form.RecentFiles().Files(), recent.Files());
        fx.Prompts.Answers = {TMessageAnswer::OK};
        // F5.qel was never created, so reopening entry 0 fails with a message and drops the entry.
        main.Form.Reopen(0);
        QCOMPARE(fx.Prompts.Asked.last(), QStringLiteral("\"%1\" is not found or not available!")
                                              .arg(fx.Path(QStringLiteral("F5.qel"))));
        QCOMPARE(main.Form.RecentFiles().Files().size(), 9);
        TRecentFiles after;
        after.Load();
        QCOMPARE(after.Files(), main.Form.RecentFiles().Files());
        // With 9 entries left, the tenth reopen menu item is hidden.
        QVERIFY(!main.Form.miReopen[9]->isVisible());
    }

    // Command availability from the schedule selection and the current page, checked on the window
    // and on the main menu alike.
    void commandStatesFollowSelectionAndPage()
    {
        TGuiFixture fx;
        TMain main(fx.Prompts);
        main.Form.NewTable(QString());
        TfmTable* w = main.Active();
        w->PageControl->setCurrentWidget(w->tsInstalments);
        // One selection and the states expected for it: modify also covers delete, and bring
        // covers setting the balance.
        struct Case
        {
            std::initializer_list<int> rows;
            bool modify;
            bool bring;
        };
        // From these cases, modify and delete need a selection that does not start at row 0, and
        // bringing the balance needs exactly one selected row; an empty selection disables all of
        // them.
        const Case cases[] = {{{0}, false, true},
                              {{0, 3}, false, false},
                              {{3, 5}, true, false},
                              {{4}, true, true},
                              {{}, false, false}};
        for (const Case& c : cases) {
            SelectRows(w->lvInstalments, c.rows);
            QCOMPARE(w->CanModify(), c.modify);
            QCOMPARE(w->CanDelete(), c.modify);
            QCOMPARE(w->CanBringBalance(), c.bring);
            QCOMPARE(main.Form.miInstallEdit->isEnabled(), c.modify);
            QCOMPARE(main.Form.miInstallDel->isEnabled(), c.modify);
            QCOMPARE(main.Form.miInstallSetBal->isEnabled(), c.bring);
        }
        SelectRows(w->lvInstalments, {4});
        // Off the schedule page, edit and set-balance turn off even with a row selected, while New
        // stays enabled.
        w->PageControl->setCurrentWidget(w->tsNotes);
        QVERIFY(!main.Form.miInstallEdit->isEnabled());
        QVERIFY(!main.Form.miInstallSetBal->isEnabled());
        QVERIFY(main.Form.miInstallNew->isEnabled());
        // Select all on the schedule counts from the ranges.
        w->PageControl->setCurrentWidget(w->tsInstalments);
        // selectAll selects through ranges rather than single rows, and row 0 is included.
        w->lvInstalments->selectAll();
        QVERIFY(!w->CanModify()); // row 0 is the first selected
    }

    // The note field under the schedule edits the note of the single selected row.
    void instalmentNoteIsStoredIntoItsRow()
    {
        TGuiFixture fx;
        TMain main(fx.Prompts);
        main.Form.NewTable(QString());
        TfmTable* w = main.Active();
        w->PageControl->setCurrentWidget(w->tsInstalments);
        SelectRows(w->lvInstalments, {2});
        QVERIFY(!w->moInstalmentNote->isReadOnly());
        w->moInstalmentNote->setPlainText(QStringLiteral("paid early\nby cheque"));
        // Moving the selection stores the pending note into row 2, with its newline kept as CR LF,
        // and shows row 3's empty note.
        SelectRows(w->lvInstalments, {3});
        QCOMPARE(QString::fromStdString(w->Table()->GetNote(2)),
                 QStringLiteral("paid early\r\nby cheque"));
        QCOMPARE(w->moInstalmentNote->toPlainText(), QString());
        SelectRows(w->lvInstalments, {3, 4});
        // With more than one row selected, the note field becomes read-only.
        QVERIFY(w->moInstalmentNote->isReadOnly());
        // The last typed note reaches the file without a selection change.
        SelectRows(w->lvInstalments, {5});
        w->moInstalmentNote->setPlainText(QStringLiteral("last words"));
        const QString path = fx.Path(QStringLiteral("notes.qel"));
        fx.Prompts.SaveAnswers.push_back(path);
        // Saving must store the note still being typed for row 5, although no selection change has
        // flushed it.
        QVERIFY(w->Save());
        // The file is read back directly, apart from any window, to see what was actually written.
        const auto doc = ReadTableFile(path.toStdString(), {});
        QVERIFY(doc);
        QCOMPARE(doc->Table.GetNote(5), std::string("last words"));
        QCOMPARE(doc->Table.GetNote(2), std::string("paid early\r\nby cheque"));
    }

    void notesKeepWithinWhatAFileHolds()
    {
        TGuiFixture fx;
        TMain main(fx.Prompts);
        main.Form.NewTable(QString());
        TfmTable* w = main.Active();
        w->PageControl->setCurrentWidget(w->tsNotes);
        TNoteMemo* lender = w->Memos[0];
        lender->setFocus();
        // A paste of 300 characters is cut to 255, and typing past that limit adds nothing.
        QApplication::clipboard()->setText(QString(300, QLatin1Char('a')));
        lender->paste();
        QCOMPARE(lender->toPlainText().size(), 255);
        QTest::keyClicks(lender, QStringLiteral("b"));
        QCOMPARE(lender->toPlainText().size(), 255);
        TNoteMemo* personal = w->Memos[2];
        personal->setFocus();
        // The paste keeps text up to the first character the note cannot hold; that character and
        // everything after it are dropped, while the euro sign is kept.
        QApplication::clipboard()->setText(QStringLiteral("ok \u20AC but \u4E2D not"));
        personal->paste();
        QCOMPARE(personal->toPlainText(), QStringLiteral("ok \u20AC but "));

        // Defaults: saving only the disclaimer, a new table gets it and four empty notes.
        w->Memos[4]->setPlainText(QStringLiteral("No warranty."));
        // Saves only note 4 (the range runs from 4 to 4) as the default for new tables.
        w->SaveNotesAsDefault(4, 4);
        main.Form.NewTable(QString());
        TfmTable* fresh = main.Active();
        QVERIFY(fresh != w);
        QCOMPARE(fresh->Memos[4]->toPlainText(), QStringLiteral("No warranty."));
        // Note 0 had 255 characters but was outside the saved range, so the new table gets it
        // empty.
        QCOMPARE(fresh->Memos[0]->toPlainText(), QString());
    }

    void helpShowsTheProgramsPages()
    {
        TGuiFixture fx;
        TMain main(fx.Prompts);
        // The help contents action creates a THelpForm as a child of the main form, which
        // findChild then locates.
        main.Form.mnHContent->trigger();
        auto* help = main.Form.findChild<THelpForm*>();
        QVERIFY(help);
        QVERIFY(help->Browser()->toPlainText().contains(QStringLiteral("Getting started")));
        // Each listed page must render more than 200 characters, and a failure names the page.
        for (const char* page : {"mainwindow.html", "tablewindow.html", "lists.html",
                                 "columnprops.html", "notes.html", "files.html"}) {
            help->ShowPage(QString::fromLatin1(page));
            QVERIFY2(help->Browser()->toPlainText().size() > 200, page);
        }
        Screenshot(help, QStringLiteral("Help"));
    }

    // Column order set by dragging is stored with the file, and copying to the clipboard follows
    // the display order.
    void listLayoutTravelsWithTheFileAndCopies()
    {
        TGuiFixture fx;
        TMain main(fx.Prompts);
        main.Form.NewTable(QString());
        TfmTable* w = main.Active();
        w->PageControl->setCurrentWidget(w->tsInstalments);
        // Balance first, dragged as the user drags it: the move is a change of the table.
        QHeaderView* header = w->lvInstalments->header();
        // Moves logical column 9, the balance column as the copied header shows, to the first
        // visible position, as a header drag would.
        header->moveSection(header->visualIndex(9), 0);
        QVERIFY(w->Document().CanUndo());
        QCOMPARE(w->Document().UndoName(), std::string("Move Column"));
        const QString path = fx.Path(QStringLiteral("layout.qel"));
        fx.Prompts.SaveAnswers.push_back(path);
        QVERIFY(w->Save());
        // Discard closes the window without asking, so the reopened layout can only come from the
        // file.
        w->Discard();
        QTRY_COMPARE(main.Count(), 0);
        QVERIFY(main.Form.OpenTable(path));
        TfmTable* opened = main.Active();
        // After reopening, the first visible column is tagged 9 and loading the layout does not
        // mark the table modified.
        QCOMPARE(opened->lvInstalments->TagAt(0), 9);
        QVERIFY(!opened->Table()->Modified());
        // A new table shows the factory layout (nothing stored as default).
        main.Form.NewTable(QString());
        // A new table starts with column 0 first, because the moved layout was never stored as a
        // default.
        QCOMPARE(main.Active()->lvInstalments->TagAt(0), 0);
        // Copy of the selection, in display order, with headers.
        opened->PageControl->setCurrentWidget(opened->tsInstalments);
        // Makes the reopened table's subwindow the active one again, since the new table has just
        // become active.
        main.Form.MdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(opened->parentWidget()));
        SelectRows(opened->lvInstalments, {1});
        opened->acCopyAllToClipboard->trigger();
        const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        // The first line holds the headers in display order, balance first.
        QVERIFY(lines.at(0).startsWith(QStringLiteral("Balance\tNBR\tDate")));
        // The copied row numbered 1 has its number in the second column, between tabs.
        QVERIFY(lines.at(1).contains(QStringLiteral("\t1\t")));
    }
};

// QTEST_MAIN runs the slots inside a QApplication, which the widgets need.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
