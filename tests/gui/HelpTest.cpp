// F1 shows the help page of what the user is looking at; the contents command the contents;
// Shift+F1 the What's This text of a control.

#include "GuiTestSupport.h"
#include "app/MainForm.h"
#include "setup/PreferencesForm.h"
#include "setup/TableSetupForm.h"
#include "table/NewInstalmentForm.h"
#include "widgets/ColumnPropsForm.h"
#include "widgets/EditControls.h"
#include "widgets/HelpForm.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QWhatsThis>
#include <QtTest>

namespace {

// The address of the page the help browser shows, as text. With no help window it gives an empty
// string, so a comparison with the expected page fails instead of dereferencing null.
QString SourceOf(const THelpForm* help)
{
    return help ? help->Browser()->source().toString() : QString();
}

/// The help window that belongs to `owner`, if one was opened.
THelpForm* HelpOf(const QWidget* owner)
{
    // Only direct children are searched. A help window that a dialog owns is therefore not found
    // from the main form, and the tests use this to tell who holds the window at each moment.
    return owner->findChild<THelpForm*>(QString(), Qt::FindDirectChildrenOnly);
}

/// Whether the page shown holds an anchor of that name, so that its link leads somewhere.
bool HasAnchor(const THelpForm* help, const QString& name)
{
    // A page address ending in "#name" only shows where the link points. Walking every fragment of
    // every block and reading its character format's anchor names shows that the target exists in
    // the loaded page.
    const QTextDocument* document = help->Browser()->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name))
                return true;
    return false;
}

/// The help window on screen, whoever owns it.
THelpForm* VisibleHelp()
{
    // Searches every widget in the application rather than one owner's children. While a dialog
    // runs, its help window belongs to the dialog, and the caller does not know which owner that
    // is.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* help = qobject_cast<THelpForm*>(widget); help && help->isVisible())
            return help;
    return nullptr;
}

/// The What's This popup, when one shows.
QWidget* WhatsThisPopup()
{
    // The What's This popup is of a class Qt does not make public, so it is found by its
    // meta-object class name among the visible top-level windows.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), "QWhatsThat") == 0)
            return widget;
    return nullptr;
}

void PressF1(QWidget* widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Focus comes first so that the key reaches this widget and help follows its context, not the
    // context of whatever had focus before.
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_F1, modifiers);
}

} // namespace

// Each slot builds its own fixture and main window, so no help window or setting carries over from
// one slot to the next.
class THelpTest : public QObject
{
    Q_OBJECT

private slots:
    void withoutATableF1ShowsTheContents()
    {
        TGuiFixture fx;
        TfmMain main(fx.Prompts);
        main.SetShowSplash(false);
        main.show();
        // Key events only reach a window once it is active.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        PressF1(&main);
        THelpForm* help = HelpOf(&main);
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(SourceOf(help), QStringLiteral("qrc:/help/index.html"));

        // F1 in the help window stays there.
        help->ShowPage(QStringLiteral("files.html"));
        // The help window shows another page first, so that going back to the contents proves F1
        // acted rather than leaving the page unchanged.
        PressF1(help->Browser());
        QCOMPARE(SourceOf(help), QStringLiteral("qrc:/help/index.html"));
        // F1 pressed again reuses the one help window the main form owns and does not open a
        // second one.
        QCOMPARE(main.findChildren<THelpForm*>().size(), 1);
    }

    void inATableWindowF1ShowsThePageOfTheCurrentTab()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        QVERIFY(QTest::qWaitForWindowActive(&main.Form));
        TfmTable* w = main.Window;
        // An empty anchor, as for the notes page, skips the anchor check below, since that page
        // address has no "#" part.
        const struct
        {
            QWidget* Tab;
            const char* Page;
            const char* Anchor;
        } tabs[] = {{w->tsSummary, "tablewindow.html#summary", "summary"},
                    {w->tsInstalments, "tablewindow.html#schedule", "schedule"},
                    {w->tsCumulatives, "tablewindow.html#accumulations", "accumulations"},
                    {w->tsIntRates, "tablewindow.html#rates", "rates"},
                    {w->tsNotes, "notes.html", ""}};
        // For each tab, F1 from the tab bar and F1 from the page widget must both lead to that
        // tab's page.
        for (const auto& tab : tabs) {
            w->PageControl->setCurrentWidget(tab.Tab);
            // From the tab bar and from a control on the page alike.
            for (QWidget* target : {static_cast<QWidget*>(w->PageControl), tab.Tab}) {
                PressF1(target);
                THelpForm* help = HelpOf(&main.Form);
                QVERIFY(help);
                QCOMPARE(SourceOf(help), QStringLiteral("qrc:/help/") + QLatin1String(tab.Page));
                if (*tab.Anchor)
                    QVERIFY2(HasAnchor(help, QLatin1String(tab.Anchor)), tab.Anchor);
            }
        }

        // The menu command still opens the contents, whatever the table shows.
        main.Form.mnHContent->trigger();
        // The contents command ignores the current tab. F1 from the instalment list then shows
        // notes.html, because the loop left the notes tab current, so help follows the current tab
        // and not the list's own page.
        QCOMPARE(SourceOf(HelpOf(&main.Form)), QStringLiteral("qrc:/help/index.html"));
        PressF1(w->lvInstalments);
        QCOMPARE(SourceOf(HelpOf(&main.Form)), QStringLiteral("qrc:/help/notes.html"));
        // After the contents command and several F1 presses, one help window served them all.
        QCOMPARE(main.Form.findChildren<THelpForm*>().size(), 1);

        // With the last table closed, F1 is back at the contents.
        w->Discard();
        // Closing can finish only after the event loop runs, hence the retrying check that
        // follows.
        main.Form.CloseAll();
        QTRY_VERIFY(main.Form.TableWindows().empty());
        PressF1(&main.Form);
        QCOMPARE(SourceOf(HelpOf(&main.Form)), QStringLiteral("qrc:/help/index.html"));
    }

    // OnDialog is armed before the command, because the modal dialog runs its own event loop and
    // the poll timer fires inside it.
    void inADialogF1ShowsTheDialogsPage()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        bool ran = false;
        // While the dialog waits, its help window belongs to it, so the dialog's modality does
        // not block it; afterwards it goes back to the main window, still showing.
        OnDialog<TfmAppPreferences>(
            [](TfmAppPreferences* d) {
                PressF1(d->edDefaultFileLocn);
                auto* help = d->findChild<THelpForm*>();
                QVERIFY(help && help->isVisible());
                QVERIFY(help->isWindow());
            },
            &ran);
        main.Form.acAppPreferences->trigger();
        // If the dialog never showed, ran stays false and the slot stops here rather than checking
        // a page nobody asked for.
        QVERIFY(ran);
        QCOMPARE(SourceOf(HelpOf(&main.Form)), QStringLiteral("qrc:/help/preferences.html"));
        // Retried, because the help window comes back to the main window and shows again only
        // after the dialog has closed and events have been processed.
        QTRY_VERIFY(HelpOf(&main.Form)->isVisible());

        ran = false;
        // F1 pressed on the dialog itself, with no field of it focused, still finds the dialog's
        // page.
        OnDialog<TfmNewInstalment>([](TfmNewInstalment* d) { PressF1(d); }, &ran);
        main.Form.miInstallNew->trigger();
        QVERIFY(ran);
        QCOMPARE(SourceOf(HelpOf(&main.Form)),
                 QStringLiteral("qrc:/help/editing.html#newinstalments"));

        ran = false;
        OnDialog<TfmColumnProperties>([](TfmColumnProperties* d) { PressF1(d->edName); }, &ran);
        main.Window->PageControl->setCurrentWidget(main.Window->tsInstalments);
        main.Window->acSetColumnProperties->trigger();
        QVERIFY(ran);
        QCOMPARE(SourceOf(HelpOf(&main.Form)), QStringLiteral("qrc:/help/columnprops.html"));
        // Three dialogs opened help, each in turn, and afterwards the main form holds exactly one
        // help window.
        QCOMPARE(main.Form.findChildren<THelpForm*>().size(), 1);
    }

    // Each row names an action by object name, the page its dialog should open and the anchor that
    // page must hold; an empty anchor skips the anchor check.
    void everyDialogHasItsOwnHelp_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("New Installments")
            << QStringLiteral("miInstallNew") << QStringLiteral("editing.html#newinstalments")
            << QStringLiteral("newinstalments");
        QTest::newRow("Modify") << QStringLiteral("miInstallEdit")
                                << QStringLiteral("editing.html#modify")
                                << QStringLiteral("modify");
        QTest::newRow("New Interest Rate")
            << QStringLiteral("acNewIntRate") << QStringLiteral("editing.html#newrate")
            << QStringLiteral("newrate");
        QTest::newRow("Bring balance to")
            << QStringLiteral("miInstallSetBal") << QStringLiteral("editing.html#setbalance")
            << QStringLiteral("setbalance");
        QTest::newRow("Balance as of")
            << QStringLiteral("acTableBalance") << QStringLiteral("editing.html#balanceasof")
            << QStringLiteral("balanceasof");
        QTest::newRow("Table Properties") << QStringLiteral("acTableSetupOptions")
                                          << QStringLiteral("properties.html") << QString();
    }

    void everyDialogHasItsOwnHelp()
    {
        QFETCH(QString, command);
        QFETCH(QString, page);
        QFETCH(QString, anchor);
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        QVERIFY(QTest::qWaitForWindowActive(&main.Form));
        // A row is selected so that commands which act on a chosen instalment, such as Modify or
        // Bring balance to, have one.
        SelectRows(main.Window->lvInstalments, {2});
        // An action is looked up on the main form first, then on the table window.
        auto* action = main.Form.findChild<QAction*>(command);
        if (!action)
            action = main.Window->findChild<QAction*>(command);
        QVERIFY2(action, qPrintable(command));
        const QString expected = QStringLiteral("qrc:/help/") + page;

        // F1 anywhere in the dialog, then its Help button, each on a fresh help window page.
        QString byKey, byButton;
        // Starts true when the row has no anchor, so only rows with an anchor need to find it.
        bool anchored = anchor.isEmpty();
        bool ran = false;
        OnDialog<TEditDialog>(
            [&](TEditDialog* d) {
                PressF1(d);
                // If no help window is visible after F1, byKey stays empty and the comparison with
                // the expected page fails after the dialog closes.
                if (THelpForm* help = VisibleHelp()) {
                    byKey = SourceOf(help);
                    anchored = anchored || HasAnchor(help, anchor);
                    // The page is reset to the contents so that the Help button must set the page
                    // itself for byButton to match.
                    help->ShowPage(QStringLiteral("index.html"));
                }
                auto* button = d->findChild<QPushButton*>(QStringLiteral("bbHelp"));
                QVERIFY(button);
                button->click();
                byButton = SourceOf(VisibleHelp());
            },
            &ran);
        action->trigger();
        QVERIFY(ran);
        QCOMPARE(byKey, expected);
        QCOMPARE(byButton, expected);
        QVERIFY2(anchored, qPrintable(anchor));
        // One help window served both, and went back to the main window with the dialog.
        QCOMPARE(main.Form.findChildren<THelpForm*>().size(), 1);
        // Neither F1 nor the Help button may raise a message box.
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    void inTheSetupWizardF1FollowsItsPage()
    {
        TGuiFixture fx;
        TfmMain main(fx.Prompts);
        main.SetShowSplash(false);
        main.show();
        // The wizard is shown without being run modally, so the test can press keys in it
        // directly.
        TfmTableSetup wizard(fx.Prompts, &main);
        wizard.show();
        wizard.PageControl->setCurrentIndex(int(TSetupPage::AmortDetails));
        PressF1(wizard.edShortDesc);
        // The wizard's own help window, which its modal run does not block.
        THelpForm* help = HelpOf(&wizard);
        QVERIFY(help);
        QCOMPARE(SourceOf(help), QStringLiteral("qrc:/help/setupwizard.html"));
        // The wizard owns its help window, so the main form has none.
        QVERIFY(!HelpOf(&main));

        wizard.PageControl->setCurrentIndex(int(TSetupPage::Comparisons));
        QCOMPARE(wizard.CurrentPage(), TSetupPage::Comparisons);
        // F1 on the page control after a page change follows the new page: the comparisons page
        // gets its own anchor on the wizard's help page.
        PressF1(wizard.PageControl);
        QCOMPARE(SourceOf(help), QStringLiteral("qrc:/help/setupwizard.html#comparisons"));
        QVERIFY(HasAnchor(help, QStringLiteral("comparisons")));

        // The Help button shows the same page in the same window.
        help->ShowPage(QStringLiteral("index.html"));
        QTest::mouseClick(wizard.bbHelp, Qt::LeftButton);
        QCOMPARE(SourceOf(help), QStringLiteral("qrc:/help/setupwizard.html#comparisons"));
        // F1 twice and the button once all used the same help window of the wizard.
        QCOMPARE(wizard.findChildren<THelpForm*>().size(), 1);
    }

    void shiftF1StillShowsWhatsThis()
    {
        TGuiFixture fx;
        TfmMain main(fx.Prompts);
        main.SetShowSplash(false);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        bool ran = false;
        QString shown;
        OnDialog<TfmAppPreferences>(
            [&](TfmAppPreferences* d) {
                // A precondition: without What's This text on the button there would be no popup
                // to expect.
                QVERIFY(!d->bbOK->whatsThis().isEmpty());
                PressF1(d->bbOK, Qt::ShiftModifier);
                if (QWidget* popup = WhatsThisPopup())
                    shown = QString::fromLatin1(popup->metaObject()->className());
                // The popup is hidden before the dialog is closed, so it does not outlive the
                // test.
                QWhatsThis::hideText();
            },
            &ran);
        main.acAppPreferences->trigger();
        QVERIFY(ran);
        QCOMPARE(shown, QStringLiteral("QWhatsThat"));
        // Shift+F1 shows the What's This text and never opens a help window.
        QVERIFY(!main.findChild<THelpForm*>());
    }
};

// Builds the application object and runs every private slot of THelpTest in the order declared.
QTEST_MAIN(THelpTest)
#include "HelpTest.moc"
