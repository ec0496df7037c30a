#include "app/AboutForm.h"
#include "app/MainForm.h"
#include "persistence/AtomicFile.h"
#include "widgets/AppPrompter.h"
#include "widgets/LocaleFormat.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <optional>

namespace {

// Errors that escape an event handler end up here and are shown like every other error.
class TTallyrateApplication final : public QApplication
{
public:
    TTallyrateApplication(int& argc, char** argv, TPrompter& prompter)
        : QApplication(argc, argv), FPrompter(prompter)
    {}

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            ShowError(FPrompter, QString::fromUtf8(error.what()));
        }
        return false;
    }

private:
    TPrompter& FPrompter;
};

// The command line: table files to open (".qel") or a setup file to start a new table from.
struct TCommandLine
{
    QStringList Files;
    bool Splash = true;
};

// Reads the command line before any window exists, so that --help and --version answer on a
// terminal without a display. Nothing when the program has answered and should end with `exit`.
std::optional<TCommandLine> ParseCommandLine(int argc, char** argv, int& exit)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Loan and mortgage calculator: builds amortization tables and keeps them "
                       "as the loan evolves."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption noSplash(QStringLiteral("no-splash"),
                                      QStringLiteral("Start without the About box."));
    parser.addOption(noSplash);
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("Table files (.qel) to open; any other file starts a new table from it "
                       "as a setup file."),
        QStringLiteral("[files...]"));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    exit = 0;
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        exit = 2;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        // Without an application object the parser does not know the program's name.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"),
                     QFileInfo(arguments.constFirst()).fileName());
        std::printf("%s", qPrintable(text));
        return std::nullopt;
    }
    return TCommandLine{parser.positionalArguments(), !parser.isSet(noSplash)};
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication::setApplicationName(QStringLiteral("Tallyrate"));
    QApplication::setOrganizationName(QStringLiteral("Norvane"));
    QApplication::setApplicationVersion(QStringLiteral(TALLYRATE_VERSION));
    int exit = 0;
    const std::optional<TCommandLine> commandLine = ParseCommandLine(argc, argv, exit);
    if (!commandLine)
        return exit;

    IgnoreFileSizeSignal();
    TWidgetPrompter prompter;
    TTallyrateApplication app(argc, argv, prompter);
    QApplication::setApplicationDisplayName(QStringLiteral("Tallyrate"));
    QApplication::setWindowIcon(ApplicationIcon());
    // Desktops that match windows to their entry (Wayland) take the icon from it.
    QGuiApplication::setDesktopFileName(QStringLiteral("tallyrate"));
    ApplyLocaleFormatSettings(QLocale());
    const QStringList& files = commandLine->Files;
    const bool splash = commandLine->Splash;

    TfmMain mainForm(prompter);
    mainForm.SetShowSplash(splash);
    mainForm.SetCommandLineFiles(files);
    mainForm.showMaximized();
    return QApplication::exec();
}
