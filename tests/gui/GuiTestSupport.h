#pragma once

#include "AppPrompter.h"
#include "LocaleFormat.h"
#include "TableDocumentStore.h"
#include "Utilities.h"

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

/// Isolates a GUI test: settings in a temporary folder, fixed English formats, a scripted
/// prompter. Restores all of it when destroyed.
class TGuiFixture
{
public:
    TGuiFixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Dir.path());
        QSettings(QStringLiteral("Norvane"), QStringLiteral("QEL2")).clear();
        FSavedFormats = FormatSettings();
        ApplyLocaleFormatSettings(QLocale(QLocale::English, QLocale::UnitedStates));
        SetPrompter(&Prompts);
    }
    ~TGuiFixture()
    {
        SetPrompter(nullptr);
        SetTableFileStore(nullptr);
        SetFormatSettings(FSavedFormats);
    }
    TGuiFixture(const TGuiFixture&) = delete;
    TGuiFixture& operator=(const TGuiFixture&) = delete;

    [[nodiscard]] QString Path(const QString& name) const { return Dir.filePath(name); }

    QTemporaryDir Dir;
    TScriptedPrompter Prompts;

private:
    TFormatSettings FSavedFormats;
};

/// Saves a picture of a widget when TALLYRATE_SCREENSHOTS names a folder.
inline void Screenshot(QWidget* widget, const QString& name)
{
    const QByteArray dir = qgetenv("TALLYRATE_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    widget->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
}

/// A small monthly loan, built from the default setup with fixed dates.
inline TTableSetup SmallSetup()
{
    TTableSetup setup;
    setup.StartDate = EncodeDate(2024, 1, 15);
    setup.FirstDueDate = EncodeDate(2024, 2, 15);
    setup.SecondDueDate = EncodeDate(2024, 3, 15);
    return setup;
}
