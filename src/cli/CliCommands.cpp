#include "CliCommands.h"

#include <array>

namespace {

constexpr const char* kTvmUsage =
    "Usage: tallyrate-cli tvm pv|fv|pmt|nper|rate [--rate R] [--nper N] [--pmt X] [--pv X] "
    "[--fv X]\n"
    "\n"
    "The time-value-of-money computations, payments at the end of each period:\n"
    "  pv(rate, nper, pmt, fv)   fv(rate, nper, pmt, pv)   pmt(rate, nper, pv, fv)\n"
    "  nper(rate, pmt, pv, fv)   rate(nper, pmt, pv, fv)\n"
    "The rate is per period, as a fraction; a missing amount is 0. Money received counts\n"
    "positive, money paid negative.\n";

constexpr const char* kShowUsage =
    "Usage: tallyrate-cli show TABLE.qel [--password PW] [--format json|csv|xml]\n"
    "                          [--sections LIST] [--rows all|ROWS]\n"
    "\n"
    "Prints a table file of any version. LIST from summary,schedule,lender,borrower,personal,\n"
    "printable,disclaimer (default summary,schedule); ROWS like 0-3,7 (default all).\n";

constexpr const char* kBalanceUsage =
    "Usage: tallyrate-cli balance TABLE.qel --date YYYY-MM-DD [--password PW]\n"
    "\n"
    "The principal and interest to date, their total and the balance owed on a date, with the\n"
    "interest accrued since the last instalment.\n";

constexpr const char* kAccumulateUsage =
    "Usage: tallyrate-cli accumulate TABLE.qel [--password PW] [--fiscal-start 1..12]\n"
    "                                [--periods LIST] [--from N] [--to M]\n"
    "\n"
    "Interest and principal summed by period of a fiscal year starting in the given month\n"
    "(1 = January). LIST from month,quarter,half-year,year,final (default year,final); rows\n"
    "N to M (default all).\n";

const std::array<TCommand, 4> kCommands = {{
    {"show", kShowUsage, RunShow},
    {"balance", kBalanceUsage, RunBalance},
    {"accumulate", kAccumulateUsage, RunAccumulate},
    {"tvm", kTvmUsage, RunTvm},
}};

} // namespace

const TCommand* FindCommand(const std::string& name)
{
    for (const auto& command : kCommands)
        if (name == command.Name)
            return &command;
    return nullptr;
}
