#pragma once

#include <QLabel>
#include <QString>

#include <string>

/// The program's own texts are UTF-8 `std::string`s; this is the one conversion of such a text
/// for a widget.
[[nodiscard]] inline QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

/// Shows a computed value in a label whose accessible name is its caption ("Principal"): the
/// value goes into the accessible description too, since a screen reader reads a label's name,
/// not its text, once the name is set.
inline void ShowValue(QLabel* label, const QString& value)
{
    label->setText(value);
    label->setAccessibleDescription(value);
}
