/*
 * Tests the application menu's preferences dialog, the main window's use of the stored default
 * folder, and the update check, with no real browser or network. TUrlCatcher takes the place of
 * the desktop URL handlers, and TFakeVersionSource takes the place of the download of the latest
 * version. The "Preferences/FileLocation" setting is the state these tests share: the dialog
 * writes it, and StoredLocation and each new TfmMain read it back. Triggering the preferences
 * action blocks in a modal loop, so OnPreferencesDialog must queue its callback before the
 * trigger.
 */
#include "GuiTestSupport.h"
#include "app/MainForm.h"
#include "app/UpdateCheck.h"
#include "persistence/SetupFile.h"
#include "setup/PreferencesForm.h"
#include "widgets/AppSettings.h"
#include "widgets/HelpForm.h"

#include <QDesktopServices>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <stdexcept>

namespace {

/// Stands in for the browser: records the addresses the program opens.
class TUrlCatcher : public QObject
{
    Q_OBJECT

public slots:
    // Registered by name ("Open") through QDesktopServices::setUrlHandler, so it has to stay a
    // slot that takes a const QUrl&.
    void Open(const QUrl& url) { Opened << url; }

public:
    // Kept in call order, so a comparison against a one-element list also fails when the same
    // address is opened twice.
    QList<QUrl> Opened;
};

/// Serves the latest version without a network.
class TFakeVersionSource final : public TVersionSource
{
public:
    // Counts the call before it can throw, so Calls shows one call on the error path too. A
    // non-empty Error wins over Body.
    std::string DownloadLatestVersion() override
    {
        ++Calls;
        if (!Error.empty())
            throw std::runtime_error(Error);
        return Body;
    }
    std::string Body;
    std::string Error;
    int Calls = 0;
};

// Returns an empty string when the tree's model is not a QFileSystemModel, so a comparison fails
// instead of dereferencing null.
QString FolderOf(const TfmAppPreferences& dialog)
{
    const auto* folders = qobject_cast<QFileSystemModel*>(dialog.dtDefaultFileLocn->model());
    return folders ? folders->filePath(dialog.dtDefaultFileLocn->currentIndex()) : QString();
}

// Reads the persisted value, not the dialog's state, so it proves what a later start would see.
QString StoredLocation()
{
    return AppSettings().value(QStringLiteral("Preferences/FileLocation")).toString();
}

/// Runs `act` on the preferences dialog once it runs modally, and makes sure it closes.
void OnPreferencesDialog(std::function<void(TfmAppPreferences&)> act)
{
    // A zero-delay timer fires only once the event loop runs, which here is the dialog's own modal
    // loop started by the trigger that follows the call.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<TfmAppPreferences*>(QApplication::activeModalWidget());
        if (!dialog) {
            QFAIL("the preferences dialog is not showing");
            return;
        }
        act(*dialog);
        // If `act` clicked OK or Cancel the dialog is already hidden. Otherwise it is rejected, so
        // the modal loop ends and the trigger returns.
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

class ApplicationMenuTest : public QObject
{
    Q_OBJECT

private slots:
    void preferencesOpenOnTheCurrentFolderAndStoreAChosenOne()
    {
        TGuiFixture fx;
        QDir(fx.Dir.path()).mkpath(QStringLiteral("tables"));
        QDir(fx.Dir.path()).mkpath(QStringLiteral("other"));
        const QString tables = fx.Path(QStringLiteral("tables"));
        const QString other = fx.Path(QStringLiteral("other"));

        // The second argument is the folder shown when the dialog opens, so both the field and the
        // tree start on `tables`.
        TfmAppPreferences dialog(fx.Prompts, tables);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Application Preferences"));
        QCOMPARE(dialog.PageControl->count(), 1);
        QCOMPARE(dialog.PageControl->tabText(0), QStringLiteral("Default file location"));
        QCOMPARE(dialog.edDefaultFileLocn->text(), tables);
        QCOMPARE(FolderOf(dialog), tables);
        // OK stays disabled while the choice is still the folder the dialog opened on.
        QVERIFY(!dialog.bbOK->isEnabled());
        QCOMPARE(QApplication::focusWidget(), dialog.dtDefaultFileLocn);
        QVERIFY(!dialog.edDefaultFileLocn->accessibleName().isEmpty());
        QVERIFY(!dialog.dtDefaultFileLocn->accessibleName().isEmpty());
        Screenshot(&dialog, QStringLiteral("AppPreferences"));

        // Choosing in the tree fills the field; OK stores an existing folder without asking.
        const auto* folders = qobject_cast<QFileSystemModel*>(dialog.dtDefaultFileLocn->model());
        // Choosing in the tree is enough to update the text field and enable OK, with no typing.
        dialog.dtDefaultFileLocn->setCurrentIndex(folders->index(other));
        QCOMPARE(dialog.edDefaultFileLocn->text(), other);
        QVERIFY(dialog.bbOK->isEnabled());
        QTest::mouseClick(dialog.bbOK, Qt::LeftButton);
        // An existing folder is stored without any prompt being asked.
        QVERIFY(fx.Prompts.Asked.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.Changed());
        QCOMPARE(dialog.FileLocation(), other);
        QCOMPARE(StoredLocation(), other);
        // OK is disabled again after the accept.
        QVERIFY(!dialog.bbOK->isEnabled());
    }

    void preferencesCreateATypedFolderOnlyOnYes()
    {
        // A new fixture for each answer, so the Yes pass cannot leave a folder or setting behind
        // for the No pass.
        for (const TMessageAnswer answer : {TMessageAnswer::Yes, TMessageAnswer::No}) {
            TGuiFixture fx;
            // Three levels that do not exist yet, so creating it on Yes needs every parent folder
            // made too.
            const QString typed = fx.Path(QStringLiteral("new/deeper/tables"));
            fx.Prompts.Answers = {answer};
            // Opened with an empty location, so the typed folder is the only candidate.
            TfmAppPreferences dialog(fx.Prompts, QString{});
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            // The tree has the focus but no folder chosen: nothing to store yet.
            QCOMPARE(dialog.edDefaultFileLocn->text(), QString());
            QVERIFY(!dialog.bbOK->isEnabled());
            dialog.edDefaultFileLocn->setFocus();
            QTest::keyClicks(dialog.edDefaultFileLocn, typed);
            QVERIFY(dialog.bbOK->isEnabled());
            QTest::mouseClick(dialog.bbOK, Qt::LeftButton);

            const bool yes = answer == TMessageAnswer::Yes;
            QCOMPARE(
                fx.Prompts.Asked,
                QStringList{
                    QStringLiteral("'%1' does not exist.\nDo you want to create it?").arg(typed)});
            QCOMPARE(fx.Prompts.Unexpected, 0);
            // The dialog is accepted even on No. Declining to create the folder only leaves
            // Changed false and nothing stored.
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(QDir(typed).exists(), yes);
            QCOMPARE(dialog.Changed(), yes);
            QCOMPARE(StoredLocation(), yes ? typed : QString());
            if (yes)
                QCOMPARE(FolderOf(dialog), typed);
        }
    }

    void mainWindowStartsItsFileDialogsInTheStoredFolder()
    {
        TGuiFixture fx;
        QDir(fx.Dir.path()).mkpath(QStringLiteral("start"));
        QDir(fx.Dir.path()).mkpath(QStringLiteral("chosen"));
        const QString start = fx.Path(QStringLiteral("start"));
        const QString chosen = fx.Path(QStringLiteral("chosen"));
        // Written before the main window is built, because the window reads it in its constructor.
        AppSettings().setValue(QStringLiteral("Preferences/FileLocation"), start);

        TfmMain main(fx.Prompts);
        main.SetShowSplash(false);
        main.show();
        QCOMPARE(main.DefaultFolder(), start);

        // Cancel keeps the folder; the help button shows the dialog's page.
        OnPreferencesDialog([chosen](TfmAppPreferences& dialog) {
            QCOMPARE(dialog.edDefaultFileLocn->text(), dialog.FileLocation());
            dialog.edDefaultFileLocn->setText(chosen);
            QTest::mouseClick(dialog.bbHelp, Qt::LeftButton);
            QTest::mouseClick(dialog.bbCancel, Qt::LeftButton);
        });
        main.acAppPreferences->trigger();
        // Cancel keeps the folder even though a different one was typed.
        QCOMPARE(main.DefaultFolder(), start);
        auto* help = main.findChild<THelpForm*>();
        QVERIFY(help);
        QCOMPARE(help->Browser()->source().toString(),
                 QStringLiteral("qrc:/help/preferences.html"));
        QVERIFY(!help->Browser()->toPlainText().isEmpty());

        OnPreferencesDialog([chosen](TfmAppPreferences& dialog) {
            dialog.edDefaultFileLocn->setText(chosen);
            QTest::mouseClick(dialog.bbOK, Qt::LeftButton);
        });
        main.acAppPreferences->trigger();
        QCOMPARE(main.DefaultFolder(), chosen);
        QVERIFY(fx.Prompts.Asked.isEmpty());

        // The next start reads it again.
        TfmMain next(fx.Prompts);
        QCOMPARE(next.DefaultFolder(), chosen);
    }

    void updateCheckOutcomes()
    {
        struct Case
        {
            const char* Name;
            std::string Body;
            std::string Error;
            TMessageAnswer Answer;
            QString Message;
            bool Opens;
        };
        const QString none = QStringLiteral(
            "No update found, you are currently using the most recent version of Tallyrate.");
        const QString question =
            QStringLiteral("A new version of Tallyrate has been released. \r\n\nDo you want to see "
                           "the update instructions?");
        const std::string own = kFileVersion;
        // Each case sets what the fake source returns or throws, the answer given to the one
        // prompt, the text that prompt must show, and whether the instructions get opened.
        const Case cases[] = {
            {"same version", own, {}, TMessageAnswer::OK, none, false},
            {"empty answer",
             {},
             {},
             TMessageAnswer::OK,
             QStringLiteral("The update server gave an unexpected answer."),
             false},
            {"newer, yes", own + "\n", {}, TMessageAnswer::Yes, question, true},
            {"newer, no", "9.9.9.9", {}, TMessageAnswer::No, question, false},
            {"newer, cancel", "9.9.9.9", {}, TMessageAnswer::Cancel, question, false},
            {"server error",
             {},
             "Host www.norvane.com not found",
             TMessageAnswer::OK,
             QStringLiteral("Host www.norvane.com not found."),
             false},
        };
        // The instructions address is read from the installed internet shortcut, so the test needs
        // that file in the program data folder.
        const QString shortcut =
            QString::fromStdString(ProgramDataFolder()) + QString::fromLatin1(kInstallShortcutName);
        QVERIFY2(QFile::exists(shortcut), qPrintable(shortcut));
        const QUrl instructions(
            QString::fromStdString(InternetShortcutUrl(shortcut.toStdString())));

        for (const Case& c : cases) {
            const QByteArray name(c.Name);
            TGuiFixture fx;
            TUrlCatcher browser;
            // Both schemes are caught, whichever one the shortcut's address uses.
            QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "Open");
            QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "Open");
            TFakeVersionSource source;
            source.Body = c.Body;
            source.Error = c.Error;
            TfmMain main(fx.Prompts);
            main.SetShowSplash(false);
            main.SetVersionSource(&source);
            fx.Prompts.Answers = {c.Answer};

            QVERIFY2(main.miCheckForUpdates->isEnabled(), name);
            main.miCheckForUpdates->trigger();

            // Removed before any check that can return early, so no handler stays registered to
            // `browser` once it goes out of scope.
            QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
            QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
            // One trigger makes exactly one download, even when it fails.
            QCOMPARE(source.Calls, 1);
            QVERIFY2(fx.Prompts.Asked == QStringList{c.Message}, name);
            QCOMPARE(fx.Prompts.Unexpected, 0);
            QVERIFY2(browser.Opened == (c.Opens ? QList<QUrl>{instructions} : QList<QUrl>{}), name);
            // The busy cursor is restored whatever the outcome, including a thrown error.
            QCOMPARE(QApplication::overrideCursor(), nullptr);
        }
    }
};

QTEST_MAIN(ApplicationMenuTest)
#include "ApplicationMenuTest.moc"
