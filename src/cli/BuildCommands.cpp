#include "cli/CliCommands.h"
#include "cli/CliTable.h"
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

namespace {

// The setup model reports through a prompter; without a screen the last message it shows is
// kept and becomes the refusal when the rule it belongs to fails.
class TCliPrompter : public TPrompter
{
public:
    TMessageAnswer ShowMessage(const std::string& text, TMessageType,
                               TMessageButtons buttons) override
    {
        LastMessage = text;
        return buttons == TMessageButtons::OK ? TMessageAnswer::OK : TMessageAnswer::No;
    }
    std::vector<std::string> AskOpenFileNames(const TFileDialogOptions&) override { return {}; }
    std::optional<std::string> AskSaveFileName(const TFileDialogOptions&) override
    {
        return std::nullopt;
    }

    std::string LastMessage;
};

// The values of the setup options, kept until all are parsed.
struct TSetupOptions
{
    std::optional<std::string> SetupFile;
    std::optional<std::string> Title;
    std::optional<TAmortType> Kind;
    std::optional<long double> PV, FV, Amount, Rate, Duration;
    std::optional<TDurationType> DurationType;
    std::optional<TInstalFreq> Freq;
    std::optional<TCompoundFreq> Compound;
    std::optional<TDaysInYear> Days;
    std::optional<bool> ConstantInt, Rounding, AdjustLast;
    std::optional<TUnknownValue> Unknown;
    // Dates and the month-end box (build only).
    std::optional<TDate> Start, FirstDue, SecondDue;
    std::optional<bool> MonthEnd;
};

const std::vector<std::string_view> kFreqNames = {"daily",        "weekly",  "bi-weekly",
                                                  "semi-monthly", "monthly", "quarterly",
                                                  "semi-annual",  "annual"};

template <typename T> void Once(std::optional<T>& slot, T value, std::string_view option)
{
    if (slot)
        throw EUsageError(std::string(option) + " given twice");
    slot = value;
}

// One setup option at the current word; false when the word is none of them.
bool SetupOption(TArgs& args, TSetupOptions& o, bool withDates)
{
    std::string v;
    if (args.Option("--setup", v)) {
        Once(o.SetupFile, v, "--setup");
    } else if (args.Option("--title", v)) {
        Once(o.Title, v, "--title");
    } else if (args.Option("--kind", v)) {
        Once(o.Kind,
             static_cast<TAmortType>(
                 ParseChoice("--kind", v, {"american", "canadian", "personal", "car", "custom"})),
             "--kind");
    } else if (args.Option("--pv", v)) {
        Once(o.PV, ParseNumber("--pv", v), "--pv");
    } else if (args.Option("--fv", v)) {
        Once(o.FV, ParseNumber("--fv", v), "--fv");
    } else if (args.Option("--amount", v)) {
        Once(o.Amount, ParseNumber("--amount", v), "--amount");
    } else if (args.Option("--rate", v)) {
        Once(o.Rate, ParseNumber("--rate", v), "--rate");
    } else if (args.Option("--duration", v)) {
        Once(o.Duration, ParseNumber("--duration", v), "--duration");
    } else if (args.Option("--duration-type", v)) {
        Once(o.DurationType,
             static_cast<TDurationType>(
                 ParseChoice("--duration-type", v, {"years", "months", "installments"})),
             "--duration-type");
    } else if (args.Option("--freq", v)) {
        Once(o.Freq, static_cast<TInstalFreq>(ParseChoice("--freq", v, kFreqNames)), "--freq");
    } else if (args.Option("--compound", v)) {
        std::vector<std::string_view> names = kFreqNames;
        names.push_back("installment");
        Once(o.Compound, static_cast<TCompoundFreq>(ParseChoice("--compound", v, names)),
             "--compound");
    } else if (args.Option("--days", v)) {
        Once(o.Days, static_cast<TDaysInYear>(ParseChoice("--days", v, {"360", "364", "365"})),
             "--days");
    } else if (args.Flag("--constant-int")) {
        Once(o.ConstantInt, true, "--constant-int");
    } else if (args.Flag("--no-constant-int")) {
        Once(o.ConstantInt, false, "--constant-int");
    } else if (args.Flag("--rounding")) {
        Once(o.Rounding, true, "--rounding");
    } else if (args.Flag("--no-rounding")) {
        Once(o.Rounding, false, "--rounding");
    } else if (args.Flag("--adjust-last")) {
        Once(o.AdjustLast, true, "--adjust-last");
    } else if (args.Flag("--no-adjust-last")) {
        Once(o.AdjustLast, false, "--adjust-last");
    } else if (args.Option("--unknown", v)) {
        Once(
            o.Unknown,
            static_cast<TUnknownValue>(ParseChoice(
                "--unknown", v, {"pv", "fv", "amount", "rate", "years", "months", "installments"})),
            "--unknown");
    } else if (withDates && args.Option("--start", v)) {
        Once(o.Start, ParseIsoDate("--start", v), "--start");
    } else if (withDates && args.Option("--first-due", v)) {
        Once(o.FirstDue, ParseIsoDate("--first-due", v), "--first-due");
    } else if (withDates && args.Option("--second-due", v)) {
        Once(o.SecondDue, ParseIsoDate("--second-due", v), "--second-due");
    } else if (withDates && args.Flag("--month-end")) {
        Once(o.MonthEnd, true, "--month-end");
    } else if (withDates && args.Flag("--no-month-end")) {
        Once(o.MonthEnd, false, "--month-end");
    } else {
        return false;
    }
    return true;
}

TDate Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void RefuseOutsideCp1252(const std::string& what, const std::string& text)
{
    std::string offending;
    if (!IsCp1252Text(text, &offending))
        throw TRefusal(what + " holds \"" + offending +
                       "\", a character a table file cannot store");
}

// The setup as the wizard would have it: the defaults or a setup file, then each option through
// the field it stands for, in the order the wizard's fields depend on one another.
void ApplySetupOptions(TSetupModel& model, const TSetupOptions& o)
{
    TSetupValues values;
    if (o.SetupFile) {
        // A file that cannot be read would silently give the defaults: say so instead.
        values = ReadSetupFile(*o.SetupFile);
    }
    model.LoadSetup(values);
    model.FinishLoad(Today());
    if (o.Title) {
        RefuseOutsideCp1252("The title", *o.Title);
        model.ChangeShortDesc(*o.Title);
    }
    if (o.Freq)
        model.ChangeInstalFreq(*o.Freq);
    if (o.Compound)
        model.ChangeCompoundFreq(*o.Compound);
    if (o.Kind)
        model.ChangeAmortType(*o.Kind);
    if (o.Days)
        model.ChangeDaysInYr(*o.Days);
    if (o.PV)
        model.ChangePV(*o.PV);
    if (o.FV)
        model.ChangeFV(*o.FV);
    if (o.Amount)
        model.ChangeInstalAmt(*o.Amount);
    if (o.Rate)
        model.ChangeNominalRate(*o.Rate);
    if (o.DurationType)
        model.ChangeDurationType(*o.DurationType);
    if (o.Duration)
        model.ChangeDuration(*o.Duration);
    if (o.ConstantInt)
        model.ChangeConstantInt(*o.ConstantInt);
    if (o.Rounding)
        model.ChangeIntRounding(*o.Rounding);
    if (o.AdjustLast)
        model.ChangeAdjustLast(*o.AdjustLast);
    if (o.Unknown)
        model.ChangeUnknownValue(*o.Unknown);
}

void Solve(TSetupModel& model, TCliPrompter& prompter)
{
    if (!model.Compute())
        throw TRefusal(prompter.LastMessage);
}

// The loan date and the instalment dates, in the order the wizard's date page takes them.
void ApplyDates(TSetupModel& model, const TSetupOptions& o)
{
    if (model.MonthEnd())
        model.ClickMonthEnd(false);
    model.ChangeStartDate(o.Start.value_or(Today()));
    model.DeriveFirstDueDate();
    model.DeriveSecondDueDate();
    model.UpdateMonthEndOption();
    if (o.FirstDue)
        model.ChangeFirstDueDate(*o.FirstDue);
    if (o.SecondDue)
        model.ChangeSecondDueDate(*o.SecondDue);
    if (o.MonthEnd) {
        if (!model.MonthEndEnabled())
            throw EUsageError("Month-end installments is not available for these dates");
        if (model.MonthEnd() != *o.MonthEnd)
            model.ClickMonthEnd(*o.MonthEnd);
    }
}

} // namespace

void RunBuild(TArgs& args, std::ostream& out)
{
    TSetupOptions o;
    bool solve = false;
    std::optional<std::string> tableOut, format, outputFile;
    std::string v;
    while (!args.AtEnd()) {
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
    if (outputFile && !format && tableOut)
        throw EUsageError("--output needs --format when -o is given");
    if (tableOut == "-" && format && outputFile.value_or("-") == "-")
        throw EUsageError("-o - and the printed table cannot both go to standard output");

    TCliPrompter prompter;
    TSetupModel model(prompter);
    ApplySetupOptions(model, o);
    ApplyDates(model, o);
    if (solve)
        Solve(model, prompter);
    if (!model.CheckSemiMonthly())
        throw TRefusal(prompter.LastMessage);

    TTableSetup setup;
    model.GetSetup(setup);
    TQelDocument doc;
    doc.Table.BuildFromSetup(setup);
    if (tableOut == "-") {
        out << TableFileBytes(doc);
    } else if (tableOut) {
        doc.Table.SetFileName(*tableOut);
        WriteTableFile(doc, *tableOut);
    }
    if (tableOut && !format)
        return;
    WriteOutput(outputFile, out, [&](std::ostream& stream) {
        const std::string f = format.value_or("json");
        if (f == "json") {
            WriteTableJson(stream, doc, true, {}, {});
            return;
        }
        TExportInput input;
        input.Table = &doc.Table;
        input.ShortDesc = doc.Table.ShortDesc();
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

    const auto money = [](long double units) { return JsonMoney(MoneyFromUnits(units)); };
    std::string s = "{\"title\":" + JsonString(model.ShortDesc());
    s += ",\"kind\":" + JsonString(AmortTypeName(model.AmortType()));
    s += ",\"frequency\":" + JsonString(InstalFreqName(model.InstalFreq()));
    s += ",\"compounding\":" + JsonString(CompoundFreqName(model.CompoundFreq()));
    s += ",\"days_in_year\":" + std::to_string(DaysInYearValue(model.DaysInYr()));
    s += ",\"unknown\":" + JsonString(UnknownValueName(model.UnknownValue()));
    s += ",\"pv\":" + money(model.PV());
    s += ",\"fv\":" + money(model.FV());
    s += ",\"amount\":" + money(model.InstalAmt());
    s += ",\"rate\":" + JsonExtended(model.NominalRate());
    s += ",\"duration\":" + JsonExtended(model.Duration());
    s += ",\"duration_type\":" + JsonString(DurationTypeName(model.DurationType()));
    s += ",\"installments\":" + std::to_string(model.InstalmentCountNow());
    s += ",\"int_factor\":" + JsonExtended(model.IntFactor());
    s += ",\"effective_rate\":" + JsonExtended(model.EffectiveRate());
    s += ",\"principal\":" + JsonMoney(model.Principal());
    s += ",\"interest\":" + JsonMoney(model.Interest());
    s += ",\"total\":" + JsonMoney(model.Total());
    s += "}\n";
    out << s;
}
