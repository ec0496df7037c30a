/*
 * Holds the help text of every command and the table that pairs each command name with that text
 * and its Run function, searched by FindCommand. Most usage texts are constexpr literals. Build,
 * solve and show are std::string objects assembled at startup, because they splice in shared
 * pieces: kSetupOptions in build and solve, and kAccountingIniKeys in show. RunCli prints a
 * command's Usage for "COMMAND --help" and calls its Run for anything else.
 */
#include "cli/CliCommands.h"

#include "cli/AccountingIni.h"

#include <array>

namespace {

// Help for tvm: the operation comes first, then any of the five amounts, with unnamed amounts
// taken as 0 and the rate per period as a fraction. Money received counts positive and money paid
// negative.
constexpr const char* kTvmUsage =
    "Usage: tallyrate-cli tvm pv|fv|pmt|nper|rate [--rate R] [--nper N] [--pmt X] [--pv X] "
    "[--fv X]\n"
    "\n"
    "The time-value-of-money computations, payments at the end of each period:\n"
    "  pv(rate, nper, pmt, fv)   fv(rate, nper, pmt, pv)   pmt(rate, nper, pv, fv)\n"
    "  nper(rate, pmt, pv, fv)   rate(nper, pmt, pv, fv)\n"
    "The rate is per period, as a fraction; a missing amount is 0. Money received counts\n"
    "positive, money paid negative.\n";

// A std::string because kAccountingIniKeys is inserted between two literals. It is the one text
// describing formats, sections, row ranges and the three password forms; balance, accumulate, edit
// and print refer to it as "PASSWORD as for show".
const std::string kShowUsage =
    std::string(
        "Usage: tallyrate-cli show TABLE.qel [PASSWORD] [--format json|csv|xml]\n"
        "                          [--sections LIST] [--rows all|ROWS] [--output FILE|-]\n"
        "       tallyrate-cli show TABLE.qel [PASSWORD] --accounting FILE.ini\n"
        "                          --format qif|ledger|beancount|accounting-csv\n"
        "                          [--rows all|ROWS] [--output FILE|-]\n"
        "\n"
        "Prints a table file of any version, or writes it to FILE (whole or not at all; - is\n"
        "standard output). LIST from summary,schedule,lender,borrower,personal,printable,\n"
        "disclaimer (default summary,schedule); ROWS like 0-3,7 (default all). CSV and XML are\n"
        "portable: ISO dates, plain numbers with \".\", rates in percent; the XML follows\n"
        "share/tallyrate/tallyrate-export.xsd.\n"
        "The accounting formats write every installment as one split transaction balancing to\n"
        "the cent: principal, interest and, for a mortgage, PMI / MIP, tax and insurance (the\n"
        "last three with scheduled installments only, not with extra payments inserted off the\n"
        "due dates). QIF for desktop accounting programs, a ledger / hledger journal, a\n"
        "beancount file, or the accounting CSV (one line per part, a transaction id per\n"
        "installment). FILE.ini holds the accounting options wizard's fields:\n") +
    kAccountingIniKeys +
    "PASSWORD: --password PW, --password - (the first line of standard input) or\n"
    "--password-file FILE (its first line); the last two keep it out of the process list.\n";

// Help for balance: --date is the one required option, and the table's password follows show's
// forms.
constexpr const char* kBalanceUsage =
    "Usage: tallyrate-cli balance TABLE.qel --date YYYY-MM-DD [PASSWORD]\n"
    "\n"
    "The principal and interest to date, their total and the balance owed on a date, with the\n"
    "interest accrued since the last instalment. PASSWORD as for show.\n";

// Help for accumulate: the fiscal year's first month is 1 to 12, and the period names are listed
// in the same comma-separated form as show's sections.
constexpr const char* kAccumulateUsage =
    "Usage: tallyrate-cli accumulate TABLE.qel [PASSWORD] [--fiscal-start 1..12]\n"
    "                                [--periods LIST] [--from N] [--to M]\n"
    "\n"
    "Interest and principal summed by period of a fiscal year starting in the given month\n"
    "(1 = January). LIST from month,quarter,half-year,year,final (default year,final); rows\n"
    "N to M (default all). PASSWORD as for show.\n";

// Shared by build and solve, so both commands list the same setup options. It ends in a line break
// so the text that follows starts on a new line.
constexpr const char* kSetupOptions =
    "Setup options (the built-in default setup, or --setup FILE.qts, then):\n"
    "  --title TEXT     --kind american|canadian|personal|car|custom\n"
    "  --pv X  --fv X  --amount X  --rate X  --duration X\n"
    "  --duration-type years|months|installments\n"
    "  --freq daily|weekly|bi-weekly|semi-monthly|monthly|quarterly|semi-annual|annual\n"
    "  --compound (a frequency)|installment    --days 360|364|365\n"
    "  --constant-int|--no-constant-int  --rounding|--no-rounding\n"
    "  --adjust-last|--no-adjust-last\n"
    "  --unknown pv|fv|amount|rate|years|months|installments\n";

// Appends the date options after kSetupOptions; build lists them, while solve's text has only the
// setup options.
const std::string kBuildUsage =
    std::string("Usage: tallyrate-cli build [SETUP OPTIONS] [DATE OPTIONS] [--solve] [-o OUT.qel]\n"
                "                           [--format json|csv|xml] [--output FILE]\n"
                "\n"
                "Builds the schedule of a setup; writes a table file with -o and prints the table\n"
                "(JSON unless -o is given alone), or writes it to FILE. Files are replaced whole\n"
                "or not at all; \"-o -\" writes the table file to standard output.\n\n") +
    kSetupOptions +
    "Date options (YYYY-MM-DD): --start DATE (default today) --first-due DATE\n"
    "  --second-due DATE --month-end|--no-month-end\n"
    "--solve solves for the unknown value first.\n";

// Solve's help is its two-line description followed by the shared setup options.
const std::string kSolveUsage =
    std::string("Usage: tallyrate-cli solve [SETUP OPTIONS]\n\n"
                "Solves the setup for its unknown value and prints it as JSON.\n\n") +
    kSetupOptions;

// Help for edit: each operation is a single argument, so an op with spaces must be quoted as one
// word. The ops run in the order given, and each is followed by a recalculation.
constexpr const char* kEditUsage =
    "Usage: tallyrate-cli edit TABLE.qel [PASSWORD] -o OUT.qel OP [OP ...]\n"
    "\n"
    "PASSWORD as for show; \"-o -\" writes the table file to standard output.\n"
    "Each OP is one argument; ops run in order, each followed by its recalculation. ROWS\n"
    "are table indices like 3, 3,5 or 3-7; dates YYYY-MM-DD.\n"
    "  insert DATE AMOUNT RATE [every=N unit=day|week|month|year until=DATE [month-end]]\n"
    "  amount ROWS AMOUNT        rate ROWS RATE         move ROW DATE\n"
    "  delete ROWS               rate-change DATE RATE  balance ROW AMOUNT\n"
    "  title TEXT                password TEXT          note ROW TEXT\n"
    "  payoff [FV]       the first row whose balance reaches FV (default 0) becomes the\n"
    "                    last, paying exactly that; the rows after it are deleted\n"
    "  recast ROW [FV]   every row after ROW gets the one level amount that brings the\n"
    "                    final balance to FV (default 0); the last row takes the rounding\n"
    "  set KEY=VALUE ...  table properties: kind, compound, days, pv, start, constant-int,\n"
    "                     month-end-day, sm-day1, sm-day2, rounding (yes|no for switches)\n";

// Help for batch: one setup per input line as JSON or CSV, results in input order, failed lines
// reported with their line number, and exit code 1 when any line fails.
constexpr const char* kBatchUsage =
    "Usage: tallyrate-cli batch INPUT|- [--format jsonl|csv] [--schedule] [--jobs N]\n"
    "                           [--output FILE]\n"
    "\n"
    "Solves and builds many loans in one run, as build --solve does for one. INPUT holds one\n"
    "setup per line: JSON objects whose keys are the setup options without their dashes or\n"
    "the keys solve prints (its computed values are ignored), or CSV whose header names the\n"
    "options; the date options (start, first-due, second-due, month-end) count too, and\n"
    "switches take true/false. Writes one result per loan in input order, as JSON lines\n"
    "(default: line, solved setup, summary, and the rows with --schedule) or CSV. A loan that\n"
    "fails gives a line with its input line number and the error, and the run goes on; the\n"
    "exit code is then 1. --jobs: threads (default: every core).\n";

// Help for compare: the differences are the second table minus the first, and a negative
// last_date_days means the second table ends sooner.
constexpr const char* kCompareUsage =
    "Usage: tallyrate-cli compare BEFORE.qel NOW.qel\n"
    "\n"
    "Prints as JSON what each table charges and when it ends (total interest, total paid,\n"
    "number of installments, last installment date) and the differences, now minus before;\n"
    "last_date_days counts the days between the last installments (negative: sooner).\n";

// Help for print: PDF output to a file or "-", a choice of sections and paper, and a row range
// given as FIRST-LAST.
constexpr const char* kPrintUsage =
    "Usage: tallyrate-cli print TABLE.qel [PASSWORD] --pdf OUT.pdf|- [--sections LIST]\n"
    "                           [--paper letter|a4|legal] [--rows FIRST-LAST]\n"
    "\n"
    "Writes the printed report as a PDF file, the same pages the desktop program prints, with\n"
    "no printer and no display. LIST from title,summary,accumulations,schedule,extended\n"
    "(extended: the extended schedule, across the page; default summary,schedule). The paper\n"
    "defaults to the locale's: Letter in the United States and Canada, A4 elsewhere. The\n"
    "footer names the table file. Needs a build with the desktop program. PASSWORD as for\n"
    "show.\n";

// The array size must match the number of entries. The c_str() pointers come from strings defined
// earlier in this translation unit, and dynamic initialisation here follows definition order, so
// those strings exist before the array copies their pointers. The array has static storage and is
// never changed, so FindCommand's returned pointers stay valid for the whole run.
const std::array<TCommand, 10> kCommands = {{
    {"edit", kEditUsage, RunEdit},
    {"build", kBuildUsage.c_str(), RunBuild},
    {"solve", kSolveUsage.c_str(), RunSolve},
    {"show", kShowUsage.c_str(), RunShow},
    {"balance", kBalanceUsage, RunBalance},
    {"accumulate", kAccumulateUsage, RunAccumulate},
    {"tvm", kTvmUsage, RunTvm},
    {"batch", kBatchUsage, RunBatch},
    {"compare", kCompareUsage, RunCompare},
    {"print", kPrintUsage, RunPrint},
}};

} // namespace

// A linear, case-sensitive, exact match over the ten entries, where the first match wins. A null
// result is reported by RunCli as an unknown command with exit 2.
const TCommand* FindCommand(const std::string& name)
{
    for (const auto& command : kCommands)
        if (name == command.Name)
            return &command;
    return nullptr;
}
