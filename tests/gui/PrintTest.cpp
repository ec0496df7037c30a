/*
 * Drives the print path through the real windows. A table window's Print opens the report
 * selection dialog, and its buttons lead to a preview window, a print-dialog hook or a PDF export.
 * Those windows are modal, so each check runs inside a TWhenModal step that fires once that window
 * is the active modal widget. Outside the dialogs, TReportRequest and TrbMainReport are built
 * directly to count pages, print page ranges and render page images. A ten-thousand-year daily
 * table checks that the preview opens and jumps to the end within a time limit.
 */
#include "GuiTestSupport.h"
#include "app/MainForm.h"
#include "engine/TableClass.h"
#include "print/MainReport.h"
#include "print/RbPreviewForm.h"
#include "print/ReportForm.h"
#include "table/NoteMemo.h"
#include "table/TableForm.h"
#include "widgets/AppSettings.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

/// Calls `step` with the modal window of type W as soon as it shows (polling the event loop);
/// a window the step leaves open is closed so that a failing check cannot block the test.
template <typename W> class TWhenModal : public QObject
{
public:
    // The timer starts here, so the watcher must exist before the call that opens the dialog; that
    // call blocks inside the dialog's event loop, which is where the 10 ms polls keep running.
    explicit TWhenModal(std::function<void(W*)> step) : FStep(std::move(step))
    {
        FTimer.setInterval(10);
        connect(&FTimer, &QTimer::timeout, this, &TWhenModal::Poll);
        FTimer.start();
    }
    // Set once the step starts; tests check it after the opening call returns, which catches a
    // dialog that never showed.
    bool Ran = false;

private:
    // Any other modal window, such as a message box, casts to null and is skipped; the Ran check
    // stops a timeout already queued from running the step twice.
    void Poll()
    {
        auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!window || Ran)
            return;
        // Marked and stopped before the step because the step may spin the event loop itself, for
        // example by opening a nested modal window, and polls during the step must not re-enter
        // it.
        Ran = true;
        FTimer.stop();
        // The guard turns null if the step's actions delete the window, so the reject below is
        // skipped instead of touching a freed widget.
        QPointer<W> alive(window);
        FStep(window);
        if (alive && alive->isVisible())
            alive->reject();
    }
    std::function<void(W*)> FStep;
    QTimer FTimer;
};

// Page is zero-based, as printsToPdf passes 0 to PageCount - 1; an empty path from ScreenshotFile
// skips rendering the image.
void SavePage(const TrbMainReport& report, std::size_t page, const QString& name)
{
    const QString file = ScreenshotFile(name);
    if (!file.isEmpty())
        report.PageImage(page, 96).save(file);
}

} // namespace

class PrintTest : public QObject
{
    Q_OBJECT

private slots:
    // The dialog takes its date range from the table and its fiscal month and periods from the
    // window, greys controls by check state, refuses an empty selection, and saves a selection
    // that the next table's dialog starts from.
    void selectionDialogRulesAndSavedDefault()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        // Read before the dialog opens so the range combos can be checked to span every row, index
        // 0 to rows - 1.
        const int rows = int(w->Table()->Count());
        // The window's accumulation settings reach the dialog.
        w->cbStartMonth->setCurrentIndex(3);
        w->clControlBreaks->item(0)->setCheckState(Qt::Checked);
        // One OK for each "Nothing to print!" prompt, from Preview and then from Print; the size
        // check of 2 shows that Print refused too.
        fx.Prompts.Answers = {TMessageAnswer::OK, TMessageAnswer::OK};
        TWhenModal<TfmReport> first([&](TfmReport* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Print Table [table1.qel]"));
            QCOMPARE(d->cbFrom->count(), rows);
            QCOMPARE(d->cbFrom->currentIndex(), 0);
            QCOMPARE(d->cbTo->currentIndex(), rows - 1);
            QCOMPARE(d->cbTo->currentText(),
                     QString::fromStdString(w->Table()->DateText(rows - 1)));
            // Index 3 set on the window's start month arrives as the dialog's fiscal month.
            QCOMPARE(d->cbFyMonth->currentIndex(), 3);
            QCOMPARE(d->clPeriods->item(0)->checkState(), Qt::Checked);
            QVERIFY(d->bbPreview->isDefault());
            QVERIFY(!d->ckPrintInColor->isVisible());
            QCOMPARE(d->laFyMonth->buddy(), d->cbFyMonth);
            Screenshot(d, QStringLiteral("ReportForm"));

            // Neither schedule nor accumulations: the range goes grey.
            d->ckAmortSched->setChecked(false);
            // Without the schedule, the extended choice is disabled, but the range stays enabled
            // while accumulations are still checked.
            QVERIFY(!d->rbExtendedAmortSched->isEnabled());
            QVERIFY(d->cbFrom->isEnabled());
            d->ckAccumulations->setChecked(false);
            QVERIFY(!d->cbFrom->isEnabled() && !d->laTo->isEnabled() &&
                    !d->laAmortPeriod->isEnabled());
            QVERIFY(!d->clPeriods->isEnabled());
            d->ckAccumulations->setChecked(true);
            QVERIFY(d->cbTo->isEnabled());

            // Only a reversed schedule selected: nothing to print.
            d->ckTitlePage->setChecked(false);
            d->ckSummary->setChecked(false);
            d->ckAccumulations->setChecked(false);
            d->ckAmortSched->setChecked(true);
            // From index 5 with To index 4 gives an empty range, so with title page and summary
            // off there is nothing to print.
            d->cbFrom->setCurrentIndex(5);
            d->cbTo->setCurrentIndex(4);
            d->bbPreview->click();
            QCOMPARE(fx.Prompts.Asked.value(0), QStringLiteral("Nothing to print!"));
            d->bbPrint->click();
            QCOMPARE(fx.Prompts.Asked.size(), 2);

            // Save a selection as the default.
            d->ckTitlePage->setChecked(true);
            d->rbExtendedAmortSched->setChecked(true);
            d->ckPrintFileName->setChecked(false);
            // Written to AppSettings under Preferences/RepSel; the check after the dialog shows
            // that Cancel does not undo it, with Extended read back as 1 and Summary as 0.
            d->miSaveAsDefault->trigger();
            d->bbCancel->click();
        });
        w->Print();
        QVERIFY(first.Ran);
        QSettings settings = AppSettings();
        QCOMPARE(settings.value(QStringLiteral("Preferences/RepSel/Extended")).toInt(), 1);
        QCOMPARE(settings.value(QStringLiteral("Preferences/RepSel/Summary")).toInt(), 0);

        // Another table: the saved states come back, the periods from that window.
        main.Form.NewTable(QString());
        TfmTable* other = main.Form.ActiveTableWindow();
        QVERIFY(other != w);
        TWhenModal<TfmReport> second([&](TfmReport* d) {
            QVERIFY(d->ckTitlePage->isChecked());
            QVERIFY(!d->ckSummary->isChecked());
            QVERIFY(d->ckAmortSched->isChecked());
            QVERIFY(d->rbExtendedAmortSched->isChecked());
            QVERIFY(!d->ckAccumulations->isChecked());
            QVERIFY(!d->clPeriods->isEnabled());
            QVERIFY(!d->ckPrintFileName->isChecked());
            // Fiscal month 0 and the unchecked period come from the new window, not from the saved
            // selection.
            QCOMPARE(d->cbFyMonth->currentIndex(), 0);
            QCOMPARE(d->clPeriods->item(0)->checkState(), Qt::Unchecked);
            QCOMPARE(d->windowTitle(), QStringLiteral("Print Table [table2.qel]"));
        });
        other->Print();
        QVERIFY(second.Ran);
    }

    void previewThroughTheDialog()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        // Memos 0, 1 and 3 are filled so the title page has text, including a long note with a
        // line break.
        w->Memos[0]->SetStoredText(QStringLiteral("First National Bank"));
        w->Memos[1]->SetStoredText(QStringLiteral("J. Borrower"));
        w->Memos[3]->SetStoredText(QStringLiteral(
            "These figures are an estimate. Payments made on other dates than the due dates "
            "change the interest charged, and the final payment may differ from the amount "
            "shown.\r\nA second paragraph."));
        // Both live outside the steps so their results outlast them; the preview watcher is made
        // on the heap inside the dialog step, so it polls only once the dialog is up and is
        // deleted after Print returns.
        std::size_t pages = 0;
        TWhenModal<TfmRbPreview>* preview = nullptr;
        TWhenModal<TfmReport> dialog([&](TfmReport* d) {
            d->rbExtendedAmortSched->setChecked(true);
            d->cbPaper->setCurrentIndex(0); // Letter, whatever the test's locale
            preview = new TWhenModal<TfmRbPreview>([&](TfmRbPreview* p) {
                pages = p->ppViewer1->PageCount();
                QCOMPARE(p->windowTitle(), QStringLiteral("Print Preview"));
                QVERIFY(p->isMaximized());
                QCOMPARE(p->mskPreviewPage->text(), QStringLiteral("1"));
                QVERIFY(p->spbPreview100Percent->isChecked());
                QCOMPARE(p->ppViewer1->ZoomPercentage(), 100);
                QCOMPARE(p->StatusBar->currentMessage(), QStringLiteral("Page 1 of %1").arg(pages));
                Screenshot(p, QStringLiteral("RbPreviewForm"));

                // Ctrl+PgDn moves one page and Ctrl+End goes to the last; page numbers are
                // one-based, since the last page equals PageCount.
                QTest::keyClick(p, Qt::Key_PageDown, Qt::ControlModifier);
                QCOMPARE(p->mskPreviewPage->text(), QStringLiteral("2"));
                QTest::keyClick(p, Qt::Key_End, Qt::ControlModifier);
                QCOMPARE(p->ppViewer1->AbsolutePageNo(), pages);
                // Typing a number and pressing Return jumps to that page.
                p->mskPreviewPage->setText(QStringLiteral("2"));
                QTest::keyClick(p->mskPreviewPage, Qt::Key_Return);
                QCOMPARE(p->ppViewer1->AbsolutePageNo(), std::size_t(2));

                // Zoom: stepping releases the toggles; out of range is refused.
                p->sbZoomIn->click();
                // One zoom-in step from 100 gives 110.
                QCOMPARE(p->ppViewer1->ZoomPercentage(), 110);
                QVERIFY(!p->spbPreview100Percent->isChecked());
                // One OK for the out-of-range warning that 250 raises.
                fx.Prompts.Answers = {TMessageAnswer::OK};
                p->mskPreviewPercentage->setText(QStringLiteral("250 %"));
                QTest::keyClick(p->mskPreviewPercentage, Qt::Key_Return);
                QCOMPARE(fx.Prompts.Asked.value(0),
                         QStringLiteral("Zoom percentage must be between 10 and 200."));
                // The refused value leaves the zoom at 110 and rewrites the field as "110 %".
                QCOMPARE(p->ppViewer1->ZoomPercentage(), 110);
                QCOMPARE(p->mskPreviewPercentage->text(), QStringLiteral("110 %"));
                p->mskPreviewPercentage->setText(QStringLiteral("50 %"));
                QTest::keyClick(p->mskPreviewPercentage, Qt::Key_Return);
                QCOMPARE(p->ppViewer1->ZoomPercentage(), 50);
                p->spbPreviewWhole->click();
                QVERIFY(p->spbPreviewWhole->isChecked());
                QVERIFY(p->ppViewer1->ZoomPercentage() < 100);
                Screenshot(p, QStringLiteral("RbPreviewFormWhole"));
                // The zoom toggles work through the accessibility layer's toggle action too (it
                // sets the state without a click); releasing the active mode keeps it.
                const QString toggle = QAccessibleActionInterface::toggleAction();
                QAccessible::queryAccessibleInterface(p->spbPreviewWidth)
                    ->actionInterface()
                    ->doAction(toggle);
                QCOMPARE(p->ppViewer1->ZoomMode(), TReportViewer::TZoomMode::PageWidth);
                QVERIFY(p->spbPreviewWidth->isChecked());
                QVERIFY(!p->spbPreviewWhole->isChecked());
                QAccessible::queryAccessibleInterface(p->spbPreviewWidth)
                    ->actionInterface()
                    ->doAction(toggle);
                QVERIFY(p->spbPreviewWidth->isChecked());
                QCOMPARE(p->ppViewer1->ZoomMode(), TReportViewer::TZoomMode::PageWidth);
                // Escape closes the preview; the watcher then finds it hidden and does not reject
                // it.
                QTest::keyClick(p, Qt::Key_Escape);
                QVERIFY(!p->isVisible());
            });
            d->bbPreview->click();
            QVERIFY(d->isVisible()); // the dialog stays open after a run
        });
        w->Print();
        QVERIFY(dialog.Ran);
        // The null check covers a dialog step that failed before it created the preview watcher.
        QVERIFY(preview && preview->Ran);
        delete preview;
        // Title page, summary page, then the schedule: 37 rows fit one page across.
        QCOMPARE(pages, std::size_t(3));
    }

    void printsToPdf()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        const TQelTable& table = *main.Window->Table();
        const QString pdf = fx.Path(QStringLiteral("report.pdf"));
        // The hook replaces the system print dialog: it points the printer at a PDF file and
        // returns true as if the user accepted.
        main.Form.PrintDialog = [&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        TWhenModal<TfmReport> dialog([&](TfmReport* d) { d->bbPrint->click(); });
        main.Window->Print();
        QVERIFY(dialog.Ran);

        // The page-count comparison below holds only if this request yields the same pages the
        // dialog printed: every section on and the range up to the last row.
        TReportRequest request;
        request.Table = &table;
        // Last is a row index, so the final row is Count - 1.
        request.Last = table.Count() - 1;
        request.Title = request.Summary = request.Accumulations = request.Schedule = true;
        request.Notes = {"Lender", "Borrower", "Printable", "Disclaimer"};
        request.FooterFileName = "table1.qel";
        const TrbMainReport report(request);
        QCOMPARE(PdfPages(pdf), int(report.PageCount()));
        for (std::size_t page = 0; page < report.PageCount(); ++page)
            SavePage(report, page, QStringLiteral("ReportPage%1").arg(page + 1));

        // A page range chosen in the print dialog prints those pages only.
        QPrinter part;
        part.setOutputFormat(QPrinter::PdfFormat);
        const QString partPdf = fx.Path(QStringLiteral("part.pdf"));
        part.setOutputFileName(partPdf);
        // The range is one-based and inclusive, so pages 2 to 3 make two pages; this needs a
        // report of at least three pages.
        part.setFromTo(2, 3);
        QVERIFY(report.PrintTo(part));
        QCOMPARE(PdfPages(partPdf), 2);

        // A reversed range with the title page prints the title page alone.
        request.Summary = request.Accumulations = request.Schedule = false;
        // With only Title left on, the report has exactly one page.
        const TrbMainReport title(request);
        QCOMPARE(title.PageCount(), std::size_t(1));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString titlePdf = fx.Path(QStringLiteral("title.pdf"));
        printer.setOutputFileName(titlePdf);
        QVERIFY(title.PrintTo(printer));
        QCOMPARE(PdfPages(titlePdf), 1);
    }

    // "Export PDF..." in the Table menu opens the selection with the PDF first; the PDF comes
    // out on the paper chosen there, and a paper chosen in the print dialog lays the report out
    // again instead of being overridden by Letter.
    void exportsPdfOnTheChosenPaper()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        const QString pdf = fx.Path(QStringLiteral("table1.pdf"));
        // Supplies the path the save prompt returns, so the export writes there without a file
        // dialog.
        fx.Prompts.SaveAnswers = {pdf};
        TWhenModal<TfmReport> dialog([&](TfmReport* d) {
            QVERIFY(d->bbPdf->isDefault());
            QVERIFY(!d->bbPreview->isDefault());
            // Index 1 is A4, as the next check confirms.
            d->cbPaper->setCurrentIndex(1);
            QCOMPARE(d->Paper(), TPaper::A4());
            Screenshot(d, QStringLiteral("ReportFormPdf"));
            d->bbPdf->click();
        });
        main.Form.acTableExportPdf->trigger();
        QVERIFY(dialog.Ran);
        QCOMPARE(fx.Prompts.Unexpected, 0);
        // The lambda reads the whole file and gives empty bytes if it cannot open it, so the %PDF
        // check fails instead of the test crashing.
        const QByteArray bytes = [&] {
            QFile file(pdf);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(bytes.startsWith("%PDF"));
        // A MediaBox of 595 by 842 points is A4; Letter's 612 by 792 must not appear.
        QVERIFY(bytes.contains("/MediaBox [0 0 595.000000 842.000000]"));
        QVERIFY(!bytes.contains("/MediaBox [0 0 612.000000 792.000000]"));

        const QString printed = fx.Path(QStringLiteral("printed.pdf"));
        main.Form.PrintDialog = [&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            // Legal paper, 612 by 1008 points, set in the hook must win over the paper chosen in
            // the selection dialog.
            printer.setPageSize(QPageSize(QPageSize::Legal));
            return true;
        };
        TWhenModal<TfmReport> print([&](TfmReport* d) { d->bbPrint->click(); });
        main.Window->Print();
        QVERIFY(print.Ran);
        QFile file(printed);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray legal = file.readAll();
        // On failure, the first 2000 bytes of the PDF are shown.
        QVERIFY2(legal.contains("/MediaBox [0 0 612.000000 1008.000000]"),
                 legal.left(2000).constData());
    }

    // A daily schedule over 10000 years; the clock starts before the report is built, so the
    // three-second limit covers layout, showing the preview and jumping to the last page.
    void tenThousandYearsPreviewAtOnce()
    {
        TGuiFixture fx;
        TTableSetup setup = SmallSetup();
        setup.InstalFreq = TInstalFreq::Daily;
        setup.CompoundFreq = TCompoundFreq::Daily;
        setup.DurationType = TDurationType::Years;
        setup.Duration = 10000;
        TQelTable table;
        table.BuildFromSetup(setup);
        QCOMPARE(int(table.Count()), 3'650'001);
        TReportRequest request;
        request.Table = &table;
        request.Last = table.Count() - 1;
        request.Schedule = true;
        request.Extended = true;
        QElapsedTimer clock;
        clock.start();
        const TrbMainReport report(request);
        TfmRbPreview preview(fx.Prompts, report);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // The events are processed so the page field updates before it is read.
        preview.ppViewer1->LastPage();
        QApplication::processEvents();
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // The last page's number must fill the page field, and there are over 70,000 pages.
        QVERIFY(report.PageCount() > 70'000);
        QCOMPARE(preview.mskPreviewPage->text(), QString::number(report.PageCount()));
        SavePage(report, report.PageCount() - 1, QStringLiteral("ReportLastPage"));
    }
};

QTEST_MAIN(PrintTest)
#include "PrintTest.moc"
