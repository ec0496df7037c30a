#include "cli/CliCommands.h"
#include "cli/CliTable.h"
#include "cli/SetupOptions.h"
#include "engine/Utilities.h"
#include "models/TableSummary.h"
#include "models/TableWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A loan's fields as the input names them, each value as text; empty values are left out.
using TFields = std::vector<std::pair<std::string, std::string>>;

// One loan of the input: its text (a JSON line or a CSV record) and the line it starts on.
struct TRecord
{
    std::size_t Line = 0;
    std::string Text;
};

// Reads the fields of a flat JSON object, keeping each number's text exactly as written, so a
// rate of 21 digits reaches the setup unchanged.
class TFlatObjectReader : public nlohmann::json_sax<nlohmann::json>
{
public:
    TFields Fields;

    bool null() override { return Value({}); }
    bool boolean(bool val) override { return Value(val ? "true" : "false"); }
    bool number_integer(number_integer_t val) override { return Value(std::to_string(val)); }
    bool number_unsigned(number_unsigned_t val) override { return Value(std::to_string(val)); }
    bool number_float(number_float_t, const string_t& s) override { return Value(s); }
    bool string(string_t& val) override { return Value(val); }
    bool binary(binary_t&) override { return Nested(); }
    bool start_object(std::size_t) override { return FDepth++ == 0 || Nested(); }
    bool key(string_t& val) override
    {
        FKey = val;
        return true;
    }
    bool end_object() override
    {
        --FDepth;
        return true;
    }
    bool start_array(std::size_t) override { return Nested(); }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override
    {
        Error = ex.what();
        return false;
    }

    std::string Error;

private:
    bool Value(std::string text)
    {
        if (FDepth != 1)
            return Nested();
        if (!text.empty())
            Fields.emplace_back(FKey, std::move(text));
        return true;
    }
    bool Nested()
    {
        Error = FDepth == 0 ? "a line must hold one JSON object"
                            : "the value of \"" + FKey + "\" is not a single value";
        return false;
    }

    int FDepth = 0;
    std::string FKey;
};

TFields JsonFields(const std::string& text)
{
    TFlatObjectReader reader;
    if (!nlohmann::json::sax_parse(text, &reader) || !reader.Error.empty()) {
        std::string error = reader.Error.empty() ? "invalid JSON" : reader.Error;
        // nlohmann's messages start with "[json.exception.parse_error.101] ".
        if (const auto close = error.find("] ");
            error.rfind("[json.", 0) == 0 && close != error.npos)
            error.erase(0, close + 2);
        throw EUsageError(error);
    }
    return std::move(reader.Fields);
}

// The fields of one CSV record (RFC 4180: quoted fields may hold commas, quotes doubled and line
// breaks); a trailing CR of the line is dropped.
std::vector<std::string> CsvValues(std::string_view text)
{
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    std::vector<std::string> values(1);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                values.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                values.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            values.emplace_back();
        } else {
            values.back() += c;
        }
    }
    if (quoted)
        throw EUsageError("a quoted field is not closed");
    return values;
}

// True while a CSV text has an open quote: the record goes on on the next line.
bool OpenQuote(std::string_view text)
{
    return std::count(text.begin(), text.end(), '"') % 2 != 0;
}

// The setup options a loan's fields stand for: a field is named like the option without its
// dashes ("pv", "duration-type" or "duration_type") or like a key of solve's output
// ("frequency", "compounding", "days_in_year"); solve's computed keys are ignored, so its output
// can be read back. Switches take true/false, yes/no or 1/0.
std::vector<std::string> OptionWords(const TFields& fields)
{
    static const std::vector<std::pair<std::string_view, std::string_view>> kAliases = {
        {"frequency", "freq"}, {"compounding", "compound"}, {"days-in-year", "days"}};
    static const std::vector<std::string_view> kValued = {
        "setup",   "title",    "kind",          "pv",        "fv",       "amount",
        "rate",    "duration", "duration-type", "freq",      "compound", "days",
        "unknown", "start",    "first-due",     "second-due"};
    static const std::vector<std::string_view> kSwitches = {"constant-int", "rounding",
                                                            "adjust-last", "month-end"};
    static const std::vector<std::string_view> kComputed = {
        "installments", "int-factor", "effective-rate", "principal", "interest", "total"};
    std::vector<std::string> words;
    for (const auto& [field, value] : fields) {
        std::string name = field.rfind("--", 0) == 0 ? field.substr(2) : field;
        std::replace(name.begin(), name.end(), '_', '-');
        for (const auto& [alias, option] : kAliases)
            if (name == alias)
                name = option;
        if (std::find(kComputed.begin(), kComputed.end(), name) != kComputed.end())
            continue;
        if (std::find(kValued.begin(), kValued.end(), name) != kValued.end()) {
            words.push_back("--" + name + "=" + value);
        } else if (std::find(kSwitches.begin(), kSwitches.end(), name) != kSwitches.end()) {
            const int on = ParseChoice(field, value, {"false", "true", "no", "yes", "0", "1"});
            words.push_back((on % 2 == 1 ? "--" : "--no-") + name);
        } else {
            throw EUsageError("unknown setup option \"" + field + "\"");
        }
    }
    return words;
}

enum class TBatchFormat : std::uint8_t
{
    JsonLines,
    Csv
};

// What every loan of a run shares; read only while the workers run.
struct TBatchRun
{
    TBatchFormat InputFormat = TBatchFormat::JsonLines;
    std::vector<std::string> CsvHeader;
    TBatchFormat OutputFormat = TBatchFormat::JsonLines;
    bool Schedule = false;
};

// The keys of solve's output, in its order: the columns of a CSV result.
const std::vector<std::string_view> kSetupKeys = {
    "title",        "kind",       "frequency",      "compounding", "days_in_year", "unknown",
    "pv",           "fv",         "amount",         "rate",        "duration",     "duration_type",
    "installments", "int_factor", "effective_rate", "principal",   "interest",     "total"};
// The summary's keys.
const std::vector<std::string_view> kSummaryKeys = {"start_date", "first_date",    "last_date",
                                                    "rows",       "present_value", "future_value",
                                                    "principal",  "interest",      "total"};
const std::vector<std::string_view> kRowKeys = {
    "n",           "date",          "days",    "interest",     "principal", "amount",
    "int_to_date", "princ_to_date", "balance", "nominal_rate", "int_factor"};

// The summary's figures as JSON values, in kSummaryKeys order.
std::vector<std::string> SummaryValues(const TQelTable& table)
{
    const TTableSummary s = SummarizeTable(table);
    const auto date = [](const std::optional<TDate>& d) {
        return d ? "\"" + IsoDateText(*d) + "\"" : std::string("null");
    };
    return {date(s.HasRows ? std::optional<TDate>(s.StartDate) : std::nullopt),
            date(s.FirstInstalDate),
            date(s.LastInstalDate),
            std::to_string(table.Count()),
            JsonMoney(s.PresentValue),
            JsonMoney(s.FutureValue),
            JsonMoney(s.Principal),
            JsonMoney(s.Interest),
            JsonMoney(s.Total)};
}

// A JSON value as a CSV field: strings without their quotes (and quoted for CSV when needed),
// null as nothing, numbers as they are.
void AppendCsvValue(std::string& out, const std::string& json)
{
    if (json == "null")
        return;
    if (json.empty() || json[0] != '"') {
        out += json;
        return;
    }
    const std::string text = json.find('\\') == std::string::npos
                                 ? json.substr(1, json.size() - 2)
                                 : nlohmann::json::parse(json).get<std::string>();
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// The values of a JSON object written by SolvedSetupJson, in key order (its values never hold
// a comma outside a string, and strings come escaped).
std::vector<std::string> ObjectValues(const std::string& object)
{
    std::vector<std::string> values;
    std::size_t i = 1;
    while (i < object.size() - 1) {
        // Skip the key.
        i = object.find("\":", i) + 2;
        std::size_t end = i;
        if (object[i] == '"') {
            ++end;
            while (object[end] != '"')
                end += object[end] == '\\' ? 2 : 1;
            ++end;
        } else {
            end = object.find_first_of(",}", i);
        }
        values.push_back(object.substr(i, end - i));
        i = end + 1;
    }
    return values;
}

std::string CsvHeaderLine(const TBatchRun& run)
{
    std::string s = "line,error";
    for (const auto key : kSetupKeys)
        s.append(",").append(key);
    for (const auto key : kSummaryKeys)
        s.append(",summary_").append(key);
    if (run.Schedule)
        for (const auto key : kRowKeys)
            s.append(",").append(key);
    return s + "\r\n";
}

// The text of a row's extended values repeats from row to row; formatting it is the costly
// part, so the last one is kept.
struct TExtendedTexts
{
    const std::string& Text(long double value)
    {
        if (!FHas || value != FValue) {
            FHas = true;
            FValue = value;
            FText = ExtendedText(value);
        }
        return FText;
    }

private:
    bool FHas = false;
    long double FValue = 0;
    std::string FText;
};

std::string MoneyField(TMoney amount)
{
    std::string text = JsonMoney(amount);
    return text.substr(1, text.size() - 2);
}

// The result of one loan, or its error line: the text to write and whether it failed.
std::pair<std::string, bool> RunLoan(const TBatchRun& run, const TRecord& record)
{
    const std::string line = std::to_string(record.Line);
    try {
        TFields fields;
        if (run.InputFormat == TBatchFormat::JsonLines) {
            fields = JsonFields(record.Text);
        } else {
            const auto values = CsvValues(record.Text);
            if (values.size() != run.CsvHeader.size())
                throw EUsageError("the record has " + std::to_string(values.size()) +
                                  " fields, the header " + std::to_string(run.CsvHeader.size()));
            for (std::size_t i = 0; i < values.size(); ++i)
                if (!values[i].empty())
                    fields.emplace_back(run.CsvHeader[i], values[i]);
        }
        TArgs args(OptionWords(fields));
        TSetupOptions options;
        while (!args.AtEnd())
            if (!SetupOption(args, options, true))
                throw EUsageError("unknown option \"" + args.Peek() + "\"");
        std::string setup;
        const TQelDocument doc = BuildSetupDocument(options, true, &setup);
        const TQelTable& t = doc.Table;
        const auto summary = SummaryValues(t);

        std::string s;
        if (run.OutputFormat == TBatchFormat::JsonLines) {
            s = "{\"line\":" + line + ",\"setup\":" + setup + ",\"summary\":{";
            for (std::size_t i = 0; i < summary.size(); ++i)
                s.append(i == 0 ? "\"" : ",\"").append(kSummaryKeys[i]).append("\":") += summary[i];
            s += '}';
            if (run.Schedule) {
                s += ",\"rows\":[";
                TRowJsonWriter rows;
                for (std::size_t i = 0; i < t.Count(); ++i) {
                    if (i > 0)
                        s += ',';
                    rows.Append(s, i, t.Rows()[i], t.GetNote(i));
                }
                s += ']';
            }
            s += "}\n";
            return {std::move(s), false};
        }

        s = line + ",";
        for (const auto& value : ObjectValues(setup))
            AppendCsvValue(s += ',', value);
        for (const auto& value : summary)
            AppendCsvValue(s += ',', value);
        if (!run.Schedule)
            return {s + "\r\n", false};
        // The loan's figures on its first row only; the rows after it repeat just its line.
        TExtendedTexts rates, factors;
        const std::string blanks(kSetupKeys.size() + kSummaryKeys.size(), ',');
        for (std::size_t i = 0; i < t.Count(); ++i) {
            if (i > 0)
                s.append(line).append(",").append(blanks);
            const TInstalment& r = t.Rows()[i];
            s.append(",").append(std::to_string(i));
            s.append(",").append(IsoDateText(r.Date));
            s.append(",").append(std::to_string(r.Days));
            s.append(",").append(MoneyField(r.Interest));
            s.append(",").append(MoneyField(r.Principal()));
            s.append(",").append(MoneyField(r.Amount));
            s.append(",").append(MoneyField(r.IntToDate));
            s.append(",").append(MoneyField(r.PrincToDate));
            s.append(",").append(MoneyField(r.Balance));
            s.append(",").append(rates.Text(r.NominalRate));
            s.append(",").append(factors.Text(r.IntFactor));
            s += "\r\n";
        }
        return {std::move(s), false};
    } catch (...) {
        const std::string error = CurrentErrorText();
        if (run.OutputFormat == TBatchFormat::JsonLines)
            return {"{\"line\":" + line + ",\"error\":" + JsonString(error) + "}\n", true};
        std::string s = line + ",";
        AppendCsvValue(s, JsonString(error));
        const std::size_t columns = kSetupKeys.size() + kSummaryKeys.size() +
                                    (run.Schedule ? kRowKeys.size() : std::size_t{0});
        return {s + std::string(columns, ',') + "\r\n", true};
    }
}

// Splits the input into loans: one per non-blank line, or per CSV record after the header (a
// record may go on over several lines inside a quoted field). The format is the first line's:
// JSON lines when it starts with "{", CSV otherwise.
class TRecordReader
{
public:
    TRecordReader(std::istream& in, TBatchRun& run) : FIn(in)
    {
        std::string first;
        bool found = false;
        while (!found && ReadLine(first))
            found = !IsBlank(first);
        if (!found)
            return;
        if (first[first.find_first_not_of(" \t")] == '{') {
            run.InputFormat = TBatchFormat::JsonLines;
            FPending = TRecord{FLine, std::move(first)};
        } else {
            run.InputFormat = TBatchFormat::Csv;
            run.CsvHeader = CsvValues(first);
            for (auto& name : run.CsvHeader)
                name.erase(0, name.find_first_not_of(' '));
            FCsv = true;
        }
    }

    // The next loan; false at the end of the input.
    bool Next(TRecord& record)
    {
        if (FPending) {
            record = std::move(*FPending);
            FPending.reset();
            return true;
        }
        std::string text;
        while (ReadLine(text)) {
            if (IsBlank(text))
                continue;
            record.Line = FLine;
            if (FCsv) {
                std::string more;
                while (OpenQuote(text) && ReadLine(more))
                    text.append("\n").append(more);
            }
            record.Text = std::move(text);
            return true;
        }
        return false;
    }

private:
    bool ReadLine(std::string& text)
    {
        if (!std::getline(FIn, text))
            return false;
        ++FLine;
        return true;
    }
    static bool IsBlank(const std::string& text)
    {
        return text.find_first_not_of(" \t\r") == std::string::npos;
    }

    std::istream& FIn;
    std::size_t FLine = 0;
    bool FCsv = false;
    std::optional<TRecord> FPending;
};

// Runs the loans on `jobs` threads and writes their results in input order. Loans go to the
// threads in chunks, so that the threads meet at the lock once a chunk rather than once a loan;
// a chunk leaves as soon as it is full or no more input is waiting in the stream's buffer, so a
// caller that feeds one line at a time still gets each answer at once. At most `window` chunks
// are read ahead of the oldest one not yet written, so memory stays bounded whatever the input's
// length. Returns the number of loans and of failed ones.
std::pair<std::size_t, std::size_t> RunLoans(TRecordReader& reader, std::istream& in,
                                             const TBatchRun& run, std::size_t jobs,
                                             std::ostream& out)
{
    constexpr std::size_t kChunk = 64;
    struct TSlot
    {
        std::vector<TRecord> Records;
        std::string Result;
        std::size_t Failed = 0;
        bool Done = false;
    };
    const std::size_t window = jobs * 4;
    std::vector<TSlot> slots(window);
    std::mutex mutex;
    std::condition_variable workReady, resultReady;
    std::size_t read = 0, taken = 0, written = 0, loans = 0, failed = 0;
    bool end = false;

    auto worker = [&] {
        std::unique_lock lock(mutex);
        while (true) {
            workReady.wait(lock, [&] { return taken < read || end; });
            if (taken == read)
                return;
            TSlot& slot = slots[taken++ % window];
            const std::vector<TRecord> records = std::move(slot.Records);
            lock.unlock();
            std::string results;
            std::size_t bad = 0;
            for (const TRecord& record : records) {
                auto [result, failedLoan] = RunLoan(run, record);
                results += result;
                bad += failedLoan ? 1 : 0;
            }
            lock.lock();
            slot.Result = std::move(results);
            slot.Failed = bad;
            slot.Done = true;
            resultReady.notify_one();
        }
    };
    std::vector<std::jthread> threads;
    {
        // The threads join when they leave this scope, also when writing raises.
        struct TStop
        {
            std::mutex& Mutex;
            bool& End;
            std::condition_variable& Ready;
            ~TStop()
            {
                {
                    std::lock_guard guard(Mutex);
                    End = true;
                }
                Ready.notify_all();
            }
        };
        for (std::size_t i = 0; i < jobs; ++i)
            threads.emplace_back(worker);
        TStop stop{mutex, end, workReady};
        bool inputLeft = true;
        std::unique_lock lock(mutex);
        while (true) {
            // Read while the window has room, writing whatever is finished in between.
            if (inputLeft && read - written < window) {
                lock.unlock();
                std::vector<TRecord> records;
                TRecord record;
                while (records.size() < kChunk && (inputLeft = reader.Next(record))) {
                    records.push_back(std::move(record));
                    if (in.rdbuf()->in_avail() <= 0)
                        break;
                }
                lock.lock();
                if (!records.empty()) {
                    loans += records.size();
                    slots[read++ % window] = TSlot{std::move(records), {}, 0, false};
                    workReady.notify_one();
                }
            } else if (written == read) {
                break;
            } else {
                resultReady.wait(lock, [&] { return slots[written % window].Done; });
            }
            while (written < read && slots[written % window].Done) {
                TSlot& slot = slots[written++ % window];
                const std::string result = std::move(slot.Result);
                failed += slot.Failed;
                slot.Done = false;
                lock.unlock();
                out << result;
                lock.lock();
            }
        }
        lock.unlock();
    }
    threads.clear();
    return {loans, failed};
}

} // namespace

void RunBatch(TArgs& args, std::ostream& out)
{
    std::optional<std::string> input, format, outputFile;
    std::optional<std::int64_t> jobs;
    bool schedule = false;
    std::string v;
    while (!args.AtEnd()) {
        if (args.Option("--format", v)) {
            (void)ParseChoice("--format", v, {"jsonl", "csv"});
            Once(format, v, "--format");
        } else if (args.Option("--jobs", v)) {
            Once(jobs, ParseInteger("--jobs", v, 1, 1024), "--jobs");
        } else if (args.Flag("--schedule")) {
            schedule = true;
        } else if (args.Option("--output", v)) {
            Once(outputFile, OutputName("--output", v), "--output");
        } else if (!input && (args.Peek() == "-" || args.Peek().rfind("-", 0) != 0)) {
            input = args.Next("INPUT");
        } else {
            throw EUsageError("unknown option \"" + args.Peek() + "\" for batch");
        }
    }
    if (!input)
        throw EUsageError("batch needs an input file (or - for standard input)");
    std::ifstream file;
    std::istream* in = args.Input();
    if (*input != "-") {
        file.open(*input, std::ios::binary);
        if (!file)
            throw EQelError("Unable to read " + *input);
        in = &file;
    } else if (in == nullptr) {
        throw EUsageError("no standard input to read");
    }

    TBatchRun run;
    run.Schedule = schedule;
    run.OutputFormat = format == "csv" ? TBatchFormat::Csv : TBatchFormat::JsonLines;
    const std::size_t threads =
        jobs ? static_cast<std::size_t>(*jobs) : std::max(1u, std::thread::hardware_concurrency());
    std::pair<std::size_t, std::size_t> counts;
    WriteOutput(outputFile, out, [&](std::ostream& stream) {
        TRecordReader reader(*in, run);
        if (run.OutputFormat == TBatchFormat::Csv)
            stream << CsvHeaderLine(run);
        counts = RunLoans(reader, *in, run, threads, stream);
        stream.flush();
    });
    if (in->bad())
        throw EQelError("Unable to read " + *input);
    if (counts.second > 0)
        throw TRefusal(std::to_string(counts.second) + " of " + std::to_string(counts.first) +
                       " loans failed");
}
