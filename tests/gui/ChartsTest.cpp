#include "GuiTestSupport.h"
#include "engine/TableClass.h"
#include "models/NewIntRateModel.h"
#include "print/MainReport.h"
#include "print/ReportForm.h"
#include "table/ChartPage.h"
#include "table/TableForm.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QTabWidget>
#include <QtTest>

namespace {

/// The point of the chart at a table row's date, halfway up the plot.
QPoint PointOfRow(const TfmTable& w, std::size_t row)
{
    const TChartLayout& layout = w.tsCharts->pbChart->Layout();
    const double x = layout.XOfDay(w.Table()->GetDate(row).DayNumber());
    return QPointF(x, layout.Plot.center().y()).toPoint();
}

/// Shows the Charts page of a maximised table window in a main window of 1000 by 720, and waits
/// until the chart has been painted once.
void ShowCharts(TfmTable& w)
{
    w.window()->resize(1000, 720);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w.parentWidget()))
        sub->showMaximized();
    w.PageControl->setCurrentWidget(w.tsCharts);
    QVERIFY(QTest::qWaitForWindowExposed(w.window()));
    w.tsCharts->pbChart->repaint();
    QVERIFY(!w.tsCharts->pbChart->Layout().Plot.isEmpty());
}

void ScreenshotKinds(TfmTable& w, const QString& prefix)
{
    const QStringList names = {QStringLiteral("Balance"), QStringLiteral("Cumulative"),
                               QStringLiteral("Instalments"), QStringLiteral("Rate")};
    for (int i = 0; i < w.tsCharts->cbChartKind->count(); ++i) {
        w.tsCharts->cbChartKind->setCurrentIndex(i);
        Screenshot(&w, prefix + names[i]);
    }
    w.tsCharts->cbChartKind->setCurrentIndex(0);
}

/// A loan from 1 January 2026 over whole years, compounded at its instalment frequency, its
/// factor derived as the setup dialog derives it.
TTableSetup Loan(long double pv, long double rate, long double instalment, TInstalFreq freq,
                 TCompoundFreq compound, long double years)
{
    TTableSetup setup = SmallSetup();
    setup.PV = MoneyFromUnits(pv);
    setup.NominalRate = rate;
    setup.InstalAmt = MoneyFromUnits(instalment);
    setup.InstalFreq = freq;
    setup.CompoundFreq = compound;
    setup.DurationType = TDurationType::Years;
    setup.Duration = years;
    setup.StartDate = EncodeDate(2026, 1, 1);
    setup.FirstDueDate = NextDueDate(freq, 1, setup.StartDate);
    setup.SecondDueDate = NextDueDate(freq, 1, setup.FirstDueDate);
    DeriveSetupRates(setup);
    return setup;
}

/// 200,000.00 at 6 % over 30 years, 1,199.10 a month from 1 February 2026: 361 rows.
TTableSetup Mortgage()
{
    return Loan(200'000, 6, 1199.10L, TInstalFreq::Monthly, TCompoundFreq::Monthly, 30);
}

/// Opens a table window on a new table built from `setup`.
TfmTable& OpenTable(TMainWithTable& main, const TTableSetup& setup)
{
    main.Form.SetupWizard = [setup](QWidget*, const QString&) { return setup; };
    main.Form.NewTable(QString());
    return *main.Form.ActiveTableWindow();
}

/// The benchmarks' daily loan of 10,000 years: 3,650,001 rows of 100,000.00 at 0.0005 %, 0.02 a
/// day, so that the balance stays positive for the whole term.
TTableSetup TenThousandYearsDaily()
{
    return Loan(100'000, 0.0005L, 0.02L, TInstalFreq::Daily, TCompoundFreq::Daily, 10000);
}

} // namespace

class ChartsTest : public QObject
{
    Q_OBJECT

private slots:
    void pageFollowsTheSchedule()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable& w = OpenTable(main, Mortgage());
        const TQelTable& table = *w.Table();
        QCOMPARE(table.Count(), std::size_t(361));

        // The page comes after the five others and opens on its kind list.
        QCOMPARE(w.PageControl->indexOf(w.tsCharts), 5);
        QCOMPARE(w.PageControl->tabText(5), QStringLiteral("&Charts"));
        ShowCharts(w);
        QCOMPARE(QApplication::focusWidget(), w.tsCharts->cbChartKind);
        QCOMPARE(w.tsCharts->cbChartKind->accessibleName(), QStringLiteral("Chart kind"));
        QCOMPARE(w.tsCharts->cbChartKind->count(), 4);

        // What a screen reader says of the chart: its summary, in the program's formats.
        TChartView* chart = w.tsCharts->pbChart;
        const QString last = QString::fromStdString(table.DateText(table.Count() - 1));
        QCOMPARE(chart->accessibleDescription(),
                 QStringLiteral("Balance from 200,000.00 on 1/1/2026 to %1 on %2")
                     .arg(QString::fromStdString(table.BalanceText(table.Count() - 1)), last));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(chart);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Description), chart->accessibleDescription());
        w.tsCharts->cbChartKind->setCurrentIndex(3);
        QVERIFY(chart->accessibleDescription().startsWith(QStringLiteral("Nominal rate ")));
        w.tsCharts->cbChartKind->setCurrentIndex(0);

        // The mouse moves the readout to the nearest row; the keys move it row by row.
        QTest::mouseMove(chart, PointOfRow(w, 10));
        QCOMPARE(chart->ReadoutRow(), std::optional<std::size_t>(10));
        QCOMPARE(w.tsCharts->laReadout->text(),
                 QStringLiteral("Row 10, %1: balance %2, interest to date %3")
                     .arg(QString::fromStdString(table.DateText(10)),
                          QString::fromStdString(table.BalanceText(10)),
                          QString::fromStdString(table.IntToDateText(10))));
        chart->setFocus();
        QTest::keyClick(chart, Qt::Key_Right);
        QCOMPARE(chart->ReadoutRow(), std::optional<std::size_t>(11));
        QTest::keyClick(chart, Qt::Key_Left);
        QTest::keyClick(chart, Qt::Key_Left);
        QCOMPARE(chart->ReadoutRow(), std::optional<std::size_t>(9));
        QTest::keyClick(chart, Qt::Key_Home);
        QCOMPARE(chart->ReadoutRow(), std::optional<std::size_t>(0));
        QTest::keyClick(chart, Qt::Key_Left); // stays on the first row
        QCOMPARE(chart->ReadoutRow(), std::optional<std::size_t>(0));
        // Row 0 pays nothing: on the instalment bars the readout moves to row 1.
        w.tsCharts->cbChartKind->setCurrentIndex(2);
        QCOMPARE(chart->ReadoutRow(), std::optional<std::size_t>(1));
        QTest::keyClick(chart, Qt::Key_End);
        QCOMPARE(chart->ReadoutRow(), std::optional<std::size_t>(table.Count() - 1));
        w.tsCharts->cbChartKind->setCurrentIndex(0);

        // Rows selected in the schedule are the chart's highlighted rows.
        SelectRows(w.lvInstalments, {3, 4, 5, 40});
        const std::vector<std::pair<std::size_t, std::size_t>> runs = {{3, 5}, {40, 40}};
        QCOMPARE(chart->Selection(), runs);
        Screenshot(&w, QStringLiteral("ChartsSelection"));

        // Clicking a point selects its row in the schedule, and only it.
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, PointOfRow(w, 25));
        QCOMPARE(w.lvInstalments->SelectedCount(), 1);
        QCOMPARE(w.lvInstalments->FirstSelectedRow(), 25);
        QCOMPARE(w.lvInstalments->currentIndex().row(), 25);
        QCOMPARE(chart->ReadoutRow(), std::optional<std::size_t>(25));
        // Enter on the readout does the same.
        QTest::keyClick(chart, Qt::Key_Right);
        QTest::keyClick(chart, Qt::Key_Return);
        QCOMPARE(w.lvInstalments->FirstSelectedRow(), 26);

        ScreenshotKinds(w, QStringLiteral("Charts"));
    }

    void chartsFollowEdits()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable& w = OpenTable(main, Mortgage());
        ShowCharts(w);
        TChartModel* model = w.tsCharts->Model();
        QVERIFY(model);
        const std::size_t passes = model->PassCount();
        // Hovering and repainting at the same size read no rows again.
        for (std::size_t row : {5, 50, 100})
            QTest::mouseMove(w.tsCharts->pbChart, PointOfRow(w, row));
        w.tsCharts->pbChart->repaint();
        QCOMPARE(model->PassCount(), passes);

        // Deleting the last row on the schedule page shortens the chart, and its readout moves
        // to the row that is last now.
        const TQelTable& table = *w.Table();
        const std::size_t before = table.Count();
        QTest::keyClick(w.tsCharts->pbChart, Qt::Key_End);
        w.PageControl->setCurrentWidget(w.tsInstalments);
        SelectRows(w.lvInstalments, {int(before) - 1});
        fx.Prompts.Answers.push_back(TMessageAnswer::Yes);
        w.DeleteInstalments();
        QCOMPARE(table.Count(), before - 1);
        w.PageControl->setCurrentWidget(w.tsCharts);
        const QString last = QString::fromStdString(table.DateText(before - 2));
        QVERIFY2(w.tsCharts->pbChart->accessibleDescription().endsWith(last),
                 qPrintable(w.tsCharts->pbChart->accessibleDescription()));
        QCOMPARE(w.tsCharts->pbChart->ReadoutRow(), std::optional<std::size_t>(before - 2));
        w.tsCharts->pbChart->repaint();
        QVERIFY(model->PassCount() > passes);

        // Two rate changes: the rate chart steps down twice, and says so.
        for (const auto& [date, rate] : {std::pair(EncodeDate(2031, 6, 15), 5.25L),
                                         std::pair(EncodeDate(2040, 3, 10), 4.5L)}) {
            TNewIntRateModel change;
            change.Preset(table, -1, date);
            change.SetRate(rate);
            change.SetDate(date);
            w.Document().NewIntRate(change);
        }
        w.tsCharts->cbChartKind->setCurrentIndex(3);
        const QString summary = w.tsCharts->pbChart->accessibleDescription();
        QVERIFY2(summary.startsWith(QStringLiteral("Nominal rate from 6.000% on 1/1/2026 to "
                                                   "4.500% on ")) &&
                     summary.endsWith(QStringLiteral(", 2 changes")),
                 qPrintable(summary));
        Screenshot(&w, QStringLiteral("ChartsRateSteps"));
    }

    void tenThousandYearsDaily()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable& w = OpenTable(main, TenThousandYearsDaily());
        QCOMPARE(w.Table()->Count(), std::size_t(3'650'001));
        w.window()->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(w.window()));

        QElapsedTimer clock;
        clock.start();
        ShowCharts(w);
        const qint64 first = clock.elapsed();
        // The benchmark holds the real target; this catches a chart that reads every row
        // again on each paint.
        QVERIFY2(first < 2000, qPrintable(QString::number(first)));
        // One pass over the rows, into fine columns; every later width is drawn from them.
        TChartModel* model = w.tsCharts->Model();
        QCOMPARE(model->PassCount(), std::size_t(1));
        TChartView* chart = w.tsCharts->pbChart;
        QTest::mouseMove(chart, PointOfRow(w, 1'000'000));
        const std::size_t row = *chart->ReadoutRow();
        QVERIFY2(row > 990'000 && row < 1'010'000, qPrintable(QString::number(row)));
        QTest::keyClick(chart, Qt::Key_Right);
        QCOMPARE(*chart->ReadoutRow(), row + 1);
        chart->repaint();
        w.window()->resize(800, 600);
        QApplication::processEvents();
        chart->repaint();
        QCOMPARE(model->PassCount(), std::size_t(1));
        w.window()->resize(1000, 720);
        QApplication::processEvents();
        ScreenshotKinds(w, QStringLiteral("ChartsTenThousandYears"));
    }

    // A table of only its start row: a one-point chart and an empty bar chart that says so, and
    // a readout that stays on the one row.
    void startRowOnly()
    {
        TQelTable table;
        TInstalmentRec start;
        start.Date = EncodeDate(2026, 1, 1);
        start.Balance = MoneyFromUnits(500);
        start.NominalRate = 5;
        table.AppendRecord(start);
        TChartModel model(table);
        TChartView view;
        view.resize(600, 360);
        view.SetModel(&model);
        for (TChartKind kind : kChartKinds) {
            view.SetKind(kind);
            QImage image(view.size(), QImage::Format_ARGB32);
            view.render(&image);
            QTest::keyClick(&view, Qt::Key_Right);
            if (kind == TChartKind::Instalments)
                QVERIFY(!view.ReadoutRow());
            else
                QCOMPARE(view.ReadoutRow(), std::optional<std::size_t>(0));
            const QString file =
                ScreenshotFile(QStringLiteral("ChartsStartRowOnly%1").arg(int(kind)));
            if (!file.isEmpty())
                image.save(file);
        }
    }

    void printedCharts()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        const TQelTable& table = *OpenTable(main, Mortgage()).Table();

        // Off unless chosen, and a selection of its own.
        {
            TfmReport dialog(fx.Prompts);
            QVERIFY(!dialog.ckCharts->isChecked());
            QCOMPARE(dialog.ckCharts->text(), QStringLiteral("Charts"));
            dialog.ckCharts->setChecked(true);
            dialog.miSaveAsDefault->trigger();
        }
        // Kept with the saved selections.
        TfmReport dialog(fx.Prompts);
        QVERIFY(dialog.ckCharts->isChecked());
        Screenshot(&dialog, QStringLiteral("ChartsPrintSelection"));
        // The charts alone are something to print.
        for (QCheckBox* box :
             {dialog.ckTitlePage, dialog.ckSummary, dialog.ckAmortSched, dialog.ckAccumulations})
            box->setChecked(false);
        QVERIFY(dialog.Selection().Charts);
        QVERIFY(!dialog.Selection().NothingToPrint());

        TReportRequest request;
        request.Table = &table;
        request.Last = table.Count() - 1;
        request.Charts = true;
        const TrbMainReport report(request);
        // Four charts, two to a page, the closing line under the last.
        QCOMPARE(report.PageCount(), std::size_t(2));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = fx.Path(QStringLiteral("charts.pdf"));
        printer.setOutputFileName(pdf);
        QVERIFY(report.PrintTo(printer));
        QCOMPARE(PdfPages(pdf), 2);
        for (std::size_t page = 0; page < report.PageCount(); ++page) {
            const QString file = ScreenshotFile(QStringLiteral("ChartsPrinted%1").arg(page + 1));
            if (!file.isEmpty())
                report.PageImage(page, 96).save(file);
        }

        // Between the summary and the schedule.
        request.Summary = request.Schedule = true;
        const TrbMainReport all(request);
        const TReportPaginator& pages = all.Pages();
        QCOMPARE(pages.SectionCount(), std::size_t(3));
        QCOMPARE(pages.Section(1).Kind, int(TrbMainReport::skCharts));
        QCOMPARE(pages.SectionPages(1), std::size_t(2));
    }
};

QTEST_MAIN(ChartsTest)
#include "ChartsTest.moc"
