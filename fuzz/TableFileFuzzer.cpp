// Feeds arbitrary bytes to the table file reader. Whatever the bytes, the reader either refuses
// them with its error or returns a document; a document it returns must save, and its saved
// bytes must read back into a document that saves to the very same bytes.
#include "persistence/TableFile.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::optional<TQelDocument> Read(const void* data, std::size_t size)
{
    try {
        return ReadTableBytes(data, size, "fuzz.qel",
                              [](const std::string&, const std::string&) { return true; });
    } catch (const ETableFileError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<TQelDocument> doc = Read(data, size);
    if (!doc)
        return 0;
    const std::string saved = TableFileBytes(*doc);
    const std::optional<TQelDocument> again = Read(saved.data(), saved.size());
    if (!again) {
        std::fprintf(stderr, "a saved document does not read back\n");
        std::abort();
    }
    if (TableFileBytes(*again) != saved) {
        std::fprintf(stderr, "a document read back saves differently\n");
        std::abort();
    }
    return 0;
}
