#pragma once

#include <QSettings>
#include <QString>

/// The program's per-user settings store: organisation "Norvane", application "QEL2" (the
/// registry key Software\Norvane\QEL2 on Windows, ~/.config/Norvane/QEL2.conf on Linux). Every
/// preference, recent file, default note and list layout lives under it.
[[nodiscard]] inline QSettings AppSettings()
{
    return QSettings(QStringLiteral("Norvane"), QStringLiteral("QEL2"));
}
