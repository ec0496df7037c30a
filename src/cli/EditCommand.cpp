/*
 * Runs the edit command: reads a table file, applies edit ops given as separate arguments, and
 * writes the result to the -o file or, for "-", to the output stream. ParseOp turns every op into
 * a TEditOp before the file is read, so a misspelt op fails before any file is opened. The
 * document runs in a TTableDocument with no undo budget, each op as one command: OpScope bounds
 * the rows it may change and RunOp applies it, with SetProperties driving the table-setup model
 * for "set". Engine errors other than math errors become refusals.
 */
#include "cli/CliCommands.h"
#include "cli/CliTable.h"
#include "engine/Utilities.h"
#include "models/TableDocument.h"
#include "models/TableDocumentStore.h"
#include "models/TableSetupOptionsModel.h"
#include "persistence/Cp1252.h"

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

// One value for each op word ParseOp accepts; "amount" and "rate" share one parsing branch, as do
// "title" and "password", and RunOp and OpScope switch over every value.
enum class TOpKind : std::uint8_t
{
    Insert,
    Amount,
    Rate,
    Move,
    Delete,
    RateChange,
    Balance,
    Title,
    Password,
    Note,
    Set,
    PayOff,
    Recast
};

// The table properties a "set" op changes; keys not given keep the table's values.
struct TPropertyChanges
{
    std::optional<TAmortType> Kind;
    std::optional<TCompoundFreq> Compound;
    std::optional<TDaysInYear> Days;
    std::optional<long double> PV;
    std::optional<TDate> Start;
    std::optional<bool> ConstantInt, Rounding;
    // Kept as 64-bit so any 32-bit input parses; SetProperties clamps them to int before the model
    // sees them.
    std::optional<std::int64_t> MonthEndDay, Day1, Day2;
};

// One edit, parsed in full before the file is read.
struct TEditOp
{
    TOpKind Kind = TOpKind::Insert;
    std::vector<std::pair<std::size_t, std::size_t>> Rows; // amount, rate, delete
    std::size_t Row = 0;                                   // move, balance, note
    TDate Date;
    TMoney Money;
    long double Rate = 0;
    std::string Text;
    // A series of instalments.
    bool Repeat = false;
    // Parsed from every= between INT64_MIN and 1,000,000 and clamped to int when the series is
    // inserted.
    std::int64_t Every = 1;
    TRepeatUnit Unit = TRepeatUnit::Days;
    // Read only when Repeat is set; a single insert passes Date in its place.
    TDate Until;
    // Set by the bare word month-end, which makes 31 the preferred day.
    bool MonthEnd = false;
    TPropertyChanges Properties;
};

// Splitting on whitespace collapses runs of blanks, so title, password and note texts are cut from
// the op string itself, not rebuilt from these words.
std::vector<std::string> Words(const std::string& op)
{
    std::vector<std::string> words;
    std::istringstream in(op);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// Money typed into a dialog's field: two decimals, then the count.
TMoney ParseMoney(std::string_view what, const std::string& text)
{
    return MoneyFromUnits(RoundDecimals(2, ParseNumber(what, text)));
}

// A rate typed into a dialog's field: 0 to 100 %, three decimals.
long double ParseRate(std::string_view what, const std::string& text)
{
    // Out-of-range input is clamped, not refused: "150" becomes 100 and "-2" becomes 0, then the
    // result is rounded to three decimals.
    return RoundDecimals(3, std::clamp(ParseNumber(what, text), 0.0L, 100.0L));
}

std::size_t ParseRow(std::string_view what, const std::string& text)
{
    // Any non-negative 64-bit value passes; whether the row exists, and whether row 0 may change,
    // is checked when the op runs.
    return static_cast<std::size_t>(ParseInteger(what, text, 0, INT64_MAX));
}

// The text after the op's first `words` words and one blank each, verbatim.
std::string RestAfter(const std::string& op, std::size_t words, const std::string& name)
{
    // Each step skips exactly one blank: for "note 3 two  blanks" and two words, pos ends at 7 and
    // the result is "two  blanks", double blank kept.
    std::size_t pos = 0;
    for (std::size_t i = 0; i < words; ++i) {
        pos = op.find(' ', pos);
        if (pos == std::string::npos)
            throw EUsageError("edit op \"" + name + "\" needs a text");
        ++pos;
    }
    return op.substr(pos);
}

bool ParseYesNo(const std::string& key, const std::string& value)
{
    return ParseChoice(key, value, {"no", "yes"}) == 1;
}

void ParseProperties(const std::string& op, const std::vector<std::string>& w, TPropertyChanges& p)
{
    // Each key may appear once per op.
    std::vector<std::string> seen;
    for (std::size_t i = 1; i < w.size(); ++i) {
        const auto eq = w[i].find('=');
        if (eq == std::string::npos)
            throw EUsageError("set takes KEY=VALUE, not \"" + w[i] + "\"");
        const std::string key = w[i].substr(0, eq);
        const std::string value = w[i].substr(eq + 1);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            throw EUsageError("repeated key \"" + key + "\" in \"" + op + "\"");
        seen.push_back(key);
        if (key == "kind") {
            // The chosen index is cast straight to the enum, so each choice list here must stay in
            // its enum's order.
            p.Kind = static_cast<TAmortType>(
                ParseChoice(key, value, {"american", "canadian", "personal", "car", "custom"}));
        } else if (key == "compound") {
            p.Compound = static_cast<TCompoundFreq>(
                ParseChoice(key, value,
                            {"daily", "weekly", "bi-weekly", "semi-monthly", "monthly", "quarterly",
                             "semi-annual", "annual", "installment"}));
        } else if (key == "days") {
            p.Days = static_cast<TDaysInYear>(ParseChoice(key, value, {"360", "364", "365"}));
        } else if (key == "pv") {
            p.PV = RoundDecimals(2, ParseNumber(key, value));
        } else if (key == "start") {
            p.Start = ParseIsoDate(key, value);
        } else if (key == "constant-int") {
            p.ConstantInt = ParseYesNo(key, value);
        } else if (key == "rounding") {
            p.Rounding = ParseYesNo(key, value);
        } else if (key == "month-end-day") {
            p.MonthEndDay = ParseInteger(key, value, INT32_MIN, INT32_MAX);
        } else if (key == "sm-day1") {
            p.Day1 = ParseInteger(key, value, INT32_MIN, INT32_MAX);
        } else if (key == "sm-day2") {
            p.Day2 = ParseInteger(key, value, INT32_MIN, INT32_MAX);
        } else {
            throw EUsageError("unknown key \"" + key + "\" in \"" + op + "\"");
        }
    }
}

// The properties dialog filled from the table, the given fields changed as a user would change
// them, and its values written back: the kind's compounding rule after the compounding, the
// days only while the constant factor is on, day 2 proposed again only when day 1 changes.
void SetProperties(TQelTable& table, const TPropertyChanges& p)
{
    TTableSetupOptionsModel model;
    // The first instalment's date is passed only when the table has a row after row 0.
    const std::optional<TDate> firstInstalment =
        table.Count() > 1 ? std::optional<TDate>(table.GetDate(1)) : std::nullopt;
    model.Fill(TTableSetupOptionsModel::FromTable(table), firstInstalment);
    if (p.ConstantInt)
        model.SetConstantInt(*p.ConstantInt);
    if (p.Compound)
        model.SetCompoundFreq(*p.Compound);
    if (p.Kind)
        model.SetAmortType(*p.Kind);
    if (p.Days)
        model.SetDaysInYr(*p.Days);
    if (p.PV)
        model.SetPresentValue(*p.PV);
    if (p.Start)
        model.SetStartDate(*p.Start);
    if (p.Rounding)
        model.SetIntRounding(*p.Rounding);
    const auto clampInt = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // While the model reports the day fields disabled, the given month-end and semi-monthly days
    // are ignored, not refused.
    if (model.DaysEnabled()) {
        if (p.MonthEndDay)
            model.SetMonthEndDay(clampInt(*p.MonthEndDay));
        // Setting day 1 only when it differs keeps the model from proposing a new day 2 over the
        // table's own.
        if (p.Day1 && clampInt(*p.Day1) != model.Values().SemiMonthDay1)
            model.SetSemiMonthDay1(clampInt(*p.Day1));
        if (p.Day2)
            model.SetSemiMonthDay2(clampInt(*p.Day2));
    }
    // Validate's message becomes the refusal before anything reaches the table; recalculation
    // starts at row 1, after the loan start.
    model.ApplyKindRules();
    if (const auto refusal = model.Validate())
        throw TRefusal(*refusal);
    if (model.Apply(table).NeedsRecalc)
        table.Recalculate(1);
}

TEditOp ParseOp(const std::string& op)
{
    const std::vector<std::string> w = Words(op);
    if (w.empty())
        throw EUsageError("empty edit op");
    const std::string& name = w[0];
    const std::string what = "edit op \"" + name + "\"";
    // The message counts words after the op name: expect(4) reports "takes 3 words".
    auto expect = [&](std::size_t count) {
        if (w.size() != count)
            throw EUsageError(what + " takes " + std::to_string(count - 1) + " words, not " +
                              std::to_string(w.size() - 1) + ": \"" + op + "\"");
    };
    TEditOp e;
    if (name == "insert") {
        // Fewer than four words always fails through expect(4); more are allowed for a series.
        if (w.size() < 4)
            expect(4);
        e.Kind = TOpKind::Insert;
        e.Date = ParseIsoDate(what, w[1]);
        e.Money = ParseMoney(what, w[2]);
        e.Rate = ParseRate(what, w[3]);
        std::map<std::string, std::string> keys;
        for (std::size_t i = 4; i < w.size(); ++i) {
            if (w[i] == "month-end") {
                if (e.MonthEnd)
                    throw EUsageError("month-end given twice in \"" + op + "\"");
                e.MonthEnd = true;
                continue;
            }
            // A word without "=" makes key the whole word, which the check below refuses.
            const auto eq = w[i].find('=');
            const std::string key = w[i].substr(0, eq);
            if (eq == std::string::npos || (key != "every" && key != "unit" && key != "until"))
                throw EUsageError("unknown word \"" + w[i] + "\" in \"" + op + "\"");
            if (!keys.emplace(key, w[i].substr(eq + 1)).second)
                throw EUsageError("repeated key \"" + key + "\" in \"" + op + "\"");
        }
        // Any series key or month-end makes this a series, which needs all three keys; month-end
        // by itself is refused.
        if (!keys.empty() || e.MonthEnd) {
            if (keys.size() != 3)
                throw EUsageError("a series needs every=, unit= and until=: \"" + op + "\"");
            e.Repeat = true;
            e.Every = ParseInteger("every", keys["every"], INT64_MIN, 1'000'000);
            e.Unit = static_cast<TRepeatUnit>(
                ParseChoice("unit", keys["unit"], {"day", "week", "month", "year"}));
            e.Until = ParseIsoDate("until", keys["until"]);
        }
    } else if (name == "amount" || name == "rate") {
        expect(3);
        e.Kind = name == "amount" ? TOpKind::Amount : TOpKind::Rate;
        e.Rows = ParseRowList(what, w[1]);
        if (e.Kind == TOpKind::Amount)
            e.Money = ParseMoney(what, w[2]);
        else
            e.Rate = ParseRate(what, w[2]);
    } else if (name == "move") {
        expect(3);
        e.Kind = TOpKind::Move;
        e.Row = ParseRow(what, w[1]);
        e.Date = ParseIsoDate(what, w[2]);
    } else if (name == "delete") {
        expect(2);
        e.Kind = TOpKind::Delete;
        e.Rows = ParseRowList(what, w[1]);
    } else if (name == "rate-change") {
        expect(3);
        e.Kind = TOpKind::RateChange;
        e.Date = ParseIsoDate(what, w[1]);
        e.Rate = ParseRate(what, w[2]);
    } else if (name == "balance") {
        expect(3);
        e.Kind = TOpKind::Balance;
        e.Row = ParseRow(what, w[1]);
        e.Money = ParseMoney(what, w[2]);
    } else if (name == "title" || name == "password") {
        // The text is everything after the name and one blank, kept verbatim with its blanks; an
        // op starting with a blank or with no text is refused.
        if (op.rfind(name + " ", 0) != 0)
            throw EUsageError(what + " needs a text after one blank");
        e.Kind = name == "title" ? TOpKind::Title : TOpKind::Password;
        e.Text = op.substr(name.size() + 1);
    } else if (name == "note") {
        // The row must be followed by exactly one blank, which RestAfter relies on when it counts
        // blanks.
        if (w.size() < 2 || op.rfind("note " + w[1] + " ", 0) != 0)
            throw EUsageError(what + " needs a row and a text after one blank");
        e.Kind = TOpKind::Note;
        e.Row = ParseRow(what, w[1]);
        e.Text = RestAfter(op, 2, name);
    } else if (name == "payoff") {
        // The amount is optional; without it Money keeps its default.
        if (w.size() > 2)
            expect(2);
        e.Kind = TOpKind::PayOff;
        if (w.size() == 2)
            e.Money = ParseMoney(what, w[1]);
    } else if (name == "recast") {
        // A row and an optional amount: two words pass, three pass expect(3), any other count
        // throws.
        if (w.size() != 2)
            expect(3);
        e.Kind = TOpKind::Recast;
        e.Row = ParseRow(what, w[1]);
        if (w.size() == 3)
            e.Money = ParseMoney(what, w[2]);
    } else if (name == "set") {
        if (w.size() < 2)
            throw EUsageError(what + " needs KEY=VALUE");
        e.Kind = TOpKind::Set;
        ParseProperties(op, w, e.Properties);
    } else {
        throw EUsageError("unknown edit op \"" + name + "\"");
    }
    return e;
}

// Rows are checked in ascending order: the loan start is reported before a row past the end.
void CheckEditableRows(const std::vector<std::pair<std::size_t, std::size_t>>& rows,
                       std::size_t count)
{
    // Ranges are ascending, so row 0 can only be in the first; it is refused before the count is
    // checked.
    if (!rows.empty() && rows.front().first == 0)
        throw TRefusal("Row 0 is the loan start and cannot be changed");
    CheckRowsExist(rows, count);
}

void CheckText(const std::string& what, const std::string& text)
{
    std::string offending;
    if (!IsCp1252Text(text, &offending))
        throw TRefusal(what + " holds \"" + offending +
                       "\", a character a table file cannot store");
}

void RunOp(TQelTable& t, const TEditOp& e)
{
    switch (e.Kind) {
    case TOpKind::Insert: {
        // month-end asks for day 31, otherwise the date's own day is kept.
        const int preferred = e.MonthEnd ? 31 : DayOfDate(e.Date);
        const std::size_t from = t.InsertInstalments(
            e.Repeat, static_cast<int>(std::clamp<std::int64_t>(e.Every, INT32_MIN, INT32_MAX)),
            e.Date, e.Money, e.Rate, e.Unit, e.Repeat ? e.Until : e.Date, preferred);
        // Recalculation never starts before row 1, so the loan start in row 0 is not recalculated.
        t.Recalculate(std::max<std::size_t>(from, 1));
        break;
    }
    case TOpKind::Amount:
    case TOpKind::Rate:
        CheckEditableRows(e.Rows, t.Count());
        // ParseRowList always returns at least one range, so front() below is valid; each changed
        // row is marked stale and recalculation starts at the lowest.
        for (const auto& [first, last] : e.Rows)
            for (std::size_t i = first; i <= last; ++i) {
                if (e.Kind == TOpKind::Amount)
                    t.SetAmount(i, e.Money);
                else
                    t.SetNominalRate(i, e.Rate);
                t.MarkStale(i);
            }
        t.Recalculate(e.Rows.front().first);
        break;
    case TOpKind::Move:
        // Recalculation starts at the row SetDate returns, raised to at least 1.
        t.Recalculate(std::max<std::size_t>(t.SetDate(e.Row, e.Date), 1));
        break;
    case TOpKind::Delete: {
        CheckEditableRows(e.Rows, t.Count());
        // Ranges are expanded to single rows, ascending and without repeats, for
        // DeleteInstalments.
        std::vector<std::size_t> rows;
        for (const auto& [first, last] : e.Rows)
            for (std::size_t i = first; i <= last; ++i)
                rows.push_back(i);
        t.Recalculate(t.DeleteInstalments(rows));
        break;
    }
    case TOpKind::RateChange:
        t.Recalculate(t.ApplyRateChange(e.Date, e.Rate));
        break;
    case TOpKind::Balance:
        t.SetBalance(e.Row, e.Money);
        // Only the rows after the edited one are recalculated.
        t.Recalculate(e.Row + 1);
        break;
    case TOpKind::Title: {
        CheckText("The title", e.Text);
        // The title is checked as typed and stored upper-cased.
        t.SetShortDesc(UpperCaseCp1252(e.Text));
        break;
    }
    case TOpKind::Password:
        if (!IsStorablePassword(e.Text))
            throw TRefusal(kPasswordCharsetMessage);
        t.SetPassword(e.Text);
        break;
    case TOpKind::Set:
        SetProperties(t, e.Properties);
        break;
    case TOpKind::PayOff:
        (void)t.PayOffEarly(e.Money);
        break;
    case TOpKind::Recast:
        (void)t.RecastFrom(e.Row, e.Money);
        break;
    case TOpKind::Note:
        // Unlike amount, rate and delete, a note may go on row 0.
        if (e.Row >= t.Count())
            throw TRefusal("Row " + std::to_string(e.Row) + " does not exist");
        CheckText("The note of row " + std::to_string(e.Row), e.Text);
        t.SetNote(e.Row, e.Text);
        break;
    }
}

// What an op may change, so that its transaction keeps only that: the rows from the first one
// it can reach on.
TCommandScope OpScope(const TQelTable& t, const TEditOp& e)
{
    TCommandScope scope;
    switch (e.Kind) {
    case TOpKind::Insert:
    case TOpKind::RateChange:
        scope.FirstRow = t.FirstRowAfter(e.Date);
        break;
    case TOpKind::Amount:
    case TOpKind::Rate:
    case TOpKind::Delete:
        scope.FirstRow = e.Rows.front().first;
        break;
    case TOpKind::Move:
        // A move reaches rows from its old position or from where its new date falls, whichever is
        // earlier.
        scope.FirstRow = std::min(e.Row, t.FirstRowAfter(e.Date));
        break;
    case TOpKind::Balance:
        scope.FirstRow = e.Row;
        break;
    case TOpKind::Set:
        scope.FirstRow = 0; // the present value and the start date live in row 0
        break;
    case TOpKind::Note:
        scope.FirstRow = e.Row;
        scope.RowCount = 1;
        break;
    case TOpKind::PayOff:
        // With a recalculation pending, everything from row 1 may change; otherwise the scope
        // starts at the paying-off row, or at Count() when PaidOffRow finds none.
        scope.FirstRow = t.NeedsRecalc() ? 1 : t.PaidOffRow(e.Money).value_or(t.Count());
        break;
    case TOpKind::Recast:
        scope.FirstRow = t.NeedsRecalc() ? 1 : e.Row + 1;
        break;
    case TOpKind::Title:
    case TOpKind::Password:
        break;
    }
    return scope;
}

} // namespace

void RunEdit(TArgs& args, std::ostream& out)
{
    // The table file must come first; an option in its place is reported as the missing file.
    if (args.AtEnd() || args.Peek().rfind("--", 0) == 0 || args.Peek() == "-o")
        throw EUsageError("edit needs a table file");
    const std::string path = args.Next("edit");
    std::optional<std::string> password, output;
    std::vector<TEditOp> ops;
    std::string value;
    while (!args.AtEnd()) {
        // Options and ops may interleave; each other argument is one whole op, its words together.
        if (PasswordOption(args, password)) {
            continue;
        } else if (args.Option("-o", value)) {
            if (output)
                throw EUsageError("-o given twice");
            output = OutputName("-o", value);
        } else {
            ops.push_back(ParseOp(args.Next("edit")));
        }
    }
    if (!output)
        throw EUsageError("edit needs -o OUT.qel");
    if (ops.empty())
        throw EUsageError("edit needs at least one op");

    // Each op runs as the desktop program's commands do, all or nothing; the command line keeps
    // no history to undo.
    TQelFileStore store;
    // Without a password option null is passed, which the password check rejects for a protected
    // table.
    TTableDocument doc(ReadDocumentForCli(path, password ? &*password : nullptr), store, nullptr);
    doc.SetUndoBudget(0);
    for (const TEditOp& op : ops) {
        try {
            // The scope is computed from the table as it stands before this op.
            doc.RunCommand("edit", OpScope(doc.Table(), op), [&op](TQelDocument& d) {
                RunOp(d.Table, op);
                return true;
            });
        } catch (const EMathError&) {
            throw;
        } catch (const EQelError& e) {
            // The engine's refusals are the messages the editing dialogs show.
            throw TRefusal(e.what());
        }
    }
    // With "-" the file's bytes go to the output stream instead of a file.
    if (*output == "-")
        out << TableFileBytes(doc.Document());
    else
        WriteTableFile(doc.Document(), *output);
}
