#pragma once

#include "persistence/TableFileView.h"

#include <cstddef>
#include <optional>
#include <string>

/// A table file read in two steps, so that a window can show its first rows at once: Open
/// checks the whole file's structure with the refusals of reading it whole (a damaged file is
/// refused before any row is handed out), Start gives the document with its first rows, and
/// Continue appends the others in slices. The file stays mapped until the last row is in.
class TTableDecode
{
public:
    /// Opens and checks a table file; raises what ReadTableFile raises, empty when the prompt
    /// declines the password of a protected table.
    [[nodiscard]] static std::optional<TTableDecode> Open(const std::string& path,
                                                          const TPasswordPrompt& prompt);

    /// The document with its first `rows` rows (all of them when it has fewer) and room
    /// reserved for every row; call once, before Continue.
    [[nodiscard]] TQelDocument Start(std::size_t rows);
    /// Appends up to `rows` more rows, with their notes, to `table` (the table of the document
    /// Start gave, unchanged since but for these appends); true when every row is in.
    bool Continue(TQelTable& table, std::size_t rows);

    /// The number of rows of the table.
    [[nodiscard]] std::size_t Count() const { return FCount; }
    /// The number of rows handed out so far.
    [[nodiscard]] std::size_t Decoded() const { return FNext; }
    [[nodiscard]] bool Done() const { return FNext >= FCount; }

private:
    explicit TTableDecode(TTableFileView view);

    std::optional<TTableFileView> FView;
    std::size_t FCount = 0;
    std::size_t FNext = 0;
};
