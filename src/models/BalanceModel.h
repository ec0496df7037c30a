#pragma once

#include "engine/TableClass.h"

#include <array>
#include <string>

/// The "Balance as of..." dialog: what was paid and what is owed on any date, read from the
/// table without changing it.
class TBalanceModel
{
public:
    explicit TBalanceModel(const TQelTable& table) : FTable(table) {}

    /// The four texts for `date`, money as "#,###,##0.00": accumulated interest, accumulated
    /// principal, total accumulated and balance.
    [[nodiscard]] std::array<std::string, 4> Texts(TDate date) const;

private:
    const TQelTable& FTable;
};
