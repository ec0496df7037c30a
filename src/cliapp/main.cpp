#include "cli/Cli.h"
#include "persistence/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <unistd.h>

namespace {

// `print` draws its pages with the desktop program's report renderer, which needs Qt. Loading
// Qt costs every command tens of milliseconds and over ten megabytes before it starts, so the
// renderer lives in a program of its own, tallyrate-cli-print, beside this one in a build tree
// and in libexec/tallyrate once installed; `print` runs it in this process's place, with the
// same arguments, standard streams and exit code. Without it (a build without the desktop
// program), `print` runs here and refuses with its own message.
void RunPrintInItsProgram(char* argv[])
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return;
    const std::filesystem::path folder = self.parent_path();
    for (const std::filesystem::path& candidate :
         {folder / "tallyrate-cli-print",
          folder / ".." / "libexec" / "tallyrate" / "tallyrate-cli-print"}) {
        if (::access(candidate.c_str(), X_OK) == 0) {
            ::execv(candidate.c_str(), argv);
            std::cerr << "tallyrate-cli: cannot run " << candidate.string() << ": "
                      << std::strerror(errno) << '\n';
            std::exit(1);
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "print") == 0)
        RunPrintInItsProgram(argv);
    IgnoreFileSizeSignal();
    std::ios::sync_with_stdio(false);
    return RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, &std::cin);
}
