/*
 * Copies a QLocale's decimal and thousands separators, short date pattern, and month and day names
 * into the program's format settings, and keeps the locale so that FormatLocale can give it to
 * widgets such as the date pickers.
 */
#include "widgets/LocaleFormat.h"

#include "engine/Utilities.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

QLocale& StoredLocale()
{
    // A default QLocale until ApplyLocaleFormatSettings replaces it.
    static QLocale locale;
    return locale;
}

} // namespace

void ApplyLocaleFormatSettings(const QLocale& locale)
{
    TFormatSettings settings;
    settings.DecimalSeparator = locale.decimalPoint().toStdString();
    settings.ThousandSeparator = locale.groupSeparator().toStdString();
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // Any run of y becomes the full year.
    pattern.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    settings.ShortDateFormat = pattern.toStdString();
    for (int month = 1; month <= 12; ++month) {
        // Qt counts months and days from 1 and the arrays from 0: January goes to index 0, and so
        // does Monday, Qt's day 1.
        const auto i = static_cast<std::size_t>(month - 1);
        settings.ShortMonthNames[i] = locale.monthName(month, QLocale::ShortFormat).toStdString();
        settings.LongMonthNames[i] = locale.monthName(month, QLocale::LongFormat).toStdString();
    }
    for (int day = 1; day <= 7; ++day) {
        const auto i = static_cast<std::size_t>(day - 1);
        settings.ShortDayNames[i] = locale.dayName(day, QLocale::ShortFormat).toStdString();
        settings.LongDayNames[i] = locale.dayName(day, QLocale::LongFormat).toStdString();
    }
    SetFormatSettings(settings);
    StoredLocale() = locale;
}

QLocale FormatLocale()
{
    return StoredLocale();
}
