#pragma once

#include <string>

// Texts inside table and setup files are Windows-1252, one byte a character; the program's
// strings are UTF-8. The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the control characters U+0081 etc. and back, so a file read and saved keeps its bytes.

/// Converts Windows-1252 bytes to UTF-8. Never fails.
[[nodiscard]] std::string Cp1252ToUtf8(const std::string& bytes);

/// Converts UTF-8 to Windows-1252. A character outside Windows-1252 (or a malformed UTF-8
/// sequence) becomes "?"; `lossy`, when given, tells whether that happened.
[[nodiscard]] std::string Utf8ToCp1252(const std::string& text, bool* lossy = nullptr);

/// True when every character of the UTF-8 text exists in Windows-1252. Otherwise false, with
/// the first such character (as UTF-8) in `offending` when given.
[[nodiscard]] bool IsCp1252Text(const std::string& text, std::string* offending = nullptr);

/// Number of Windows-1252 bytes the UTF-8 text takes (one a character).
[[nodiscard]] std::size_t Cp1252Length(const std::string& text);

/// Upper-cases a UTF-8 text within Windows-1252: a-z, the accented letters and š, œ, ž, ÿ get
/// their capitals; µ and ß, which have none there, stay as they are.
[[nodiscard]] std::string UpperCaseCp1252(const std::string& text);
