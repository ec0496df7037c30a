#pragma once

#include "cli/CliSupport.h"

#include <iosfwd>
#include <stdexcept>
#include <string>

/// A refusal with a message the desktop program shows in a message box: printed exactly as it
/// stands (no full stop added), exit code 1.
class TRefusal : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The text the program prints for the exception being handled (inside a catch block): the
/// message on one line, with a full stop added unless it is a refusal or a usage error.
[[nodiscard]] std::string CurrentErrorText();

/// One command of the program.
struct TCommand
{
    const char* Name;
    const char* Usage;
    void (*Run)(TArgs& args, std::ostream& out);
};

/// The command of that name, or nullptr.
[[nodiscard]] const TCommand* FindCommand(const std::string& name);

void RunTvm(TArgs& args, std::ostream& out);
void RunShow(TArgs& args, std::ostream& out);
void RunBuild(TArgs& args, std::ostream& out);
void RunSolve(TArgs& args, std::ostream& out);
void RunEdit(TArgs& args, std::ostream& out);
void RunBalance(TArgs& args, std::ostream& out);
void RunAccumulate(TArgs& args, std::ostream& out);
void RunBatch(TArgs& args, std::ostream& out);
void RunCompare(TArgs& args, std::ostream& out);
void RunPrint(TArgs& args, std::ostream& out);
