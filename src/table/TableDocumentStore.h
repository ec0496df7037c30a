#pragma once

#include "CumulativeClass.h"
#include "ListLayout.h"
#include "TableClass.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

/// Everything a table file carries besides the table: the five texts (Lender, Borrower,
/// Personal notes, Printable notes, Disclaimer), the layouts of the schedule, accumulation and
/// interest-rate lists, and the accumulation settings.
struct TTableExtras
{
    std::array<std::string, 5> Texts;
    std::array<TListLayout, 3> Layouts;
    bool HasLayouts = false; ///< the file carried layouts (older formats do not)
    TCumulSettings CumulSettings;
};

/// Asked with the stored password and the file name when an opened table is protected; true
/// when the user entered it.
using TPasswordCheck = std::function<bool(const std::string& password, const std::string& file)>;

/// Reads and writes table files for the table windows. Reading raises on a file that is not a
/// table file or is damaged, with a message that says so; it returns no table when the password
/// was not given. Writing is atomic: on failure it raises and the old file is unchanged.
class TTableFileStore
{
public:
    virtual ~TTableFileStore() = default;
    [[nodiscard]] virtual std::unique_ptr<TQelTable> Read(const std::string& fileName,
                                                          const TPasswordCheck& passwordCheck,
                                                          TTableExtras& extras) = 0;
    virtual void Write(const std::string& fileName, const TQelTable& table,
                       const TTableExtras& extras) = 0;
};

/// The store in use.
[[nodiscard]] TTableFileStore& TableFileStore();
/// Installs a store (not owned); nullptr goes back to the program's own.
void SetTableFileStore(TTableFileStore* store);

/// Builds the accumulation rows of a table with the given settings.
struct TCumulRowView;
using TCumulBuilder =
    std::function<std::vector<TCumulRowView>(const TQelTable&, const TCumulSettings&)>;
[[nodiscard]] TCumulBuilder& CumulBuilder();
