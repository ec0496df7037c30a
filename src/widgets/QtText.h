#pragma once

#include <QString>

#include <string>

/// The program's own texts are UTF-8 `std::string`s; this is the one conversion of such a text
/// for a widget.
[[nodiscard]] inline QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}
