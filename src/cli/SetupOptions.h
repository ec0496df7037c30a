#pragma once

#include "cli/CliSupport.h"
#include "models/Prompter.h"
#include "models/SetupModel.h"
#include "persistence/TableFile.h"

#include <optional>
#include <string>
#include <string_view>

/// The setup model reports through a prompter; without a screen the last message it shows is
/// kept and becomes the refusal when the rule it belongs to fails.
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

/// The values of the setup options of build and solve, kept until all are parsed.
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

/// Sets an option's slot; a usage error when the option was already given.
template <typename T> void Once(std::optional<T>& slot, T value, std::string_view option)
{
    if (slot)
        throw EUsageError(std::string(option) + " given twice");
    slot = value;
}

/// One setup option at the current word (the date options too when `withDates`); false when the
/// word is none of them.
bool SetupOption(TArgs& args, TSetupOptions& o, bool withDates);

/// The setup as the wizard would have it: the defaults or a setup file, then each option through
/// the field it stands for, in the order the wizard's fields depend on one another.
void ApplySetupOptions(TSetupModel& model, const TSetupOptions& o);

/// The loan date (default today) and the instalment dates, in the order the wizard's date page
/// takes them.
void ApplyDates(TSetupModel& model, const TSetupOptions& o);

/// Solves the setup for its unknown value; the model's last message is the refusal otherwise.
void Solve(TSetupModel& model, TCliPrompter& prompter);

/// The solved setup as one JSON object (no line break): what `solve` prints.
[[nodiscard]] std::string SolvedSetupJson(const TSetupModel& model);

/// What `build` does with its setup options: the setup, its dates, solved first when `solve`,
/// checked, and its table built. With `solvedSetup`, the solved setup's JSON is put there.
[[nodiscard]] TQelDocument BuildSetupDocument(const TSetupOptions& o, bool solve,
                                              std::string* solvedSetup);
