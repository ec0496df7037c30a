#pragma once

class QLocale;

/// Sets the engine's number and date format settings from a locale, once at start. Short dates
/// always show four-digit years.
void ApplyLocaleFormatSettings(const QLocale& locale);
