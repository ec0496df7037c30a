/*
 * Carries out the read-only commands on table files: show, balance, accumulate and compare. Each
 * takes a table path as its first word; show, balance and accumulate then accept options, with
 * --password anywhere among them. show either decodes chosen rows from a file view for JSON, or
 * reads the whole document for JSON, CSV, XML or an accounting format; balance and accumulate work
 * from a file view; compare reads two whole documents and prints the figures of each and their
 * differences as JSON.
 */
#include "cli/AccountingIni.h"
#include "cli/CliCommands.h"
#include "cli/CliTable.h"
#include "engine/CumulativeClass.h"
#include "engine/Utilities.h"
#include "models/AccountingPostings.h"
#include "models/TableComparison.h"
#include "models/TableWriter.h"

#include <exception>
#include <optional>
#include <ostream>

namespace {

// Flags 0 and 1 are summary and schedule; flags 2 to 6 are the five texts, whose key is the flag's
// index less 2.
const std::vector<std::string_view> kSectionNames = {
    "summary", "schedule", "lender", "borrower", "personal", "printable", "disclaimer"};

struct TTableArgs
{
    std::string Path;
    std::optional<std::string> Password;
};

// The table file (the first word) and its password, wherever it stands.
bool TableOption(TArgs& args, TTableArgs& table)
{
    return PasswordOption(args, table.Password);
}

// A missing path, or a first word starting with --, is reported as a missing table file rather
// than taken as a path.
std::string TablePath(TArgs& args, const char* command)
{
    if (args.AtEnd() || args.Peek().rfind("--", 0) == 0)
        throw EUsageError(std::string(command) + " needs a table file");
    return args.Next(command);
}

[[noreturn]] void Unknown(TArgs& args, const char* command)
{
    throw EUsageError("unknown option \"" + args.Peek() + "\" for " + command);
}

TQelDocument Read(const TTableArgs& table)
{
    return ReadDocumentForCli(table.Path, table.Password ? &*table.Password : nullptr);
}

} // namespace

void RunShow(TArgs& args, std::ostream& out)
{
    TTableArgs table;
    table.Path = TablePath(args, "show");
    std::string format = "json";
    std::vector<bool> sections(kSectionNames.size(), false);
    sections[0] = sections[1] = true;
    // all stays true unless --rows gives ranges; --rows all sets it back, and a later --rows
    // replaces earlier ranges.
    bool all = true;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::optional<std::string> output, accounting;
    bool sectionsGiven = false;
    std::string value;
    while (!args.AtEnd()) {
        if (TableOption(args, table))
            continue;
        if (args.Option("--format", value)) {
            (void)ParseChoice(
                "--format", value,
                {"json", "csv", "xml", "qif", "ledger", "beancount", "accounting-csv"});
            // The name is kept as typed; ParseChoice has refused any other.
            format = value;
        } else if (args.Option("--accounting", value)) {
            if (accounting)
                throw EUsageError("--accounting given twice");
            accounting = value;
        } else if (args.Option("--output", value)) {
            if (output)
                throw EUsageError("--output given twice");
            output = OutputName("--output", value);
        } else if (args.Option("--sections", value)) {
            sectionsGiven = true;
            sections = ParseChoiceList("--sections", value, kSectionNames);
        } else if (args.Option("--rows", value)) {
            all = value == "all";
            if (!all)
                ranges = ParseRowList("--rows", value);
        } else {
            Unknown(args, "show");
        }
    }

    // The accounting layouts write the schedule's payments alone.
    const bool accountingFormat = format == "qif" || format == "ledger" || format == "beancount" ||
                                  format == "accounting-csv";
    // The four accounting formats and --accounting require each other, and such a format writes no
    // other sections, so --sections with one is refused rather than ignored.
    if (accountingFormat && !accounting)
        throw EUsageError("--format " + format + " needs --accounting FILE.ini");
    if (accounting && !accountingFormat)
        throw EUsageError("--accounting goes with --format qif|ledger|beancount|accounting-csv");
    if (accountingFormat && sectionsGiven)
        throw EUsageError("--sections does not go with --format " + format +
                          ": it writes the schedule's payments alone");
    std::optional<TAccountingOptions> options;
    // The ini is read before the table, so a bad accounting file fails before any table is
    // decoded.
    if (accounting)
        options = ReadAccountingIni(*accounting);

    // Turns the text flags into the keys the JSON writer takes: --sections
    // summary,lender,disclaimer sets flags 0, 2 and 6, giving keys {0, 4}.
    const auto texts = [&] {
        std::vector<int> keys;
        for (int i = 0; i < 5; ++i)
            if (sections[static_cast<std::size_t>(i) + 2])
                keys.push_back(i);
        return keys;
    };
    // Only json with chosen rows takes this path: the view checks the ranges against its row count
    // and the writer works from the view, not a whole document.
    if (format == "json" && !all) {
        // A few rows of a large table: only they are decoded.
        const TTableFileView view =
            OpenViewForCli(table.Path, table.Password ? &*table.Password : nullptr);
        CheckRowsExist(ranges, view.Count());
        WriteOutput(output, out,
                    [&](std::ostream& stream) { WriteTableJson(stream, view, ranges, texts()); });
        return;
    }
    // Every other format reads the whole document, and given ranges are checked against its table.
    const TQelDocument doc = Read(table);
    if (!all)
        CheckRowsExist(ranges, doc.Table.Count());
    if (accountingFormat) {
        TExportInput input;
        input.Table = &doc.Table;
        // Sections stay empty and the accounting options come along instead; rows are limited as
        // for the other formats.
        input.Sections = {};
        input.AllRows = all;
        input.SelectedRanges = ranges;
        input.Accounting = options;
        WriteOutput(output, out, [&](std::ostream& stream) {
            TOutputBuffer buffer(stream);
            // accounting-csv uses WriteCsv too, with this input's accounting options and no
            // sections.
            if (format == "accounting-csv")
                WriteCsv(buffer, input);
            else
                WriteJournal(buffer, input,
                             format == "qif"      ? TJournalFormat::Qif
                             : format == "ledger" ? TJournalFormat::Ledger
                                                  : TJournalFormat::Beancount);
        });
        return;
    }
    if (format == "json") {
        WriteOutput(output, out, [&](std::ostream& stream) {
            WriteTableJson(stream, doc, all, ranges, texts());
        });
        return;
    }
    TExportInput input;
    input.Table = &doc.Table;
    // The seven flags go in kSectionNames order, and each note slot takes the document text of the
    // same index.
    input.Sections = {sections[0], sections[1], sections[2], sections[3],
                      sections[4], sections[5], sections[6]};
    input.AllRows = all;
    input.SelectedRanges = ranges;
    for (std::size_t i = 0; i < input.Notes.size(); ++i)
        input.Notes[i] = doc.Texts[i];
    WriteOutput(output, out, [&](std::ostream& stream) {
        TOutputBuffer buffer(stream);
        if (format == "csv")
            WriteCsv(buffer, input);
        else
            WriteXml(buffer, input);
    });
}

void RunBalance(TArgs& args, std::ostream& out)
{
    TTableArgs table;
    table.Path = TablePath(args, "balance");
    std::optional<TDate> date;
    std::string value;
    while (!args.AtEnd()) {
        if (TableOption(args, table))
            continue;
        if (args.Option("--date", value))
            date = ParseIsoDate("--date", value);
        else
            Unknown(args, "balance");
    }
    if (!date)
        throw EUsageError("balance needs --date");
    const TTableFileView view =
        OpenViewForCli(table.Path, table.Password ? &*table.Password : nullptr);
    // BalanceRows picks the view's rows for the date; the table made from those rows gives the
    // balance as of that date, printed as one JSON line.
    const TBalanceAsOf b = view.WithRows(BalanceRows(view, *date)).Table.BalanceAsOf(*date);
    out << "{\"date\":\"" << IsoDateText(*date) << "\",\"principal\":" << JsonMoney(b.Principal)
        << ",\"interest\":" << JsonMoney(b.Interest) << ",\"total\":" << JsonMoney(b.Total)
        << ",\"balance\":" << JsonMoney(b.Balance) << "}\n";
}

void RunAccumulate(TArgs& args, std::ostream& out)
{
    TTableArgs table;
    table.Path = TablePath(args, "accumulate");
    TCumulSettings settings;
    std::optional<std::int64_t> from, to;
    std::string value;
    while (!args.AtEnd()) {
        if (TableOption(args, table))
            continue;
        if (args.Option("--fiscal-start", value)) {
            // Months are typed 1 to 12 and stored from 0: --fiscal-start 4 gives StartMonth 3.
            settings.StartMonth =
                static_cast<std::uint8_t>(ParseInteger("--fiscal-start", value, 1, 12) - 1);
        } else if (args.Option("--periods", value)) {
            // The list replaces every default break: quarter,year sets only Breaks[1] and
            // Breaks[3]. Each comma-separated item goes through ParseChoice on its own.
            settings.Breaks = {};
            std::size_t start = 0;
            while (true) {
                const auto comma = value.find(',', start);
                const std::string item = value.substr(
                    start, comma == std::string::npos ? std::string::npos : comma - start);
                settings.Breaks[static_cast<std::size_t>(ParseChoice(
                    "--periods", item, {"month", "quarter", "half-year", "year", "final"}))] = true;
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else if (args.Option("--from", value)) {
            from = ParseInteger("--from", value, 0, INT64_MAX);
        } else if (args.Option("--to", value)) {
            to = ParseInteger("--to", value, 0, INT64_MAX);
        } else {
            Unknown(args, "accumulate");
        }
    }
    // The rows are summed in the pass that checks the file (or, when a check record stands for
    // that pass, in a pass of their own), in order, never held; the sums are shown only once the
    // whole file has passed, and a fault of the sums waits for that too.
    const auto first = static_cast<std::size_t>(from.value_or(0));
    // The builder starts at the first row fed, with that row's date; with no rows fed there is
    // none and the result is an empty list.
    std::optional<TCumulBuilder> builder;
    std::exception_ptr failure;
    TDate lastDate;
    bool fed = false;
    const auto feed = [&](const TCumulRow& r) {
        if (!builder)
            builder.emplace(r.Date, settings);
        builder->Add(r);
        lastDate = r.Date;
        fed = true;
    };
    const TTableFileView view =
        OpenViewForCli(table.Path, table.Password ? &*table.Password : nullptr,
                       [&](std::size_t i, const unsigned char* record) {
                           // Rows outside --from..--to are skipped, and after a failure nothing
                           // more is fed; the exception is kept so the row check below is reported
                           // before it.
                           if (failure || i < first || (to && i > static_cast<std::size_t>(*to)))
                               return;
                           try {
                               feed(DecodeCumulRow(record));
                           } catch (...) {
                               failure = std::current_exception();
                           }
                       });
    const std::size_t count = view.Count();
    const auto last = to ? static_cast<std::size_t>(*to) : count - 1;
    // Checked only once the view is open: 10 rows with --to 10 gives last 10 and "Row 10 does not
    // exist"; an empty file fails on row 0.
    if (first >= count || last >= count)
        throw TRefusal("Row " + std::to_string(first >= count ? first : last) + " does not exist");
    if (failure)
        std::rethrow_exception(failure);
    // An old format, read whole, or a file a check record stands for: its rows were not
    // visited, and are read here in order, letting go of their pages as the pass goes.
    if (!fed)
        for (std::size_t i = first; i <= last; ++i) {
            feed(view.CumulRow(i));
            // Every 65536 rows, starting at row 0, the pages of earlier rows are let go, so the
            // pass does not keep every row it has read.
            if (i % 65536 == 0)
                view.ReleaseRowsBefore(i);
        }
    const std::vector<TCumulative> lines =
        builder ? builder->Finish(lastDate) : std::vector<TCumulative>();
    TOutputBuffer buffer(out);
    buffer.Append("{\"rows\":[");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TCumulative& c = lines[i];
        // The first object follows [ on a new line, each later one a comma and a line break; total
        // is interest plus principal.
        std::string s = i == 0 ? "\n" : ",\n";
        s += "{\"period\":" + JsonString(ControlBreakName(c.Kind));
        s += ",\"start\":\"" + IsoDateText(c.StartDate) + "\",\"end\":\"" + IsoDateText(c.EndDate);
        s += "\",\"interest\":" + JsonMoney(c.Interest);
        s += ",\"principal\":" + JsonMoney(c.Principal);
        s += ",\"total\":" + JsonMoney(c.Interest + c.Principal);
        s += '}';
        buffer.Append(s);
    }
    buffer.Append("]}\n");
    buffer.Flush();
}

namespace {

// last_date is an ISO date string, or null when the figures have no last date.
std::string FiguresJson(const TLoanFigures& f)
{
    return "{\"interest\":" + JsonMoney(f.TotalInterest) + ",\"paid\":" + JsonMoney(f.TotalPaid) +
           ",\"installments\":" + std::to_string(f.Instalments) + ",\"last_date\":" +
           (f.LastDate ? "\"" + IsoDateText(*f.LastDate) + "\"" : std::string("null")) + "}";
}

} // namespace

void RunCompare(TArgs& args, std::ostream& out)
{
    TTableArgs before;
    before.Path = TablePath(args, "compare");
    // compare takes exactly two paths and nothing after them, so it accepts no --password.
    if (args.AtEnd() || args.Peek().rfind("--", 0) == 0)
        throw EUsageError("compare needs two table files");
    TTableArgs now;
    now.Path = args.Next("compare");
    if (!args.AtEnd())
        Unknown(args, "compare");
    TLoanComparison c;
    c.Before = TLoanFigures::Of(Read(before).Table);
    c.Now = TLoanFigures::Of(Read(now).Table);
    // The day difference is printed as null when LastDateDifference gives no value.
    const std::optional<std::int64_t> days = c.LastDateDifference();
    out << "{\"before\":" << FiguresJson(c.Before) << ",\"now\":" << FiguresJson(c.Now)
        << ",\"difference\":{\"interest\":" << JsonMoney(c.InterestDifference())
        << ",\"paid\":" << JsonMoney(c.PaidDifference())
        << ",\"installments\":" << c.InstalmentDifference()
        << ",\"last_date_days\":" << (days ? std::to_string(*days) : std::string("null")) << "}}\n";
}
