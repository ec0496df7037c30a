#include "widgets/DateEdit.h"

#include "engine/Utilities.h"
#include "widgets/LocaleFormat.h"

namespace {

const QDate kDateBase(1899, 12, 30);

} // namespace

QDate ToQDate(TDate date)
{
    return kDateBase.addDays(static_cast<qint64>(date.DayNumber()));
}

TDate FromQDate(const QDate& date)
{
    return TDate(static_cast<double>(kDateBase.daysTo(date)));
}

TDatePicker::TDatePicker(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    // The format and the names of the pages' dates, so that a picker shows a date as they do.
    setLocale(FormatLocale());
    QString format = QString::fromStdString(FormatSettings().ShortDateFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    setDisplayFormat(format);
    setMinimumDate(QDate(100, 1, 1));
    setMaximumDate(QDate(9999, 12, 31));
}
