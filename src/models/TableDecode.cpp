#include "models/TableDecode.h"

#include <algorithm>
#include <numeric>
#include <vector>

std::optional<TTableDecode> TTableDecode::Open(const std::string& path,
                                               const TPasswordPrompt& prompt)
{
    std::optional<TTableFileView> view =
        TTableFileView::Open(path, prompt, {}, TCheckRecordOptions::FromEnvironment());
    if (!view)
        return std::nullopt;
    return TTableDecode(std::move(*view));
}

TTableDecode::TTableDecode(TTableFileView view) : FView(std::move(view)), FCount(FView->Count())
{}

TQelDocument TTableDecode::Start(std::size_t rows)
{
    std::vector<std::size_t> first(std::min(rows, FCount));
    std::iota(first.begin(), first.end(), std::size_t{0});
    TQelDocument doc = FView->WithRows(first);
    FNext = first.size();
    // Room for every row now, so that appending never moves the rows a window already shows.
    doc.Table.Reserve(FCount);
    if (Done())
        FView.reset();
    return doc;
}

bool TTableDecode::Continue(TQelTable& table, std::size_t rows)
{
    if (Done())
        return true;
    const std::size_t end = FNext + std::min(rows, FCount - FNext);
    for (std::size_t i = FNext; i < end; ++i) {
        table.AppendRecord(FView->Row(i));
        std::string note = FView->Note(i);
        if (!note.empty())
            table.SetNote(i, note);
    }
    FNext = end;
    if (Done()) {
        // The rows are all in the table: the mapping goes, with every page it still holds.
        FView.reset();
        return true;
    }
    FView->ReleaseRowsBefore(FNext);
    return false;
}
