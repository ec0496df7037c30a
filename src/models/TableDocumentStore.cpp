/*
 * Implements the program's own table file store by handing each read and write straight to the
 * table file layer.
 */
#include "models/TableDocumentStore.h"

std::optional<TQelDocument> TQelFileStore::Read(const std::string& fileName,
                                                const TPasswordPrompt& prompt)
{
    return ReadTableFile(fileName, prompt);
}

void TQelFileStore::Write(const TQelDocument& document, const std::string& fileName)
{
    WriteTableFile(document, fileName);
}
