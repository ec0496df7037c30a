#include "models/TableDocumentStore.h"

namespace {

class TFileStore final : public TTableFileStore
{
public:
    std::optional<TQelDocument> Read(const std::string& fileName,
                                     const TPasswordPrompt& prompt) override
    {
        return ReadTableFile(fileName, prompt);
    }
    void Write(const TQelDocument& document, const std::string& fileName) override
    {
        WriteTableFile(document, fileName);
    }
};

TTableFileStore* InstalledStore = nullptr;

} // namespace

TTableFileStore& TableFileStore()
{
    static TFileStore fileStore;
    return InstalledStore ? *InstalledStore : fileStore;
}

void SetTableFileStore(TTableFileStore* store)
{
    InstalledStore = store;
}
