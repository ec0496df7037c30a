#include "cli/Cli.h"
#include "cli/PdfBackend.h"
#include "persistence/AtomicFile.h"

#include <iostream>

#ifdef TALLYRATE_PDF
#include "print/MainReport.h"

#include <QGuiApplication>
#include <QLocale>

#include <memory>

namespace {

/// The report renderer of the desktop program, on a platform without a display.
class TReportPdfBackend : public TPdfBackend
{
public:
    void WritePdf(const TReportRequest& request, const std::string& fileName) override
    {
        Start();
        TrbMainReport(request).ExportPdf(fileName);
    }
    [[nodiscard]] TPaper DefaultPaper() const override
    {
        return CountryPaper(QLocale::territoryToCode(QLocale::system().territory()).toStdString());
    }

private:
    // Fonts need an application object; the offscreen platform needs no display.
    void Start()
    {
        if (FApp)
            return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The platform's notes (a missing runtime folder, fonts) are not the command's output.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::cerr << "tallyrate-cli: " << text.toStdString() << '\n';
        });
        FApp = std::make_unique<QGuiApplication>(FArgc, FArgv);
    }

    int FArgc = 1;
    char FName[14] = "tallyrate-cli";
    char* FArgv[2] = {FName, nullptr};
    std::unique_ptr<QGuiApplication> FApp;
};

} // namespace
#endif

int main(int argc, char* argv[])
{
    IgnoreFileSizeSignal();
    std::ios::sync_with_stdio(false);
#ifdef TALLYRATE_PDF
    TReportPdfBackend pdf;
    SetPdfBackend(&pdf);
#endif
    const int code =
        RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, &std::cin);
    SetPdfBackend(nullptr);
    return code;
}
