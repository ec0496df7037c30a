// tallyrate-cli-print: tallyrate-cli with the desktop program's report renderer, which
// tallyrate-cli runs in its own place for `print`. Only this program loads Qt, so that every other
// command starts in a few milliseconds and a few megabytes.

#include "cli/Cli.h"
#include "cli/PdfBackend.h"
#include "persistence/AtomicFile.h"
#include "print/MainReport.h"

#include <QGuiApplication>
#include <QLocale>

#include <iostream>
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

int main(int argc, char* argv[])
{
    IgnoreFileSizeSignal();
    std::ios::sync_with_stdio(false);
    TReportPdfBackend pdf;
    SetPdfBackend(&pdf);
    const int code =
        RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, &std::cin);
    SetPdfBackend(nullptr);
    return code;
}
