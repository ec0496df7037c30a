/*
 * Runs the command line on the arguments after the program name, using the standard streams.
 */
#include "cli/Cli.h"
#include "persistence/AtomicFile.h"

#include <iostream>

int main(int argc, char* argv[])
{
    IgnoreFileSizeSignal();
    std::ios::sync_with_stdio(false);
    return RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, &std::cin);
}
