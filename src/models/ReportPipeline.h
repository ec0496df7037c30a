#pragma once

#include "engine/CumulativeClass.h"
#include "models/BaselineComparison.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TQelTable;
struct TInterestRate;

/// The paper a report is laid out for, upright, in points (1/72 inch).
struct TPaper
{
    double Width = 612;  ///< US Letter: 8.5 in
    double Height = 792; ///< 11 in

    [[nodiscard]] static TPaper Letter() { return {612, 792}; }
    /// 210 x 297 mm.
    [[nodiscard]] static TPaper A4() { return {595.276, 841.89}; }
    [[nodiscard]] static TPaper Legal() { return {612, 1008}; }
    /// The same paper within a point, whichever way it is turned.
    [[nodiscard]] bool Same(const TPaper& other) const;

    bool operator==(const TPaper&) const = default;
};

/// The paper of a country: US Letter in the United States and Canada, A4 elsewhere. `country` is
/// a two-letter code ("US", "DE"), in any case.
[[nodiscard]] TPaper CountryPaper(std::string_view country);

/// Everything one report run prints: the table, the range of rows, the sections chosen and
/// their texts. Filled by the print selection dialog, read by the report.
struct TReportRequest
{
    const TQelTable* Table = nullptr; ///< not owned
    std::size_t First = 0;            ///< first row printed (schedule and accumulations)
    std::size_t Last = 0;             ///< last row printed
    bool Title = false;
    bool Summary = false;
    bool Accumulations = false;
    bool Schedule = false;
    bool Extended = false; ///< the extended schedule instead of the simple one
    /// The four charts of the whole table, two to a page, after everything else.
    bool Charts = false;
    TCumulSettings CumulSettings;
    /// Lender, Borrower, Printable Notes and Disclaimer, for the title page.
    std::array<std::string, 4> Notes;
    /// The name in the page footers; empty for none.
    std::string FooterFileName;
    /// The table against its baseline, as the table window shows it; none: not printed.
    std::optional<TComparisonTexts> Comparison;
    /// The paper the pages are laid out for; the extended schedule turns it across.
    TPaper Paper;

    /// Whether the summary section prints at all (it carries the accumulations and the
    /// comparison too).
    [[nodiscard]] bool SummarySection() const
    {
        return Summary || Accumulations || Comparison.has_value();
    }
};

/// The schedule rows of a report, one record per row first..last. The record index is the row
/// index, so the first record is row `first`.
class TAmortSchedPipeline
{
public:
    static constexpr std::string_view DataSetName = "AmortSched";

    /// Rows first..last of `table`; no records when last < first.
    TAmortSchedPipeline(const TQelTable& table, std::size_t first, std::size_t last);

    [[nodiscard]] std::size_t InitialIndex() const { return FFirst; }
    [[nodiscard]] std::size_t RecordCount() const;
    /// Makes row `index` the current record.
    void SetRecordIndex(std::size_t index) { FIndex = index; }
    /// The text of a field of the current row: "NBR", "Date", "Days", "Int", "Princ", "Tot",
    /// "IntTD", "PrincTD", "TotTD", "Bal", "NRate", "IntFact"; empty for any other name.
    [[nodiscard]] std::string FieldValue(std::string_view field) const;
    /// The group of three the current row prints in: 0 for the first three rows printed, 1 for
    /// the next three, and so on.
    [[nodiscard]] std::size_t B3() const { return (FIndex - FFirst) / 3; }

private:
    const TQelTable& FTable;
    std::size_t FFirst;
    std::size_t FLast;
    std::size_t FIndex;
};

/// The accumulation lines of rows first..last, built when the pipeline opens and freed when it
/// closes.
class TCumulPipeline
{
public:
    static constexpr std::string_view DataSetName = "Cumulatives";

    TCumulPipeline(const TQelTable& table, std::size_t first, std::size_t last,
                   const TCumulSettings& settings);

    /// Builds the list (empty when last < first).
    void Open();
    void Close() { FList.reset(); }
    [[nodiscard]] bool IsOpen() const { return FList != nullptr; }
    [[nodiscard]] std::size_t RecordCount() const { return FList ? FList->Count() : 0; }
    void SetRecordIndex(std::size_t index) { FIndex = index; }
    /// "Period", "SDate", "EDate", "Int", "Princ", "Tot" of the current line; empty otherwise.
    [[nodiscard]] std::string FieldValue(std::string_view field) const;
    /// The period kind of line `index`: lines of one kind in a row form a group.
    [[nodiscard]] TControlBreak KindAt(std::size_t index) const { return FList->Items(index).Kind; }
    /// "ACCUMULATIONS FOR THE PERIOD OF " with the dates of rows first and last.
    [[nodiscard]] std::string Caption() const;

private:
    const TQelTable& FTable;
    std::size_t FFirst;
    std::size_t FLast;
    TCumulSettings FSettings;
    std::unique_ptr<TCumulList> FList;
    std::size_t FIndex = 0;
};

/// The rate history in two newspaper columns printed left to right: slot 2i holds entry i of
/// the left column and slot 2i + 1 entry i of the right one, so the left column lists the first
/// half of the entries downwards and the right column the rest. An odd count leaves the last
/// slot empty.
class TInterestRatePipeline
{
public:
    static constexpr std::string_view DataSetName = "Interest rates";

    explicit TInterestRatePipeline(const TQelTable& table) : FTable(table) {}

    void Open();
    void Close() { FSlots.clear(); }
    [[nodiscard]] std::size_t RecordCount() const { return FSlots.size(); }
    void SetRecordIndex(std::size_t index) { FIndex = index; }
    /// "Date", "NRate" or "ERate" of the current slot; empty for an empty slot or another name.
    [[nodiscard]] std::string FieldValue(std::string_view field) const;

private:
    const TQelTable& FTable;
    std::vector<const TInterestRate*> FSlots; ///< nullptr: the empty slot
    std::size_t FIndex = 0;
};

/// Texts of the summary block, in print order: caption and value. The figures are the whole
/// table's, not the printed range's.
[[nodiscard]] std::vector<std::pair<std::string, std::string>>
SummaryValues(const TQelTable& table);

/// The schedule's period caption: "FOR THE PERIOD OF " with the dates of rows first and last.
[[nodiscard]] std::string SchedulePeriodCaption(const TQelTable& table, std::size_t first,
                                                std::size_t last);

/// The title page's regions in print order: caption and text ("Prepared by:" with the lender,
/// "For:" with the borrower, "Note:" with the printable notes, "Disclaimer:").
[[nodiscard]] std::array<std::pair<std::string, std::string>, 4>
TitleRegions(const TReportRequest& request);
