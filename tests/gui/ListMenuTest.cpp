/*
 * Checks that right-clicking a list's header opens that table page's popup menu for the clicked
 * column, once for each of three pages given by the data table. Each data row names a tab page, a
 * list view and a menu, found by object name under the table window, plus the tag of a column. The
 * test moves that column to the front and right-clicks its header section. It then checks where
 * the menu opens, and that the column-properties action afterwards shows the caption of the
 * clicked column.
 */
#include "GuiTestSupport.h"
#include "table/TableForm.h"
#include "widgets/ColumnPropsForm.h"
#include "widgets/nvrzListView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QtTest>

class ListMenuTest : public QObject
{
    Q_OBJECT

private slots:
    void headerRightClickOpensTheListMenuOnThatColumn_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("tag");
        QTest::newRow("schedule, Balance")
            << QStringLiteral("tsInstalments") << QStringLiteral("lvInstalments")
            << QStringLiteral("pmInstallments") << 9;
        QTest::newRow("accumulations, Total")
            << QStringLiteral("tsCumulatives") << QStringLiteral("lvCumulatives")
            << QStringLiteral("pmCumulatives") << 5;
        QTest::newRow("interest rates, Effective Rate")
            << QStringLiteral("tsIntRates") << QStringLiteral("lvIntRates")
            << QStringLiteral("pmIntRates") << 2;
    }

    void headerRightClickOpensTheListMenuOnThatColumn()
    {
        QFETCH(QString, page);
        QFETCH(QString, list);
        QFETCH(QString, menu);
        QFETCH(int, tag);
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        QVERIFY(QTest::qWaitForWindowExposed(&main.Form));
        w->PageControl->setCurrentWidget(w->findChild<QWidget*>(page));
        auto* view = w->findChild<TnvrzListView*>(list);
        auto* popup = w->findChild<QMenu*>(menu);
        QVERIFY(view && popup);
        // The column away from its own place, so that position and tag differ.
        view->MoveColumn(tag, 0);
        QCoreApplication::processEvents();
        // The caption is read after the move and by tag, so it is the name the properties dialog
        // must show for the clicked column.
        const QString caption = view->ListModel()->Caption(tag);

        QHeaderView* header = view->header();
        // The horizontal middle of the header section whose logical index is the tag, and the
        // vertical middle of the header.
        const QPoint at(header->sectionViewportPosition(tag) + header->sectionSize(tag) / 2,
                        header->height() / 2);
        // sendEvent delivers the event synchronously, but the menu may only show after later event
        // processing, so QTRY_VERIFY polls for it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &event);
        QTRY_VERIFY(popup->isVisible());
        // The menu opens where the header was clicked, not a header's height below it.
        QVERIFY(qAbs(popup->pos().y() - header->viewport()->mapToGlobal(at).y()) <= 2);
        Screenshot(&main.Form, QStringLiteral("ListMenu-") + list);

        QString shown;
        // The handler saves the dialog's name field text into shown, which is compared with the
        // caption once the action has run.
        OnDialog<TfmColumnProperties>(
            [&](TfmColumnProperties* dialog) { shown = dialog->edName->text(); });
        // The menu is closed before the action is triggered, so the action runs with no popup
        // shown.
        popup->close();
        w->acSetColumnProperties->trigger();
        QCOMPARE(shown, caption);
        // Any prompt the fixture did not expect during the run fails the test.
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }
};

QTEST_MAIN(ListMenuTest)
#include "ListMenuTest.moc"
