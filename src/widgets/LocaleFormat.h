#pragma once

class QLocale;

/// Sets the engine's number and date format settings from a locale, once at start: its
/// separators, its short date format with four-digit years, and its month and weekday names.
/// Short dates always show four-digit years.
void ApplyLocaleFormatSettings(const QLocale& locale);

/// The locale the format settings were last taken from (the default locale before): date
/// pickers name months and weekdays in it, so that they show a date as the pages do.
[[nodiscard]] QLocale FormatLocale();
