#pragma once

#include <iosfwd>
#include <string>
#include <vector>

/// Runs tallyrate-cli with its arguments (without the program name), writing results to `out`
/// and one-line errors to `err`. Returns the exit code: 0 success, 1 a runtime error (I/O, a
/// failed computation, a refused edit), 2 a usage error.
/// `in` is standard input (read only by "--password -"); without it, such a password is empty.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           std::istream* in = nullptr);
