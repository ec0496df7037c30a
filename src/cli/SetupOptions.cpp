/*
 * Turns the setup options of build and solve into a setup model and, from it, a table document.
 * SetupOption parses one option at a time into a TSetupOptions, refusing repeats; once all are
 * parsed, BuildSetupDocument feeds them to a TSetupModel through ApplySetupOptions and ApplyDates,
 * solves when asked, checks the result and builds the table. The model speaks through a
 * TCliPrompter, whose last message becomes the refusal when Compute or CheckSemiMonthly fails.
 * SolvedSetupJson turns the model into the one-line JSON that solve prints.
 */
#include "cli/SetupOptions.h"

#include "cli/CliCommands.h"
#include "engine/Utilities.h"
#include "persistence/Cp1252.h"
#include "persistence/SetupFile.h"

#include <ctime>

namespace {

// The index ParseChoice finds here is cast straight to TInstalFreq, so this order must follow the
// enum's.
const std::vector<std::string_view> kFreqNames = {"daily",        "weekly",  "bi-weekly",
                                                  "semi-monthly", "monthly", "quarterly",
                                                  "semi-annual",  "annual"};

// The local calendar date: tm_year counts from 1900 and tm_mon from 0, hence the corrections
// before EncodeDate.
TDate Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Refuses text that IsCp1252Text rejects, quoting in the message the part it reports.
void RefuseOutsideCp1252(const std::string& what, const std::string& text)
{
    std::string offending;
    if (!IsCp1252Text(text, &offending))
        throw TRefusal(what + " holds \"" + offending +
                       "\", a character a table file cannot store");
}

} // namespace

// Each branch consumes the option it matches; false leaves the word for the caller to report as
// unknown. Without withDates the date options fall through to that false.
bool SetupOption(TArgs& args, TSetupOptions& o, bool withDates)
{
    std::string v;
    if (args.Option("--setup", v)) {
        Once(o.SetupFile, v, "--setup");
    } else if (args.Option("--title", v)) {
        Once(o.Title, v, "--title");
    } else if (args.Option("--kind", v)) {
        // The position of the name in the list becomes the enum value, as for every choice option
        // here.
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
        // Compounding takes every instalment frequency plus installment, which lands at index 8,
        // right after annual.
        std::vector<std::string_view> names = kFreqNames;
        names.push_back("installment");
        Once(o.Compound, static_cast<TCompoundFreq>(ParseChoice("--compound", v, names)),
             "--compound");
    } else if (args.Option("--days", v)) {
        Once(o.Days, static_cast<TDaysInYear>(ParseChoice("--days", v, {"360", "364", "365"})),
             "--days");
    } else if (args.Flag("--constant-int")) {
        // Each yes/no pair shares one slot and one name, so --rounding with --no-rounding is
        // refused as "--rounding given twice".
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

// Without --setup, values stays default-constructed, so the model loads its defaults; FinishLoad
// gets today's date, so the loaded setup depends on the day the command runs.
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
        // Checked before the change, so a title the table file cannot store never reaches the
        // model.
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
    // The duration type is given before the duration, so the number is taken under the chosen type
    // rather than the loaded one.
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
    // The reason is in the prompter because TCliPrompter keeps the last text the model showed.
    if (!model.Compute())
        throw TRefusal(prompter.LastMessage);
}

void ApplyDates(TSetupModel& model, const TSetupOptions& o)
{
    // Month-end is switched off before the start date changes, so the due dates below are derived
    // with the box off.
    if (model.MonthEnd())
        model.ClickMonthEnd(false);
    // Without --start the loan starts today; the first and second due dates are derived from it
    // before any --first-due or --second-due replaces them.
    model.ChangeStartDate(o.Start.value_or(Today()));
    model.DeriveFirstDueDate();
    model.DeriveSecondDueDate();
    model.UpdateMonthEndOption();
    if (o.FirstDue)
        model.ChangeFirstDueDate(*o.FirstDue);
    if (o.SecondDue)
        model.ChangeSecondDueDate(*o.SecondDue);
    if (o.MonthEnd) {
        // --month-end and --no-month-end are both refused when the dates do not allow the option,
        // even when nothing would change.
        if (!model.MonthEndEnabled())
            throw EUsageError("Month-end installments is not available for these dates");
        // ClickMonthEnd is called only when the current state differs from the one asked.
        if (model.MonthEnd() != *o.MonthEnd)
            model.ClickMonthEnd(*o.MonthEnd);
    }
}

std::string SolvedSetupJson(const TSetupModel& model)
{
    // PV, FV and the instalment come from the model as long double units and are turned into
    // money; principal, interest and total already are money.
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
    s += '}';
    return s;
}

TQelDocument BuildSetupDocument(const TSetupOptions& o, bool solve, std::string* solvedSetup)
{
    TCliPrompter prompter;
    TSetupModel model(prompter);
    ApplySetupOptions(model, o);
    ApplyDates(model, o);
    if (solve)
        Solve(model, prompter);
    // Checked on every build, solved or not, with the prompter's last message as the refusal.
    if (!model.CheckSemiMonthly())
        throw TRefusal(prompter.LastMessage);
    // The JSON is taken from the model as it stands after solving, before the table is built.
    if (solvedSetup != nullptr)
        *solvedSetup = SolvedSetupJson(model);

    TTableSetup setup;
    model.GetSetup(setup);
    TQelDocument doc;
    doc.Table.BuildFromSetup(setup);
    // The window of the desktop program opens at the stored size: make it one that reads well,
    // not the window's minimum.
    TListLayout& schedule = doc.Layouts[static_cast<std::size_t>(TListKind::Schedule)];
    schedule.FormWidth = kOpeningFormWidth;
    schedule.FormHeight = kOpeningFormHeight;
    return doc;
}
