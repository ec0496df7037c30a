#pragma once

#include "persistence/TableFile.h"

#include <optional>
#include <string>

/// Reads and writes table files for the table windows; the program's own store uses the table
/// file layer, tests may hand the windows another. Reading raises on a file that is not a table
/// file or is damaged and returns nothing when the password was not given. Writing is atomic: on
/// failure it raises and the old file is unchanged.
class TTableFileStore
{
public:
    virtual ~TTableFileStore() = default;
    [[nodiscard]] virtual std::optional<TQelDocument> Read(const std::string& fileName,
                                                           const TPasswordPrompt& prompt) = 0;
    virtual void Write(const TQelDocument& document, const std::string& fileName) = 0;
};

/// The program's own store: table files through the table file layer.
class TQelFileStore final : public TTableFileStore
{
public:
    [[nodiscard]] std::optional<TQelDocument> Read(const std::string& fileName,
                                                   const TPasswordPrompt& prompt) override;
    void Write(const TQelDocument& document, const std::string& fileName) override;
};
