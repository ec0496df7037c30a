#include "app/MainForm.h"
#include "persistence/AtomicFile.h"
#include "widgets/AppPrompter.h"
#include "widgets/LocaleFormat.h"

#include <QApplication>
#include <QLocale>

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

} // namespace

int main(int argc, char* argv[])
{
    IgnoreFileSizeSignal();
    TWidgetPrompter prompter;
    TTallyrateApplication app(argc, argv, prompter);
    QApplication::setApplicationName(QStringLiteral("Tallyrate"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tallyrate"));
    QApplication::setOrganizationName(QStringLiteral("Norvane"));
    QApplication::setApplicationVersion(QStringLiteral(TALLYRATE_VERSION));
    ApplyLocaleFormatSettings(QLocale());

    QStringList files;
    bool splash = true;
    const QStringList arguments = QApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == QStringLiteral("--no-splash"))
            splash = false;
        else
            files << arguments.at(i);
    }

    TfmMain mainForm(prompter);
    mainForm.SetShowSplash(splash);
    mainForm.SetCommandLineFiles(files);
    mainForm.showMaximized();
    return QApplication::exec();
}
