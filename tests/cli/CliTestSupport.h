#pragma once

#include "cli/Cli.h"

#include <sstream>
#include <string>
#include <vector>

/// What one run of the program gave.
struct TCliRun
{
    int Code = -1;
    std::string Out;
    std::string Err;
};

/// Runs tallyrate-cli in-process with the given arguments.
inline TCliRun RunCliForTest(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    TCliRun run;
    run.Code = RunCli(args, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}
