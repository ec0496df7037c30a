#pragma once

#include "engine/CumulativeClass.h"
#include "models/ReportPipeline.h"

#include <optional>

#include <array>
#include <cstddef>
#include <map>
#include <string>

class TQelTable;

/// The rules of the print selection dialog: which controls are enabled, when there is nothing
/// to print, what a run hands to the report, and which choices make up the saved default.
class TReportModel
{
public:
    /// The message of an empty selection.
    static constexpr const char* kNothingToPrint = "Nothing to print!";
    /// The saved default's value names, in the order of SavedValues.
    static constexpr std::array<const char*, 8> kDefaultKeys = {
        "TitlePage",     "Summary",       "AmortSched",   "Extended",
        "Accumulations", "PrintFileName", "PrintInColor", "Charts"};

    // The selection, with the dialog's initial states.
    bool TitlePage = true;
    bool Summary = true;
    bool AmortSched = true;
    bool Extended = false; ///< the extended schedule instead of the simple one
    bool Accumulations = true;
    bool PrintFileName = true;
    /// Only saved and restored; it changes nothing in the report.
    bool PrintInColor = true;
    /// The charts of the whole table; off unless chosen, as the report was before it had them.
    bool Charts = false;
    int FyMonth = 0; ///< first month of the fiscal year, 0 = January
    /// Month, Quarter, Half-year, Year, Final.
    std::array<bool, 5> Periods = {false, false, false, true, true};
    /// The comparison with the baseline, printed in the summary section; off unless chosen for
    /// this run (not part of the saved default).
    bool Comparison = false;
    int From = 0; ///< index of the first row printed
    int To = 0;   ///< index of the last row printed

    /// "Print Table [<name without folder>]"; "Print Table" until a name is given.
    [[nodiscard]] static std::string Caption(const std::string& fileName);

    /// The simple/extended choice is open while the schedule is selected.
    [[nodiscard]] bool ScheduleKindEnabled() const { return AmortSched; }
    /// The fiscal-year start and the periods are open while the accumulations are selected.
    [[nodiscard]] bool PeriodsEnabled() const { return Accumulations; }
    /// The row range applies to the schedule and to the accumulations.
    [[nodiscard]] bool RangeEnabled() const { return AmortSched || Accumulations; }

    [[nodiscard]] bool AnyPeriod() const;
    /// Whether the schedule prints: selected, and the range not reversed.
    [[nodiscard]] bool PrintsSchedule() const { return AmortSched && To >= From; }
    [[nodiscard]] bool PrintsAccumulations() const { return Accumulations && AnyPeriod(); }
    /// True when no section would print anything.
    [[nodiscard]] bool NothingToPrint() const;
    /// Whether the comparison prints: chosen, and one to print.
    [[nodiscard]] bool PrintsComparison() const { return Comparison && ComparisonAvailable; }
    /// The table window has a comparison to give.
    bool ComparisonAvailable = false;

    /// Takes the table window's accumulation settings.
    void SetCumulSettings(const TCumulSettings& settings);
    [[nodiscard]] TCumulSettings CumulSettings() const;
    /// A table of `rows` rows: the range runs from the first row to the last.
    void SetRowCount(std::size_t rows);

    /// What a run hands to the report: the sections that print, their texts, the range and the
    /// footer's file name (empty when the name is not to be printed). `notes` are the Lender,
    /// Borrower, Printable Notes and Disclaimer texts; `comparison` the table window's
    /// comparison with the baseline, printed when chosen.
    [[nodiscard]] TReportRequest
    Request(const TQelTable& table, const std::array<std::string, 4>& notes,
            const std::string& fileName,
            const std::optional<TComparisonTexts>& comparison = std::nullopt) const;

    /// The seven saved choices by value name.
    [[nodiscard]] std::map<std::string, bool> SavedValues() const;
    /// Sets the choices found in `values`; names not in it keep their state.
    void RestoreValues(const std::map<std::string, bool>& values);

private:
    [[nodiscard]] bool* Choice(const std::string& key);
};
