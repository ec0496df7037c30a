/*
 * Connects the command line to table files. It opens a file as a whole document or as a view, both
 * with a password check, and picks the few rows a balance lookup needs. It parses and checks row
 * lists such as "0-3,7" and writes a table as one JSON object. Both WriteTableJson overloads feed
 * the same WriteJson template and differ only in where a row comes from: the loaded table, or the
 * view, which decodes it. ParseRowList returns its ranges sorted and merged, so WriteJson writes
 * each row once and CheckRowsExist reports the lowest missing row.
 */
#include "cli/CliTable.h"

#include "cli/CliCommands.h"
#include "engine/Utilities.h"
#include "models/TableWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>

TQelDocument ReadDocumentForCli(const std::string& path, const std::string* password)
{
    // The callback ignores its second argument and accepts only when a password was given and
    // equals the stored one; an empty result becomes the refusal below.
    auto document = ReadTableFile(path, [password](const std::string& stored, const std::string&) {
        return password != nullptr && *password == stored;
    });
    if (!document)
        throw TRefusal("Incorrect password!");
    return std::move(*document);
}

TTableFileView OpenViewForCli(const std::string& path, const std::string* password,
                              const TRowVisitor& visit)
{
    // Same password rule as ReadDocumentForCli; the visitor and the record-check options read from
    // the environment go to the view unchanged.
    auto view = TTableFileView::Open(
        path,
        [password](const std::string& stored, const std::string&) {
            return password != nullptr && *password == stored;
        },
        visit, TCheckRecordOptions::FromEnvironment());
    if (!view)
        throw TRefusal("Incorrect password!");
    return std::move(*view);
}

std::vector<std::size_t> BalanceRows(const TTableFileView& view, TDate date)
{
    std::vector<std::size_t> rows = {0};
    // A date on or before the first row's date needs only row 0.
    if (date <= view.Row(0).Date)
        return rows;
    // The search's answer k and the row before it are the only rows BalanceAsOf reads; every
    // probe before k compared below the date, so the two keep the search's answer.
    const std::size_t k = view.LowerBoundDate(date);
    // Worked example: k = 4 gives {0, 3, 4}; k = 1 skips k - 1 because that is row 0 again, giving
    // {0, 1}; k = Count() skips k, giving {0, Count() - 1}.
    if (k > 1)
        rows.push_back(k - 1);
    if (k < view.Count())
        rows.push_back(k);
    return rows;
}

std::vector<std::pair<std::size_t, std::size_t>> ParseRowList(std::string_view option,
                                                              const std::string& text)
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    // A part must be decimal digits only: an empty part, a sign, trailing characters or a value
    // too large for size_t all give the usage error, so "", "3,", "-3", "3-" and "1-2-3" are
    // refused.
    auto number = [&](std::string_view part) {
        std::size_t value = 0;
        const auto res = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || res.ec != std::errc() || res.ptr != part.data() + part.size())
            throw EUsageError("invalid row list for " + std::string(option) + ": \"" + text + "\"");
        return value;
    };
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        const std::string_view item(text.data() + start,
                                    (comma == std::string::npos ? text.size() : comma) - start);
        const auto dash = item.find('-');
        std::size_t first = 0, last = 0;
        if (dash == std::string_view::npos) {
            first = last = number(item);
        } else {
            first = number(item.substr(0, dash));
            last = number(item.substr(dash + 1));
            if (last < first)
                throw EUsageError("backwards range \"" + std::string(item) + "\" in " +
                                  std::string(option));
        }
        ranges.emplace_back(first, last);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Ascending and merged, so that every row is written once and in table order.
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<std::size_t, std::size_t>> merged;
    for (const auto& range : ranges) {
        // Overlapping and touching ranges merge: "7,0-3,2-5,6" sorts to (0,3),(2,5),(6,6),(7,7)
        // and merges to (0,7), since 2 <= 3+1, 6 <= 5+1 and 7 <= 6+1.
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    return merged;
}

void CheckRowsExist(const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                    std::size_t count)
{
    // Ranges are ascending, so the first one reaching past the table names the lowest missing row:
    // with count 5, (3,9) reports row 5 and (7,9) reports row 7.
    for (const auto& [first, last] : ranges)
        if (last >= count)
            throw TRefusal("Row " + std::to_string(std::max(first, count)) + " does not exist");
}

// An empty `text` forces the first conversion, so a fresh writer never returns its
// zero-initialized cache.
const std::string& TRowJsonWriter::Cached(long double value, long double& last, std::string& text)
{
    // Compared bit for bit: 0 and -0 compare equal but print differently.
    if (text.empty() || std::memcmp(&value, &last, 10) != 0) {
        last = value;
        text = JsonExtended(value);
    }
    return text;
}

// Keys are written in one fixed order; rate and factor go through Cached with this writer's
// fields, so the saving comes from one writer serving consecutive rows.
void TRowJsonWriter::Append(std::string& s, std::size_t n, const TInstalment& r,
                            const std::string& note)
{
    s += "{\"n\":";
    AppendInteger(s, static_cast<std::int64_t>(n));
    s += ",\"date\":\"";
    AppendIsoDate(s, r.Date);
    s += "\",\"days\":";
    AppendInteger(s, r.Days);
    s += ",\"interest\":";
    AppendJsonMoney(s, r.Interest);
    s += ",\"principal\":";
    AppendJsonMoney(s, r.Principal());
    s += ",\"amount\":";
    AppendJsonMoney(s, r.Amount);
    s += ",\"int_to_date\":";
    AppendJsonMoney(s, r.IntToDate);
    s += ",\"princ_to_date\":";
    AppendJsonMoney(s, r.PrincToDate);
    s += ",\"balance\":";
    AppendJsonMoney(s, r.Balance);
    s += ",\"nominal_rate\":";
    s += Cached(r.NominalRate, FRate, FRateText);
    s += ",\"int_factor\":";
    s += Cached(r.IntFactor, FFactor, FFactorText);
    s += ",\"note\":";
    if (note.empty())
        s += "\"\"";
    else
        s += JsonString(note);
    s += '}';
}

namespace {

// The JSON object of a table whose rows come from `row(i, writer, line)`.
template <typename Rows>
void WriteJson(std::ostream& stream, const TQelDocument& doc, std::size_t count, bool all,
               const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
               const std::vector<int>& texts, Rows&& appendRow)
{
    const TQelTable& t = doc.Table;
    TOutputBuffer out(stream);
    std::string s = "{\"title\":" + JsonString(t.ShortDesc());
    s += ",\"kind\":" + JsonString(AmortTypeName(t.AmortType()));
    s += ",\"compounding\":" + JsonString(CompoundFreqName(t.CompoundFreq()));
    s += ",\"days_in_year\":" + std::to_string(t.DaysInYear());
    s += std::string(",\"constant_interest\":") + (t.ConstantInt() ? "true" : "false");
    s += std::string(",\"interest_rounding\":") + (t.IntRounding() ? "true" : "false");
    s += ",\"month_end_day\":" + std::to_string(t.MonthEndDay());
    s += ",\"semi_month_day1\":" + std::to_string(t.SemiMonthDay1());
    s += ",\"semi_month_day2\":" + std::to_string(t.SemiMonthDay2());
    s += ",\"frequency\":" + JsonString(InstalFreqName(t.InstalFreq()));
    s += std::string(",\"has_password\":") + (t.HasPassword() ? "true" : "false");
    // Each entry of `texts` indexes both kTextNames and doc.Texts; the texts appear as keys in the
    // order given.
    for (const int text : texts) {
        s += ',';
        s += JsonString(kTextNames[static_cast<std::size_t>(text)]);
        s += ':';
        s += JsonString(doc.Texts[static_cast<std::size_t>(text)]);
    }
    s += ",\"rows\":[";
    out.Append(s);
    bool firstRow = true;
    TRowJsonWriter rows;
    // Rows go straight into the buffer's pending text: the first gets a bare newline, later ones a
    // comma and newline, so the array never starts with a comma.
    auto row = [&](std::size_t i) {
        std::string& line = out.Pending();
        line += firstRow ? "\n" : ",\n";
        firstRow = false;
        appendRow(i, rows, line);
        out.Appended();
    };
    if (all) {
        for (std::size_t i = 0; i < count; ++i)
            row(i);
    } else {
        // Ranges are clipped to `count`, so a list past the end writes only existing rows; with
        // `all` false and no ranges the array is empty.
        for (const auto& [first, last] : ranges)
            for (std::size_t i = first; i <= last && i < count; ++i)
                row(i);
    }
    // The rate history comes from the table's own list, so every rate is written whichever rows
    // were asked for.
    s = "],\n\"rates\":[";
    for (std::size_t i = 0; i < t.IntRates().size(); ++i) {
        const TInterestRate& rate = t.IntRates()[i];
        s += i == 0 ? "" : ",";
        s += "{\"date\":\"" + IsoDateText(rate.Date) + "\",\"nominal_rate\":";
        s += JsonExtended(rate.NominalRate);
        s += '}';
    }
    s += "]}\n";
    out.Append(s);
    out.Flush();
}

} // namespace

void WriteTableJson(std::ostream& stream, const TQelDocument& doc, bool all,
                    const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                    const std::vector<int>& texts)
{
    const TQelTable& t = doc.Table;
    WriteJson(stream, doc, t.Count(), all, ranges, texts,
              [&t](std::size_t i, TRowJsonWriter& rows, std::string& line) {
                  rows.Append(line, i, t.Rows()[i], t.GetNote(i));
              });
}

void WriteTableJson(std::ostream& stream, const TTableFileView& view,
                    const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                    const std::vector<int>& texts)
{
    // `all` is always false here, so a view is written by ranges, each row decoded into a
    // TInstalment only when its turn comes.
    WriteJson(stream, view.Header(), view.Count(), false, ranges, texts,
              [&view](std::size_t i, TRowJsonWriter& rows, std::string& line) {
                  TInstalment r;
                  r.FromRecord(view.Row(i));
                  rows.Append(line, i, r, view.Note(i));
              });
}
