#include "GuiTestSupport.h"
#include "app/MainForm.h"
#include "cli/Cli.h"
#include "table/NewInstalmentForm.h"
#include "table/TableForm.h"
#include "widgets/DateEdit.h"
#include "widgets/nvrzListView.h"

#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QtTest>

#include <sstream>

namespace {

struct TMain
{
    explicit TMain(TPrompter& prompter) : Form(prompter)
    {
        Form.SetShowSplash(false);
        Form.resize(1500, 900);
        Form.show();
    }
    TfmMain Form;
};

/// Writes a table with the command-line program, as a script on another machine would: it
/// stores the factory column widths and no fonts.
QString WriteCliTable(const TGuiFixture& fx)
{
    const QString path = fx.Path(QStringLiteral("cli.qel"));
    std::ostringstream out, err;
    const int rc = RunCli({"build", "--pv", "1380000", "--rate", "6.5", "--duration", "30",
                           "--start", "2026-12-12", "-o", path.toStdString()},
                          out, err);
    if (rc != 0)
        qWarning("%s", err.str().c_str());
    return rc == 0 ? path : QString();
}

/// Every cell of the rows in view, and of the first and last rows, whose text is wider than its
/// column leaves room for, as "row/caption: text"; the same for captions. Empty when all fit.
QStringList ElidedCells(TnvrzListView* list)
{
    QStringList elided;
    const QFontMetrics fm = list->fontMetrics();
    // The room a cell's text has: the column less the item's text margin on both sides.
    const int margin =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int headerMargin =
        2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list->header());
    auto* model = list->ListModel();
    QList<int> rows = {0, model->rowCount() - 1};
    const int x = list->columnViewportPosition(0);
    const int first = list->indexAt(QPoint(x, 0)).row();
    const int last = list->indexAt(QPoint(x, list->viewport()->height() - 1)).row();
    for (int row = first; row >= 0 && row <= last; ++row)
        rows << row;
    for (int tag = 0; tag < list->ColumnCount(); ++tag) {
        const int width = list->ColumnWidth(tag);
        if (width == 0)
            continue;
        const QString caption = model->Caption(tag);
        if (list->header()->fontMetrics().horizontalAdvance(caption) + headerMargin > width)
            elided << QStringLiteral("caption %1 in %2").arg(caption).arg(width);
        for (const int row : rows) {
            const QString text = model->CellText(row, tag);
            if (fm.horizontalAdvance(text) + margin > width)
                elided << QStringLiteral("%1/%2: %3 in %4").arg(row).arg(caption, text).arg(width);
        }
    }
    return elided;
}

} // namespace

class ReadableWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void cliTableOpensReadable_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("system font") << 0;
        QTest::newRow("large font") << 15;
    }

    void cliTableOpensReadable()
    {
        QFETCH(int, pointSize);
        const QFont savedFont = QApplication::font();
        if (pointSize > 0) {
            QFont font = savedFont;
            font.setPointSize(pointSize);
            QApplication::setFont(font);
        }
        TGuiFixture fx;
        const QString path = WriteCliTable(fx);
        QVERIFY(!path.isEmpty());
        {
            TMain main(fx.Prompts);
            QVERIFY(QTest::qWaitForWindowExposed(&main.Form));
            QVERIFY(main.Form.OpenTable(path));
            TfmTable* w = main.Form.ActiveTableWindow();
            QVERIFY(w);
            QCoreApplication::processEvents();
            TnvrzListView* list = w->lvInstalments;
            const QString tag = pointSize > 0 ? QStringLiteral("-large") : QString();
            Screenshot(&main.Form, QStringLiteral("ReadableWindow-cli") + tag);

            // Every figure whole, and the window as wide as its columns or as the main window.
            QStringList elided = ElidedCells(list);
            QVERIFY2(elided.isEmpty(), qPrintable(elided.join(QStringLiteral("; "))));
            auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
            QVERIFY(sub);
            const int room = sub->mdiArea()->viewport()->width();
            const int missing = list->FullWidth() - list->width();
            QVERIFY2(missing <= 0 || sub->width() == room,
                     qPrintable(QStringLiteral("columns %1, list %2, window %3, room %4")
                                    .arg(list->FullWidth())
                                    .arg(list->width())
                                    .arg(sub->width())
                                    .arg(room)));
            QCOMPARE(list->horizontalScrollBar()->maximum() > 0, missing > 0);
            // The window carries the program's icon, not the toolkit's logo.
            QVERIFY(sub->windowIcon().availableSizes().contains(QSize(16, 16)));
            QVERIFY(main.Form.windowIcon().availableSizes().contains(QSize(256, 256)));
            // Widening for the eye is no change to the table.
            QVERIFY(!w->Document().Modified());

            // Rows further down are as readable once scrolled to.
            list->scrollTo(list->model()->index(200, 0), QAbstractItemView::PositionAtTop);
            QCoreApplication::processEvents();
            elided = ElidedCells(list);
            QVERIFY2(elided.isEmpty(), qPrintable(elided.join(QStringLiteral("; "))));

            // The other lists too.
            w->PageControl->setCurrentWidget(w->tsCumulatives);
            QCoreApplication::processEvents();
            elided = ElidedCells(w->lvCumulatives);
            QVERIFY2(elided.isEmpty(), qPrintable(elided.join(QStringLiteral("; "))));
            w->PageControl->setCurrentWidget(w->tsIntRates);
            QCoreApplication::processEvents();
            elided = ElidedCells(w->lvIntRates);
            QVERIFY2(elided.isEmpty(), qPrintable(elided.join(QStringLiteral("; "))));

            // The summary at the window's smallest size scrolls rather than overlapping.
            sub->resize(sub->minimumSize());
            w->PageControl->setCurrentWidget(w->tsSummary);
            QCoreApplication::processEvents();
            auto* box = w->findChild<QGroupBox*>(QStringLiteral("gbSummary"));
            QVERIFY(box);
            QVERIFY2(box->height() >= box->minimumSizeHint().height(),
                     qPrintable(QStringLiteral("%1 < %2")
                                    .arg(box->height())
                                    .arg(box->minimumSizeHint().height())));
            QVERIFY(box->width() >= box->minimumSizeHint().width());
            Screenshot(sub, QStringLiteral("ReadableWindow-summary-small") + tag);
        }
        QApplication::setFont(savedFont);
    }

    void datesReadAlikeInPickersPagesAndLists()
    {
        TGuiFixture fx;
        // A short date format with month names, as a user may set it, in British English.
        ApplyLocaleFormatSettings(QLocale(QLocale::English, QLocale::UnitedKingdom));
        TFormatSettings withNames = FormatSettings();
        withNames.ShortDateFormat = "dd MMM yyyy";
        SetFormatSettings(withNames);
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        QVERIFY(w);
        // The loan of SmallSetup starts on 15 January 2024, its first installment on 15 February.
        w->PageControl->setCurrentWidget(w->tsSummary);
        QCOMPARE(w->SummaryValue(QStringLiteral("Start date")), QStringLiteral("15 Jan 2024"));
        QCOMPARE(w->SummaryValue(QStringLiteral("First installment date")),
                 QStringLiteral("15 Feb 2024"));
        QCOMPARE(w->lvInstalments->ListModel()->CellText(1, 1), QStringLiteral("15 Feb 2024"));

        // A picker preset with the first installment's date shows the same text.
        w->PageControl->setCurrentWidget(w->tsInstalments);
        SelectRows(w->lvInstalments, {1});
        QString picked;
        OnDialog<TfmNewInstalment>([&](TfmNewInstalment* d) {
            picked = d->dpInstalDate->text();
            Screenshot(d, QStringLiteral("ReadableWindow-date-picker"));
        });
        main.Form.miInstallNew->trigger();
        QCOMPARE(picked, QStringLiteral("15 Feb 2024"));
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }
};

QTEST_MAIN(ReadableWindowTest)
#include "ReadableWindowTest.moc"
