// Feeds arbitrary bytes to the table file reader. Whatever the bytes, the reader either refuses
// them with its error or returns a document; a document it returns must save, and its saved
// bytes must read back into a document that saves to the very same bytes. The reader that only
// indexes the rows (for answers from a few of them) must accept and refuse the very same bytes,
// with the same message, and find as many rows.
#include "persistence/TableFile.h"
#include "persistence/TableFileView.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool AcceptAll(const std::string&, const std::string&)
{
    return true;
}

std::optional<TQelDocument> Read(const void* data, std::size_t size, std::string* error = nullptr)
{
    try {
        return ReadTableBytes(data, size, "fuzz.qel", AcceptAll);
    } catch (const ETableFileError& e) {
        if (error)
            *error = e.what();
        return std::nullopt;
    }
}

void CheckIndexAgrees(const std::uint8_t* data, std::size_t size,
                      const std::optional<TQelDocument>& whole, const std::string& wholeError)
{
    TRowIndex index;
    std::size_t visited = 0;
    std::optional<TQelDocument> head;
    std::string error;
    try {
        head = ReadTableIndex(data, size, "fuzz.qel", AcceptAll, index, {},
                              [&visited](std::size_t, const unsigned char* record) {
                                  (void)DecodeRowRecord(record);
                                  ++visited;
                              });
    } catch (const ETableFileError& e) {
        error = e.what();
    }
    if (head.has_value() != whole.has_value() || error != wholeError) {
        std::fprintf(stderr, "the index reader and the whole reader disagree: '%s' / '%s'\n",
                     error.c_str(), wholeError.c_str());
        std::abort();
    }
    // An old format is read whole; a current one leaves its rows to the index.
    if (head && head->Table.Count() == 0 &&
        (index.Count != whole->Table.Count() || visited != index.Count)) {
        std::fprintf(stderr, "the index reader finds %zu rows (%zu visited), the whole one %zu\n",
                     index.Count, visited, whole->Table.Count());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    const std::optional<TQelDocument> doc = Read(data, size, &error);
    CheckIndexAgrees(data, size, doc, error);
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
