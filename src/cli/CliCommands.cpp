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

const std::array<TCommand, 1> kCommands = {{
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
