#pragma once

#include "models/TableWriter.h"

#include <string>

/// The keys of an accounting options file, one per field of the accounting options wizard, for
/// the help text.
extern const char* const kAccountingIniKeys;

/// Reads the accounting options of an INI file's [Accounting] section, the keys named after the
/// wizard's fields, and checks them as the wizard checks its pages (a loan its first page, a
/// mortgage every page); a failed check is refused with the wizard's message.
[[nodiscard]] TAccountingOptions ReadAccountingIni(const std::string& path);
