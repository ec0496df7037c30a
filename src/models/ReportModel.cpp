/*
 * Holds the print selection dialog's state: the section flags, fiscal-year month, period flags and
 * row range are set by the dialog, checked by NothingToPrint and turned into a TReportRequest by
 * Request. Eight flags round-trip through SavedValues and RestoreValues under the names in
 * kDefaultKeys, in that order.
 */
#include "models/ReportModel.h"

#include <algorithm>

std::string TReportModel::Caption(const std::string& fileName)
{
    if (fileName.empty())
        return "Print Table";
    // Either separator counts, so both "dir\t.x" and "dir/t.x" give "t.x".
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    return "Print Table [" + name + "]";
}

bool TReportModel::AnyPeriod() const
{
    return std::any_of(Periods.begin(), Periods.end(), [](bool flag) { return flag; });
}

bool TReportModel::NothingToPrint() const
{
    return !TitlePage && !Summary && !PrintsAccumulations() && !PrintsSchedule() && !Charts &&
           !PrintsComparison();
}

void TReportModel::SetCumulSettings(const TCumulSettings& settings)
{
    // Months from the table window are clamped, so 14 becomes 11 and -1 becomes 0.
    FyMonth = std::clamp(int(settings.StartMonth), 0, 11);
    Periods = settings.Breaks;
}

TCumulSettings TReportModel::CumulSettings() const
{
    TCumulSettings settings;
    settings.StartMonth = std::uint8_t(FyMonth);
    settings.Breaks = Periods;
    return settings;
}

void TReportModel::SetRowCount(std::size_t rows)
{
    From = 0;
    // An empty table gives To = -1, which is below From, so PrintsSchedule is false.
    To = rows == 0 ? -1 : int(rows - 1);
}

TReportRequest TReportModel::Request(const TQelTable& table,
                                     const std::array<std::string, 4>& notes,
                                     const std::string& fileName,
                                     const std::optional<TComparisonTexts>& comparison) const
{
    TReportRequest request;
    request.Table = &table;
    // Negative bounds become row 0, since the request holds unsigned indices.
    request.First = std::size_t(std::max(0, From));
    request.Last = std::size_t(std::max(0, To));
    request.Title = TitlePage;
    if (TitlePage)
        request.Notes = notes;
    request.Summary = Summary;
    request.Accumulations = PrintsAccumulations();
    request.CumulSettings = CumulSettings();
    request.Schedule = PrintsSchedule();
    request.Extended = Extended;
    request.Charts = Charts;
    if (PrintFileName)
        request.FooterFileName = fileName;
    // The comparison texts go in only when the user chose them and the caller supplied some.
    if (Comparison && comparison)
        request.Comparison = comparison;
    return request;
}

bool* TReportModel::Choice(const std::string& key)
{
    // This order must match kDefaultKeys, since index i of one names entry i of the other.
    bool* const choices[] = {&TitlePage,     &Summary,       &AmortSched,   &Extended,
                             &Accumulations, &PrintFileName, &PrintInColor, &Charts};
    for (std::size_t i = 0; i < kDefaultKeys.size(); ++i)
        if (key == kDefaultKeys[i])
            return choices[i];
    return nullptr;
}

std::map<std::string, bool> TReportModel::SavedValues() const
{
    const bool choices[] = {TitlePage,     Summary,       AmortSched,   Extended,
                            Accumulations, PrintFileName, PrintInColor, Charts};
    std::map<std::string, bool> values;
    for (std::size_t i = 0; i < kDefaultKeys.size(); ++i)
        values[kDefaultKeys[i]] = choices[i];
    return values;
}

void TReportModel::RestoreValues(const std::map<std::string, bool>& values)
{
    for (const auto& [key, value] : values)
        if (bool* choice = Choice(key))
            *choice = value;
}
