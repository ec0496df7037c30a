/*
 * Dispatches one command line. Help and version requests are answered directly. Otherwise
 * FindCommand looks up the command, its remaining words are wrapped in TArgs together with the
 * input stream, and its Run function is called. Each std::exception a command throws becomes one
 * prefixed line on err and an exit code: 2 for usage errors, 1 for the rest. CurrentErrorText
 * produces the same message text for a caller that is already inside a catch block.
 */
#include "cli/Cli.h"

#include "cli/CliCommands.h"
#include "cli/CliSupport.h"
#include "engine/Errors.h"

#include <exception>
#include <ostream>

namespace {

constexpr const char* kUsage =
    "Usage: tallyrate-cli COMMAND [OPTIONS]\n"
    "\n"
    "Tallyrate's computations without the desktop program.\n"
    "\n"
    "Commands:\n"
    "  build       build a schedule from a setup; print it or write a table file\n"
    "  solve       solve a setup for its unknown value and print it\n"
    "  show        print a table file\n"
    "  balance     the balance of a table as of a date\n"
    "  accumulate  interest and principal by month, quarter, half-year, year\n"
    "  tvm         the five time-value-of-money computations\n"
    "  edit        edit a table file and write the result\n"
    "  batch       solve and build many setups, one per input line, on every core\n"
    "  compare     what two versions of a table charge and when each ends\n"
    "  print       write the printed report as a PDF file\n"
    "\n"
    "Run 'tallyrate-cli COMMAND --help' for the options of a command.\n"
    "Exit codes: 0 success, 1 runtime error, 2 usage error.\n"
    "\n"
    "Environment:\n"
    "  XDG_CACHE_HOME        whole checks of table files are remembered in\n"
    "                        XDG_CACHE_HOME/tallyrate (default ~/.cache/tallyrate), so that\n"
    "                        balance and show --rows skip the rows of an unchanged file\n"
    "  TALLYRATE_NO_CACHE=1  neither read nor write those records: check every file whole\n";

// One line: the lines of a longer message joined by a space.
std::string OneLine(std::string text)
{
    // A line break is not copied but leaves a pending space, emitted only before the next ordinary
    // character. So "a\r\nb\n" gives "a b": a run of breaks yields one space, and breaks at either
    // end yield none.
    std::string line;
    bool pendingSpace = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            // Only set once some text precedes, so breaks at the start add no space.
            pendingSpace = !line.empty();
            continue;
        }
        if (pendingSpace) {
            line += ' ';
            pendingSpace = false;
        }
        line += c;
    }
    return line;
}

std::string WithFullStop(std::string text)
{
    // An empty message becomes just ".".
    if (text.empty() || text.back() != '.')
        text += '.';
    return text;
}

} // namespace

// Rethrows the exception being handled in order to classify it. It must be called inside a catch
// block, since a bare throw with no active exception calls std::terminate. Exceptions not derived
// from std::exception propagate from here.
std::string CurrentErrorText()
{
    try {
        throw;
    } catch (const EUsageError& e) {
        return OneLine(e.what());
    } catch (const TRefusal& e) {
        return OneLine(e.what());
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so it has to be caught first for its fixed
        // text to replace what().
        return "Out of memory.";
    } catch (const std::exception& e) {
        return WithFullStop(OneLine(e.what()));
    }
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           std::istream* in)
{
    // No command at all is a usage error, so the usage goes to err with exit 2. Asked-for help
    // goes to out with exit 0.
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return 0;
    }
    if (command == "--version") {
        out << "tallyrate-cli " << TALLYRATE_VERSION << '\n';
        return 0;
    }
    const TCommand* found = FindCommand(command);
    if (!found) {
        err << "tallyrate-cli: unknown command \"" << command << "\" (run tallyrate-cli --help)\n";
        return 2;
    }
    // Only the words after the command name are handed on; `in` travels with them so "--password
    // -" can read standard input.
    TArgs rest(std::vector<std::string>(args.begin() + 1, args.end()), in);
    // Only the first word after the command is checked, so a later --help reaches the command's
    // own parser.
    if (!rest.AtEnd() && (rest.Peek() == "--help" || rest.Peek() == "-h")) {
        out << found->Usage;
        return 0;
    }
    try {
        found->Run(rest, out);
        out.flush();
        return 0;
    } catch (const EUsageError& e) {
        err << "tallyrate-cli: " << OneLine(e.what()) << '\n';
        return 2;
    } catch (const TRefusal& e) {
        // A message the desktop program shows in a dialog: its text exactly.
        err << "tallyrate-cli: " << OneLine(e.what()) << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        err << "tallyrate-cli: Out of memory.\n";
        return 1;
    } catch (const std::exception& e) {
        // The application's general error handler: the text with a full stop.
        err << "tallyrate-cli: " << WithFullStop(OneLine(e.what())) << '\n';
        return 1;
    }
}
