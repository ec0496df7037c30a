/*
 * Implements the build and solve commands, which both read setup options through SetupOption and
 * then build or solve a setup model. RunBuild also takes table-file and export options and checks
 * how they combine before any computation. It then writes the table file with -o, the JSON, CSV or
 * XML export, or both. RunSolve takes setup options only and prints the solved setup as JSON.
 */
#include "cli/CliCommands.h"
#include "cli/CliTable.h"
#include "cli/SetupOptions.h"
#include "engine/Utilities.h"
#include "models/Prompter.h"
#include "models/SetupModel.h"
#include "models/TableWriter.h"
#include "persistence/Cp1252.h"
#include "persistence/SetupFile.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>

void RunBuild(TArgs& args, std::ostream& out)
{
    TSetupOptions o;
    bool solve = false;
    std::optional<std::string> tableOut, format, outputFile;
    std::string v;
    while (!args.AtEnd()) {
        // Setup options are tried first, so only a word SetupOption leaves untaken reaches the
        // build-only options below.
        if (SetupOption(args, o, true))
            continue;
        if (args.Flag("--solve")) {
            solve = true;
        } else if (args.Option("-o", v)) {
            Once(tableOut, OutputName("-o", v), "-o");
        } else if (args.Option("--format", v)) {
            (void)ParseChoice("--format", v, {"json", "csv", "xml"});
            Once(format, v, "--format");
        } else if (args.Option("--output", v)) {
            Once(outputFile, OutputName("--output", v), "--output");
        } else {
            throw EUsageError("unknown option \"" + args.Peek() + "\" for build");
        }
    }
    // With -o and no --format the export is skipped, so a lone --output would name a file that is
    // never written.
    if (outputFile && !format && tableOut)
        throw EUsageError("--output needs --format when -o is given");
    // value_or("-") counts a missing --output as standard output, so "-o - --format csv" would put
    // the table file bytes and the export on the same stream.
    if (tableOut == "-" && format && outputFile.value_or("-") == "-")
        throw EUsageError("-o - and the printed table cannot both go to standard output");

    TQelDocument doc = BuildSetupDocument(o, solve, nullptr);
    if (tableOut == "-") {
        out << TableFileBytes(doc);
    } else if (tableOut) {
        doc.Table.SetFileName(*tableOut);
        WriteTableFile(doc, *tableOut);
    }
    // -o without --format means the table file is the only output. Otherwise the export follows,
    // as JSON when no format was given.
    if (tableOut && !format)
        return;
    WriteOutput(outputFile, out, [&](std::ostream& stream) {
        const std::string f = format.value_or("json");
        if (f == "json") {
            WriteTableJson(stream, doc, true, {}, {});
            return;
        }
        // CSV and XML take their data through TExportInput, with only the summary section
        // selected.
        TExportInput input;
        input.Table = &doc.Table;
        input.Sections.Summary = true;
        TOutputBuffer buffer(stream);
        if (f == "csv")
            WriteCsv(buffer, input);
        else
            WriteXml(buffer, input);
    });
}

void RunSolve(TArgs& args, std::ostream& out)
{
    TSetupOptions o;
    while (!args.AtEnd())
        if (!SetupOption(args, o, false))
            throw EUsageError("unknown option \"" + args.Peek() + "\" for solve");
    TCliPrompter prompter;
    TSetupModel model(prompter);
    ApplySetupOptions(model, o);
    Solve(model, prompter);

    out << SolvedSetupJson(model) << '\n';
}
