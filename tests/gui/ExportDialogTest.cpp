/*
 * GUI tests that drive the export dialog and its CSV options wizard from a main window that holds
 * a table, then read the written file back and check its exact text. Each test builds a
 * TGuiFixture whose Prompts hand out save-file and message-box answers in order, record the
 * messages asked, and count prompts nobody expected. A dialog handler is set up with OnDialog
 * before the action that opens that dialog is triggered. FileText and Count then read and measure
 * the output.
 */
#include "GuiTestSupport.h"
#include "app/MainForm.h"
#include "engine/TableClass.h"
#include "engine/Utilities.h"
#include "export/CSVOptionsForm.h"
#include "export/ExportForm.h"
#include "table/NoteMemo.h"
#include "table/TableForm.h"
#include "widgets/nvrzListView.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QtTest>

namespace {

// Returns the marker text when the file cannot be opened, so a missing file fails the content
// checks with readable text instead of stopping the test.
std::string FileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

// Matches may overlap because the search restarts one character after each hit; for example,
// Count("aaa", "aa") finds positions 0 and 1 and returns 2.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

// Opens on the instalments page, the page whose list the tests select rows in with SelectRows.
struct TMain : TMainWithTable
{
    explicit TMain(TPrompter& prompter) : TMainWithTable(prompter)
    {
        Window->PageControl->setCurrentWidget(Window->tsInstalments);
    }
};
} // namespace

class ExportDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void csvOfSelectedRowsAndANote()
    {
        TGuiFixture fx;
        TMain main(fx.Prompts);
        TfmTable* w = main.Window;
        // With rows selected, the dialog defaults to the selected instalments, so exactly rows 2,
        // 3 and 5 reach the file.
        SelectRows(w->lvInstalments, {2, 3, 5});
        // The columns are written by their identity with the captions they show.
        w->lvInstalments->MoveColumn(5, 0);
        // Column 5 keeps its sixth place in the header, after NBR through Principal, so the new
        // caption appears there as Paid.
        w->lvInstalments->ListModel()->SetCaption(5, QStringLiteral("Paid"));
        // The quote and the CRLF are there to be escaped: each memo line becomes its own quoted
        // CSV line, with inner quotes doubled.
        w->Memos[0]->SetStoredText(QStringLiteral("First \"Bank\"\r\nMain street"));
        const QString out = fx.Path(QStringLiteral("out.csv"));
        // The first save prompt gets the empty answer, which the dialog treats as a cancel; only
        // the second OK receives the real path.
        fx.Prompts.SaveAnswers = {QString(), out};
        bool ran = false;
        OnDialog<TfmExport>(
            [&](TfmExport* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Export Table [table1.qel]"));
                QVERIFY(d->rbCSV->isChecked());
                QVERIFY(d->rbSelectedInstal->isChecked());
                QVERIFY(d->ckCSVOptions->isEnabled());
                d->ckCSVOptions->click();
                // A note takes the accounting layout away; unticking brings the choice back.
                d->ckLender->click();
                QVERIFY(!d->ckCSVOptions->isEnabled());
                QVERIFY(!d->ckCSVOptions->isChecked());
                d->ckLender->click();
                QVERIFY(d->ckCSVOptions->isChecked());
                d->rbXML->click();
                QVERIFY(!d->ckCSVOptions->isChecked());
                d->rbCSV->click();
                d->ckCSVOptions->click();
                QVERIFY(!d->ckCSVOptions->isChecked());
                d->ckInstalments->click();
                QVERIFY(!d->rbAllInstalments->isEnabled());
                d->ckInstalments->click();
                QVERIFY(d->rbAllInstalments->isEnabled());
                // This leaves the lender note ticked, which adds the Lender lines at the end of
                // the file.
                d->ckLender->click();
                Screenshot(d, QStringLiteral("ExportForm"));
                // A cancelled save dialog leaves the export dialog open.
                d->bbOK->click();
                QVERIFY(d->isVisible());
                QVERIFY(!QFile::exists(out));
                d->bbOK->click();
            },
            &ran);
        main.Form.acTableExport->trigger();
        QVERIFY(ran);
        QCOMPARE(fx.Prompts.Unexpected, 0);
        // No override cursor should survive the export, including the cancelled save.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        const TQelTable& t = main.Table();
        // Builds the expected first four fields of row i, ending in a comma because more columns
        // follow; for example, row(2) begins "2,".
        const auto row = [&](std::size_t i) {
            const TInstalment& r = t.Rows()[i];
            return std::to_string(i) + ',' + IsoDateText(r.Date) + ',' + r.DaysText() + ',' +
                   MoneyNumberText(r.Interest) + ',';
        };
        const std::string text = FileText(out);
        QVERIFY(text.starts_with("NBR,Date,Days,Interest,Principal,Paid,Int. to Date,"
                                 "Princ. to Date,Total to Date,Balance,Nominal Rate (%),"
                                 "Interest Factor (%)\r\n" +
                                 row(2)));
        QVERIFY(text.find("\r\n" + row(3)) != std::string::npos);
        QVERIFY(text.find("\r\n" + row(5)) != std::string::npos);
        // One header line, three row lines, and three note lines (Lender:, First "Bank", Main
        // street).
        QCOMPARE(Count(text, "\r\n"), 1 + 3 + 3);
        QVERIFY(text.ends_with("\r\nLender:\r\n\"First \"\"Bank\"\"\"\r\n\"Main street\"\r\n"));
    }

    // "A spreadsheet on this computer" writes the user's date and decimal sign, with ";" between
    // fields where that sign is ","; XML takes the choice away.
    void localCsvForASpreadsheet()
    {
        TGuiFixture fx;
        TFormatSettings german;
        german.DecimalSeparator = ",";
        german.ThousandSeparator = ".";
        german.ShortDateFormat = "dd.MM.yyyy";
        SetFormatSettings(german);
        TMain main(fx.Prompts);
        const QString out = fx.Path(QStringLiteral("local.csv"));
        // A single answer: the local format adds no extra save prompt.
        fx.Prompts.SaveAnswers = {out};
        bool ran = false;
        OnDialog<TfmExport>(
            [&](TfmExport* d) {
                QCOMPARE(d->gbFormatFor->title(), QStringLiteral("Format for:"));
                QVERIFY(d->rbPortable->isChecked());
                QCOMPARE(d->rbLocal->text(), QStringLiteral("A spreadsheet on this computer"));
                d->rbXML->click();
                QVERIFY(!d->gbFormatFor->isEnabled());
                d->rbCSV->click();
                QVERIFY(d->gbFormatFor->isEnabled());
                d->rbLocal->click();
                QCOMPARE(d->Model().Format(), TExportFormat::Local);
                d->bbOK->click();
            },
            &ran);
        main.Window->Export();
        QVERIFY(ran);
        const TInstalment& r = main.Table().Rows()[1];
        std::string interest = MoneyNumberText(r.Interest);
        // Turns the portable decimal point into the local comma, so "12.34" becomes "12,34".
        std::replace(interest.begin(), interest.end(), '.', ',');
        const std::string text = FileText(out);
        QVERIFY2(text.starts_with("NBR;Date;Days;Interest;"), text.c_str());
        // Row 1 is written with ";" between fields and the local date format from DateText instead
        // of the ISO date.
        QVERIFY(text.find("\r\n1;" + DateText(r.Date) + ';' + r.DaysText() + ';' + interest +
                          ';') != std::string::npos);
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    void xmlOfEveryRowWhenOneIsSelected()
    {
        TGuiFixture fx;
        TMain main(fx.Prompts);
        TfmTable* w = main.Window;
        SelectRows(w->lvInstalments, {4});
        // Typed as the user types it: the table takes it in capitals.
        w->edShortDesc->selectAll();
        QTest::keyClicks(w->edShortDesc, QStringLiteral("smith & sons"));
        // The test never creates the folder sub, so the first write fails; the second answer then
        // goes to table.xml.
        const QString out = fx.Path(QStringLiteral("sub/out.xml"));
        fx.Prompts.SaveAnswers = {out, fx.Path(QStringLiteral("table.xml"))};
        // A file that cannot be written is reported through the error box; the cursor is back.
        fx.Prompts.Answers = {TMessageAnswer::OK};
        // The first pass hits the failing path and the error box, and the second pass writes the
        // file.
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool ran = false;
            OnDialog<TfmExport>(
                [&](TfmExport* d) {
                    QVERIFY(d->rbAllInstalments->isChecked());
                    d->rbXML->click();
                    d->ckSummary->click();
                    d->bbOK->click();
                },
                &ran);
            w->Export();
            QVERIFY(ran);
        }
        QCOMPARE(fx.Prompts.Asked.size(), 1);
        QVERIFY(fx.Prompts.Asked.front().startsWith(QStringLiteral("Cannot save \"") + out));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(!QFile::exists(out));
        const std::string text = FileText(fx.Path(QStringLiteral("table.xml")));
        QVERIFY(text.starts_with("<?xml version=\"1.0\"?>\r\n<QEL2_File>\r\n<Summary>\r\n"
                                 "<ShortDescription>SMITH &amp; SONS</ShortDescription>\r\n"));
        // Even though row 4 alone is selected, XML holds one Instalment element per table row.
        QCOMPARE(Count(text, "<Instalment>"), int(main.Table().Count()));
        QVERIFY(text.ends_with("</Instalments>\r\n</QEL2_File>\r\n"));
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    void accountingCsvThroughTheWizard()
    {
        TGuiFixture fx;
        TMain main(fx.Prompts);
        const QString out = fx.Path(QStringLiteral("payments.csv"));
        fx.Prompts.SaveAnswers = {out};
        // The empty paying account is refused; the wizard stays on its page.
        fx.Prompts.Answers = {TMessageAnswer::OK};
        bool wizardRan = false;
        OnDialog<TfmExport>([&](TfmExport* d) {
            QVERIFY(d->rbAllInstalments->isChecked());
            d->ckCSVOptions->click();
            OnDialog<TfmCSVOptions>([&](TfmCSVOptions* o) {
                QCOMPARE(o->windowTitle(), QStringLiteral("Amortization CSV Export Options"));
                QCOMPARE(o->laTitle->text(), QStringLiteral("Principal / Interest"));
                QVERIFY(o->buOK->isVisible());
                QVERIFY(!o->buNext->isVisible());
                QVERIFY(!o->buBack->isVisible());
                Screenshot(o, QStringLiteral("CSVOptionsForm-PI"));
                // OK with the paying account still empty is refused, which uses the one OK answer
                // given above.
                o->buOK->click();
                QVERIFY(o->isVisible());
                o->edPayingAccount->setText(QStringLiteral(" Checking "));
                o->edPrincipalAccount->setText(QStringLiteral("House"));
                o->edInterestCategory->setText(QStringLiteral("Interest"));
                // The mortgage type turns the single page into a multi-page flow, so Next replaces
                // OK.
                o->rbMortgage->click();
                QCOMPARE(o->edDescription->text(),
                         QStringLiteral("Mortgage payment #[pmtNo] of [pmtCnt]"));
                QVERIFY(o->buNext->isVisible());
                QVERIFY(!o->buOK->isVisible());
                o->buNext->click();
                QCOMPARE(o->laTitle->text(), QStringLiteral("PMI / MIP"));
                QCOMPARE(o->paPages->currentWidget(), o->paPMI);
                o->nePMIAmount->setValue(40);
                // PMI of 40 runs up to payment 2, which gives exactly two PMI lines in the file.
                o->nePMILastPmtNo->setValue(2);
                o->edPMICategory->setText(QStringLiteral("PMI"));
                o->buNext->click();
                o->neTaxAmount->setValue(120.5);
                o->edTaxName->setText(QStringLiteral("Escrow"));
                o->buNext->click();
                QCOMPARE(o->laTitle->text(), QStringLiteral("Property Insurance"));
                QVERIFY(!o->edInsPayee->isEnabled());
                o->rbInsCategory->click();
                Screenshot(o, QStringLiteral("CSVOptionsForm-Insurance"));
                QVERIFY(o->edInsPayee->isEnabled());
                QVERIFY(o->laInsPayee->isEnabled());
                o->buNext->click();
                QCOMPARE(o->laTitle->text(), QStringLiteral("Details Confirmation"));
                QVERIFY(o->reDetails->toPlainText().startsWith(
                    QStringLiteral("Paying account:\tChecking\n")));
                QVERIFY(o->buOK->isVisible());
                QVERIFY(o->buBack->isVisible());
                Screenshot(o, QStringLiteral("CSVOptionsForm"));
                wizardRan = true;
                o->buOK->click();
            });
            // This OK opens the options wizard whose handler was set up just above; the save
            // prompt follows only after the wizard's own OK.
            d->bbOK->click();
        });
        main.Window->Export();
        QVERIFY(wizardRan);
        QCOMPARE(fx.Prompts.Asked, QStringList{QStringLiteral("Missing paying account name!")});
        const TQelTable& t = main.Table();
        const std::string text = FileText(out);
        // Fields shared by every split line of payment 1. Payment 1 is Rows()[1], and the count is
        // Count() - 1, so a 37-row table reads "of 36".
        const std::string first = "1," + IsoDateText(t.Rows()[1].Date) +
                                  ",1,Mortgage payment #1 of " + std::to_string(t.Count() - 1) +
                                  ",Checking,,";
        QVERIFY(text.starts_with(
            "Transaction ID,Date,Number,Description,Paying account,Payment category,"
            "Account,Category,Payee,Amount\r\n" +
            first + "House,,," + MoneyNumberText(t.Rows()[1].Principal()) + "\r\n"));
        // Inside payment 1, the PMI line is followed directly by the escrow line with its amount
        // 120.5.
        QVERIFY(text.find(first + ",PMI,,40\r\n" + first + "Escrow,,,120.5\r\n") !=
                std::string::npos);
        QCOMPARE(Count(text, ",PMI,,40\r\n"), 2);

        // The next export offers the same entries again, from the first page; Cancel in the
        // wizard leaves the export dialog open.
        bool again = false;
        // The next export starts unticked, yet the wizard comes back with the earlier entries, on
        // its first page.
        OnDialog<TfmExport>([&](TfmExport* d) {
            QVERIFY(!d->ckCSVOptions->isChecked());
            d->ckCSVOptions->click();
            OnDialog<TfmCSVOptions>([&](TfmCSVOptions* o) {
                QCOMPARE(o->laTitle->text(), QStringLiteral("Principal / Interest"));
                QCOMPARE(o->paPages->currentWidget(), o->paPI);
                QVERIFY(o->rbMortgage->isChecked());
                QVERIFY(o->buNext->isVisible());
                QVERIFY(!o->buOK->isVisible());
                QCOMPARE(o->edPayingAccount->text(), QStringLiteral(" Checking "));
                again = true;
                o->buCancel->click();
            });
            d->bbOK->click();
            QVERIFY(d->isVisible());
            // Cancel closes the export dialog without a save prompt, so the empty answer list is
            // never reached.
            d->bbCancel->click();
        });
        main.Window->Export();
        QVERIFY(again);
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }
};

// Runs the private slots as test cases in declaration order, each with its own fixture and window.
QTEST_MAIN(ExportDialogTest)
#include "ExportDialogTest.moc"
