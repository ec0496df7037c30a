#pragma once

#include "cli/CliSupport.h"
#include "persistence/TableFile.h"
#include "persistence/TableFileView.h"

#include <string>
#include <utility>
#include <vector>

/// Reads a table file of any accepted version. A protected table opens only with its password:
/// otherwise the refusal "Incorrect password!".
[[nodiscard]] TQelDocument ReadDocumentForCli(const std::string& path, const std::string* password);

/// Opens a table file for answers that need few of its rows (checked whole, rows decoded on
/// demand), with the password rule of ReadDocumentForCli.
[[nodiscard]] TTableFileView OpenViewForCli(const std::string& path, const std::string* password,
                                            const TRowVisitor& visit = {});

/// The rows BalanceAsOf reads for `date`: row 0, and the rows on either side of the date that
/// a search of the whole table finds. A table of just these rows gives the whole table's answer.
[[nodiscard]] std::vector<std::size_t> BalanceRows(const TTableFileView& view, TDate date);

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
/// WriteTableJson of the rows of `ranges` (not all) from a view: the same text, with only those
/// rows decoded.
void WriteTableJson(std::ostream& out, const TTableFileView& view,
                    const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                    const std::vector<int>& texts);

/// Writes rows as JSON objects. The rate and factor of consecutive rows repeat, and their exact
/// text is the costliest part of a row, so the last text of each is kept while it holds.
class TRowJsonWriter
{
public:
    /// Appends the JSON object of row `n` of a table (its figures and its note) to `s`.
    void Append(std::string& s, std::size_t n, const TInstalment& r, const std::string& note);

private:
    [[nodiscard]] static const std::string& Cached(long double value, long double& last,
                                                   std::string& text);

    long double FRate = 0;
    long double FFactor = 0;
    std::string FRateText;
    std::string FFactorText;
};

/// The names of the five texts as the command line spells them, in file order.
inline const std::vector<std::string_view> kTextNames = {"lender", "borrower", "personal",
                                                         "printable", "disclaimer"};
