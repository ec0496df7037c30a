#include "widgets/LocaleFormat.h"

#include "engine/Utilities.h"

#include <QLocale>
#include <QRegularExpression>

void ApplyLocaleFormatSettings(const QLocale& locale)
{
    TFormatSettings settings;
    settings.DecimalSeparator = locale.decimalPoint().toStdString();
    settings.ThousandSeparator = locale.groupSeparator().toStdString();
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // Any run of y becomes the full year.
    pattern.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    settings.ShortDateFormat = pattern.toStdString();
    SetFormatSettings(settings);
}
