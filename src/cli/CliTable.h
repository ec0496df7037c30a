#pragma once

#include "cli/CliSupport.h"
#include "persistence/TableFile.h"

#include <string>
#include <utility>
#include <vector>

/// Reads a table file of any accepted version. A protected table opens only with its password:
/// otherwise the refusal "Incorrect password!".
[[nodiscard]] TQelDocument ReadDocumentForCli(const std::string& path, const std::string* password);

/// A row list such as "0-3,7": ascending, disjoint ranges (first, last). Empty items and
/// backwards ranges are usage errors.
[[nodiscard]] std::vector<std::pair<std::size_t, std::size_t>>
ParseRowList(std::string_view option, const std::string& text);

/// Refuses the first row of the list that the table does not hold: "Row N does not exist".
void CheckRowsExist(const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                    std::size_t count);

/// The JSON object of a table: settings, the rows of `ranges` (all rows when empty and `all`),
/// the rate history, and the texts of `textKeys` (lender, borrower, personal, printable,
/// disclaimer).
void WriteTableJson(std::ostream& out, const TQelDocument& doc, bool all,
                    const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                    const std::vector<int>& texts);

/// Appends the JSON object of row `n` of a table (its figures and its note) to `s`.
void AppendRowJson(std::string& s, std::size_t n, const TInstalment& r, const std::string& note);

/// The names of the five texts as the command line spells them, in file order.
inline const std::vector<std::string_view> kTextNames = {"lender", "borrower", "personal",
                                                         "printable", "disclaimer"};
