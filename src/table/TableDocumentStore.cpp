/*
 * Holds the program-wide table-file store and the accumulation builder. TableFileStore returns
 * whatever SetTableFileStore last installed and otherwise a local store whose Read and Write both
 * throw EQelError naming the file. The installed pointer is not owned, so it has to outlive its
 * use or be cleared with nullptr. CumulBuilder hands out a single function object by reference; it
 * returns no rows until a caller assigns another function through that reference.
 */
#include "TableDocumentStore.h"

#include "Errors.h"
#include "TableListModels.h"

namespace {

// The program's store until the table-file layer is linked in: it refuses plainly instead of
// pretending to read or write.
class TUnavailableStore final : public TTableFileStore
{
public:
    std::unique_ptr<TQelTable> Read(const std::string& fileName, const TPasswordCheck&,
                                    TTableExtras&) override
    {
        throw EQelError(fileName + " cannot be read: table files are not supported by this build");
    }
    void Write(const std::string& fileName, const TQelTable&, const TTableExtras&) override
    {
        throw EQelError(fileName +
                        " cannot be written: table files are not supported by this build");
    }
};

TTableFileStore* InstalledStore = nullptr;

} // namespace

TTableFileStore& TableFileStore()
{
    static TUnavailableStore unavailable;
    return InstalledStore ? *InstalledStore : unavailable;
}

void SetTableFileStore(TTableFileStore* store)
{
    InstalledStore = store;
}

TCumulBuilder& CumulBuilder()
{
    static TCumulBuilder builder = [](const TQelTable&, const TCumulSettings&) {
        return std::vector<TCumulRowView>{};
    };
    return builder;
}
