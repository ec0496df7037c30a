// The report as a PDF file, read back by poppler's pdfinfo and pdftotext: from the report
// renderer as the desktop program's "Export PDF..." writes it, and from tallyrate-cli without a
// display. scripts/test installs poppler-utils; the test skips, saying so, without it.
#include "print/MainReport.h"

#include "../InteropSupport.h"
#include "engine/Utilities.h"
#include "persistence/TableFile.h"
#include "widgets/QtText.h"

#include <QtTest>

#include <regex>

namespace {

// 150,000.00 at 5.5 % over 15 years, monthly from 1 February 2027, interest to the cent.
TQelTable Mortgage()
{
    TTableSetup s;
    s.PV = MoneyFromUnits(150000);
    s.NominalRate = 5.5L;
    s.InstalAmt = MoneyFromUnits(1225.63L);
    s.Duration = 15;
    s.InstalFreq = TInstalFreq::Monthly;
    s.CompoundFreq = TCompoundFreq::Monthly;
    s.StartDate = EncodeDate(2027, 1, 1);
    s.FirstDueDate = EncodeDate(2027, 2, 1);
    s.SecondDueDate = EncodeDate(2027, 3, 1);
    s.IntRounding = true;
    DeriveSetupRates(s);
    s.ShortDesc = "MAPLE COURT MORTGAGE";
    TQelTable table;
    table.BuildFromSetup(s);
    return table;
}

std::string Info(const std::string& pdf, const char* field)
{
    int status = 0;
    const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>&1", status);
    const std::regex line(std::string("(^|\n)") + field + ": +([^\n]*)");
    std::smatch m;
    return std::regex_search(info, m, line) ? m[2].str() : "(no " + std::string(field) + ")";
}

std::string PageText(const std::string& pdf, std::size_t page)
{
    int status = 0;
    const std::string n = std::to_string(page);
    return RunCommand("pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' - 2>&1", status);
}

} // namespace

class PdfExportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!HasProgram("pdfinfo") || !HasProgram("pdftotext"))
            QSKIP("pdfinfo and pdftotext are not installed (Debian package poppler-utils)");
    }

    // The pages as printing lays them out on the chosen paper, the table's short description as
    // the title, and on the first schedule page the figures of its rows.
    void RendererWritesThePagesOnThePaperChosen_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("size");
        QTest::newRow("Letter") << 612.0 << 792.0 << QStringLiteral("612 x 792 pts (letter)");
        QTest::newRow("A4") << 595.276 << 841.89 << QStringLiteral("595 x 842 pts (A4)");
        QTest::newRow("Legal") << 612.0 << 1008.0 << QStringLiteral("612 x 1008 pts");
    }
    void RendererWritesThePagesOnThePaperChosen()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QString, size);
        const TQelTable table = Mortgage();
        TReportRequest request;
        request.Table = &table;
        request.Last = table.Count() - 1;
        request.Summary = true;
        request.Schedule = true;
        request.Paper = {width, height};
        // A path far longer than the footer gives up its middle to "Page N".
        request.FooterFileName = "/home/someone/" + std::string(200, 'x') + "/mortgage.qel";
        const TrbMainReport report(request);
        const QTemporaryDir dir;
        const std::string pdf = dir.filePath(QStringLiteral("report.pdf")).toStdString();
        report.ExportPdf(pdf);
        QCOMPARE(Q(Info(pdf, "Page size")), size);
        QCOMPARE(Info(pdf, "Pages"), std::to_string(report.PageCount()));
        QCOMPARE(Q(Info(pdf, "Title")), QStringLiteral("MAPLE COURT MORTGAGE"));
        QCOMPARE(Info(pdf, "Creator"), std::string("Tallyrate"));

        // The summary takes page 1, the schedule starts on page 2.
        const std::string text = PageText(pdf, 2);
        QVERIFY2(text.find("AMORTIZATION SCHEDULE") != std::string::npos, text.c_str());
        const std::size_t rowsOnPage = report.Pages().Page(1).Placements.front().Count;
        QVERIFY(rowsOnPage > 40);
        for (std::size_t i = 0; i < rowsOnPage; ++i) {
            const TInstalment& r = table.Rows()[i];
            const std::string row = std::to_string(i) + " +" + r.DateText() + " +" +
                                    r.InterestText() + " +" + r.PrincipalText() + " +" +
                                    r.AmountText() + " +" + r.IntToDateText() + " +" +
                                    r.PrincToDateText() + " +" + r.BalanceText() + "\n";
            QVERIFY2(std::regex_search(text, std::regex(row)), (row + text).c_str());
        }
        // The page number stays whole beside the shortened path.
        QVERIFY2(std::regex_search(text, std::regex("/home/someone/x+…x+/mortgage.qel +Page 2\n")),
                 text.c_str());
    }

    // The command line writes the same report without a display, on the paper asked for.
    void CommandLineWritesAPdfWithoutADisplay()
    {
        const QTemporaryDir dir;
        TQelDocument doc;
        doc.Table = Mortgage();
        const std::string table = dir.filePath(QStringLiteral("mortgage.qel")).toStdString();
        WriteTableFile(doc, table);
        const std::string pdf = dir.filePath(QStringLiteral("mortgage.pdf")).toStdString();
        int status = 0;
        const std::string out =
            RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANG=de_DE.UTF-8 '" +
                           std::string(TALLYRATE_CLI) + "' print '" + table + "' --pdf '" + pdf +
                           "' --sections title,extended --paper a4 2>&1",
                       status);
        QVERIFY2(status == 0, out.c_str());
        QCOMPARE(out, std::string());
        // The extended schedule turns the paper across.
        QCOMPARE(Info(pdf, "Page size"), std::string("595 x 842 pts (A4)"));
        TReportRequest request;
        request.Table = &doc.Table;
        request.Last = doc.Table.Count() - 1;
        request.Title = request.Schedule = request.Extended = true;
        request.Paper = TPaper::A4();
        QCOMPARE(Info(pdf, "Pages"), std::to_string(TrbMainReport(request).PageCount()));
        const std::string last = RunCommand("'" + std::string(TALLYRATE_CLI) + "' print '" + table +
                                                "' --pdf - --paper legal | pdfinfo - 2>&1",
                                            status);
        QVERIFY2(last.find("612 x 1008 pts") != std::string::npos, last.c_str());
    }
};

QTEST_MAIN(PdfExportTest)
#include "PdfExportTest.moc"
