#pragma once

#include "engine/QelTypes.h"

#include <QDate>
#include <QDateEdit>

/// The program's dates (whole days since 30 December 1899) as QDate and back.
[[nodiscard]] QDate ToQDate(TDate date);
[[nodiscard]] TDate FromQDate(const QDate& date);

/// A date picker with a calendar popup, in the user's short date format with four-digit years
/// (a two-digit year cannot tell 1930 from 2030).
class TDatePicker : public QDateEdit
{
    Q_OBJECT

public:
    explicit TDatePicker(QWidget* parent = nullptr);
    [[nodiscard]] TDate Value() const { return FromQDate(date()); }
    void SetValue(TDate value) { setDate(ToQDate(value)); }
};
