/*
 * Carries out the print command: it reads a table file, turns the print options into a report
 * request and has the registered PDF backend write it. The backend sits in a file-scope pointer
 * set by SetPdfBackend; without one, print is refused, but only after its options have been
 * checked. The PDF goes to the named file, or, for "-", to a temporary file that is then copied to
 * the given stream and removed.
 */
#include "cli/CliCommands.h"
#include "cli/CliTable.h"
#include "cli/PdfBackend.h"
#include "cli/SetupOptions.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <unistd.h>

namespace {

// Null until a program registers a backend; RunPrint checks it only after parsing, so usage errors
// are reported before the refusal.
TPdfBackend* Backend = nullptr;

// ParseChoiceList returns one flag per name in this order, and RunPrint reads the flags by these
// positions.
const std::vector<std::string_view> kPrintSections = {"title", "summary", "accumulations",
                                                      "schedule", "extended"};

// Removes a temporary file on every exit.
struct TTemporaryPath
{
    std::string Path;
    ~TTemporaryPath()
    {
        // An empty path means no temporary file was made, so a throw before mkstemp succeeds
        // removes nothing.
        if (!Path.empty())
            std::remove(Path.c_str());
    }
};

} // namespace

void SetPdfBackend(TPdfBackend* backend)
{
    Backend = backend;
}

void RunPrint(TArgs& args, std::ostream& out)
{
    // The table file must be the first word; a word starting with -- there counts as a missing
    // file.
    if (args.AtEnd() || args.Peek().rfind("--", 0) == 0)
        throw EUsageError("print needs a table file");
    const std::string path = args.Next("print");
    std::optional<std::string> password, pdf, paperName;
    std::optional<std::pair<std::size_t, std::size_t>> rows;
    // By default only summary (index 1) and schedule (index 3) print; --sections replaces the
    // whole set rather than adding to it.
    std::vector<bool> sections(kPrintSections.size(), false);
    sections[1] = sections[3] = true;
    std::string value;
    while (!args.AtEnd()) {
        if (PasswordOption(args, password))
            continue;
        if (args.Option("--pdf", value)) {
            Once(pdf, OutputName("--pdf", value), "--pdf");
        } else if (args.Option("--paper", value)) {
            (void)ParseChoice("--paper", value, {"letter", "a4", "legal"});
            // Only the name is kept; ParseChoice has already refused anything other than letter,
            // a4 or legal.
            Once(paperName, value, "--paper");
        } else if (args.Option("--sections", value)) {
            sections = ParseChoiceList("--sections", value, kPrintSections);
        } else if (args.Option("--rows", value)) {
            const auto ranges = ParseRowList("--rows", value);
            // A list such as 2-5,9-12 is refused because the request holds one span: --rows 2-5
            // gives First 2 and Last 5.
            if (ranges.size() != 1)
                throw EUsageError("--rows takes one range FIRST-LAST for print");
            rows = ranges.front();
        } else {
            throw EUsageError("unknown option \"" + args.Peek() + "\" for print");
        }
    }
    if (!pdf)
        throw EUsageError("print needs --pdf OUT.pdf (there is no printer on the command line)");
    if (!Backend)
        throw TRefusal("print needs the report renderer of the desktop program: this "
                       "tallyrate-cli was built without it");

    const TQelDocument doc = ReadDocumentForCli(path, password ? &*password : nullptr);
    const TQelTable& table = doc.Table;
    if (rows)
        CheckRowsExist({*rows}, table.Count());
    TReportRequest request;
    request.Table = &table;
    request.First = rows ? rows->first : 0;
    request.Last = rows ? rows->second : table.Count() - 1;
    request.Title = sections[0];
    request.Summary = sections[1];
    request.Accumulations = sections[2];
    // Choosing extended alone still sets Schedule as well as Extended.
    request.Schedule = sections[3] || sections[4];
    request.Extended = sections[4];
    // The title page prints the Lender, Borrower, Printable notes and Disclaimer.
    request.Notes = {doc.Texts[0], doc.Texts[1], doc.Texts[3], doc.Texts[4]};
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    // The footer shows the absolute path when it can be worked out, else the path as typed.
    request.FooterFileName = error ? path : absolute.string();
    // Without --paper the backend's locale paper is used; any name other than a4 or legal means
    // letter here.
    request.Paper = !paperName              ? Backend->DefaultPaper()
                    : *paperName == "a4"    ? TPaper::A4()
                    : *paperName == "legal" ? TPaper::Legal()
                                            : TPaper::Letter();
    if (*pdf != "-") {
        Backend->WritePdf(request, *pdf);
        return;
    }
    // A PDF for standard output is made in a temporary file first: its cross-reference table
    // points back into it.
    TTemporaryPath temporary;
    std::string pattern = (std::filesystem::temp_directory_path() / "tallyrate-XXXXXX").string();
    // mkstemp replaces the six X's in place and creates the file; the descriptor is closed because
    // the backend writes by name.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw std::runtime_error("Cannot create a temporary file");
    ::close(fd);
    temporary.Path = pattern;
    Backend->WritePdf(request, temporary.Path);
    std::ifstream file(temporary.Path, std::ios::binary);
    // file is declared after temporary, so it is closed before the destructor removes the
    // temporary file.
    out << file.rdbuf();
}
