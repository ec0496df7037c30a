#include "LocaleFormat.h"
#include "MainForm.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyrate"));
    QApplication::setOrganizationName(QStringLiteral("Norvane"));
    QApplication::setApplicationVersion(QStringLiteral(TALLYRATE_VERSION));
    ApplyLocaleFormatSettings(QLocale());

    TfmMain mainForm;
    mainForm.show();
    return QApplication::exec();
}
