// The keys a new user tries first work on the real main window, each with one owner: pressed as
// keys (not by triggering the actions), with every Qt warning about an ambiguous key caught.

#include "GuiTestSupport.h"
#include "app/MainForm.h"
#include "widgets/nvrzListView.h"

#include <QClipboard>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

namespace {

QStringList& Ambiguities()
{
    static QStringList messages;
    return messages;
}

QtMessageHandler& PreviousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void CatchAmbiguities(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QStringLiteral("Ambiguous shortcut")))
        Ambiguities().append(message);
    if (PreviousHandler())
        PreviousHandler()(type, context, message);
}

/// Installs the catching handler for one test and puts the previous one back afterwards.
class TAmbiguityCatcher
{
public:
    TAmbiguityCatcher()
    {
        Ambiguities().clear();
        PreviousHandler() = qInstallMessageHandler(CatchAmbiguities);
    }
    ~TAmbiguityCatcher() { qInstallMessageHandler(PreviousHandler()); }
    TAmbiguityCatcher(const TAmbiguityCatcher&) = delete;
    TAmbiguityCatcher& operator=(const TAmbiguityCatcher&) = delete;
};

} // namespace

class TShortcutsTest : public QObject
{
    Q_OBJECT

private slots:
    void theMenusShowTheKeys()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmMain& f = main.Form;
        TfmTable* w = main.Window;
        const struct
        {
            QAction* Action;
            QKeySequence Key;
        } cases[] = {
            {f.acTableClose, QKeySequence(Qt::CTRL | Qt::Key_W)},
            {f.acAppExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
            {f.acTableSaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
            {w->acCopyDataToClipboard, QKeySequence(QKeySequence::Copy)},
            {w->acSelectAllRows, QKeySequence(QKeySequence::SelectAll)},
        };
        for (const auto& c : cases) {
            // A menu shows an action's first key beside its caption.
            QCOMPARE(c.Action->shortcut(), c.Key);
            QVERIFY2(!c.Action->associatedObjects().isEmpty(), qPrintable(c.Action->objectName()));
        }
    }

    void eachKeyDoesItsCommand()
    {
        TAmbiguityCatcher catcher;
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        QVERIFY(QTest::qWaitForWindowActive(&main.Form));
        TfmTable* w = main.Window;
        w->PageControl->setCurrentWidget(w->tsInstalments);
        TnvrzListView* list = w->lvInstalments;
        list->setFocus();
        QVERIFY(list->hasFocus());

        // Ctrl+A selects every row, Ctrl+C copies the selected rows as the list's own copy.
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(list->selectionModel()->selectedRows().size(), list->model()->rowCount());
        SelectRows(list, {1, 2});
        QApplication::clipboard()->clear();
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();
        QCOMPARE(copied, list->SelectionText());
        QCOMPARE(copied.count(QLatin1Char('\n')), 2);
        QVERIFY(copied.contains(QLatin1Char('\t')));

        // Ctrl+Shift+S saves under a new name.
        const QString path = fx.Path(QStringLiteral("keys.qel"));
        fx.Prompts.SaveAnswers.push_back(path);
        QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(!main.Table().Modified());

        // Ctrl+W closes the table window (nothing to ask: it was just saved).
        QTest::keyClick(list, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(main.Form.MdiArea()->subWindowList().isEmpty());

        // Ctrl+Q closes the main window.
        QTest::keyClick(&main.Form, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!main.Form.isVisible());

        QCOMPARE(Ambiguities(), QStringList());
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }
};

QTEST_MAIN(TShortcutsTest)
#include "ShortcutsTest.moc"
