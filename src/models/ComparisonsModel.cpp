/*
 * Reads numbers back from the texts the setup wizard shows and keeps the comparisons list as rows
 * of those texts. Rows come only from computed setups through RowOf, in the column order the
 * header defines; InterestSavedText and SetAsCurrent read them back by column index through
 * NumberFromText and the name lists. Selections are sorted and stripped of repeats before Buttons,
 * Delete, MoveUp and MoveDown use them, so their order and duplicates do not matter.
 */
#include "models/ComparisonsModel.h"

#include "engine/Errors.h"
#include "engine/Utilities.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <locale>
#include <sstream>

namespace {

std::string Trimmed(const std::string& text)
{
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    const auto first = std::find_if(text.begin(), text.end(), notSpace);
    const auto last = std::find_if(text.rbegin(), text.rend(), notSpace).base();
    // A text of only spaces leaves first at the end and last at the start, so the test gives an
    // empty string.
    return first < last ? std::string(first, last) : std::string();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty pattern would match at every position and the loop would never end.
    if (from.empty())
        return;
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool SameText(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

/// The position of the list entry whose text matches (without regard to case), or -1.
template <typename Names> int EntryOf(const Names& names, const std::string& text)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], text))
            return static_cast<int>(i);
    return -1;
}

std::vector<int> Sorted(std::vector<int> rows)
{
    // E.g. {3, 1, 3} becomes {1, 3}; negative numbers stay, at the front.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace

long double NumberFromText(const std::string& original)
{
    const auto fail = [&original]() -> EQelError {
        return EQelError("'" + original + "' is not a valid floating point value");
    };
    std::string text = Trimmed(original);
    bool negative = false;
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = Trimmed(text.substr(1, text.size() - 2));
    }
    // Thousands separators go before the decimal sign becomes a point: with "." for thousands and
    // "," for decimals, "1.234,5" becomes "1234,5" and then "1234.5".
    const TFormatSettings& format = FormatSettings();
    // With equal separators, removing the thousands one would also remove the decimal sign.
    if (format.ThousandSeparator != format.DecimalSeparator)
        ReplaceAll(text, format.ThousandSeparator, "");
    if (format.DecimalSeparator != ".") {
        // A point is no separator where the locale uses another one.
        if (text.find('.') != std::string::npos)
            throw fail();
        ReplaceAll(text, format.DecimalSeparator, ".");
    }
    // A sign inside parentheses, as in "(-5)", is refused; a plain "-5" reaches the stream, which
    // reads the minus.
    if (text.empty() || (negative && (text.front() == '-' || text.front() == '+')))
        throw fail();
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    long double value = 0;
    in >> value;
    // The whole text must be read: "12abc" leaves "abc" unread and is refused.
    if (!in || in.peek() != std::char_traits<char>::eof() || !std::isfinite(value))
        throw fail();
    return negative ? -value : value;
}

TComparisonRow TComparisonsModel::RowOf(const TSetupModel& s)
{
    // The order must match the column tags: InterestSavedText reads index 11, and SetAsCurrent
    // reads every index, expecting the "%" after the rate and a space inside the duration.
    return {s.ShortDesc(),
            AmortTypeName(s.AmortType()),
            InstalFreqName(s.InstalFreq()),
            CompoundFreqName(s.CompoundFreq()),
            DaysInYearName(s.DaysInYr()),
            s.PVText(),
            s.FVText(),
            s.InstalAmtText(),
            GeneralText(s.NominalRate()) + "%",
            GeneralText(s.Duration()) + " " + DurationTypeName(s.DurationType()),
            s.PrincipalText(),
            s.InterestText(),
            s.TotalText(),
            s.EffectiveRateText(),
            s.IntFactorText()};
}

std::string TComparisonsModel::InterestSavedText(const TComparisonRow& row,
                                                 const TSetupModel& current)
{
    if (current.NeedsCompute())
        return {};
    try {
        // Both as shown, to the cent: the row keeps only its text.
        const TMoney now = MoneyFromUnits(NumberFromText(current.InterestText()));
        const TMoney then = MoneyFromUnits(NumberFromText(row[11]));
        return MoneyText(now - then);
    } catch (const EQelError&) {
        return {};
    }
}

bool TComparisonsModel::Add(const TSetupModel& setup)
{
    if (setup.NeedsCompute())
        return false;
    FRows.push_back(RowOf(setup));
    return true;
}

TComparisonButtons TComparisonsModel::Buttons(std::vector<int> selected) const
{
    selected = Sorted(std::move(selected));
    TComparisonButtons buttons;
    if (selected.empty())
        return buttons;
    // After sorting, front is the smallest and back the largest number; e.g. the selection {4, 0}
    // on five rows enables neither Move Up nor Move Down.
    buttons.SetAsCurrent = selected.size() == 1;
    buttons.Delete = true;
    buttons.MoveUp = selected.front() > 0;
    buttons.MoveDown = selected.back() < Count() - 1;
    return buttons;
}

void TComparisonsModel::Delete(std::vector<int> selected)
{
    selected = Sorted(std::move(selected));
    // Erases from the highest number down, so earlier erases do not shift the numbers still to
    // erase; {1, 3} removes row 3 before row 1. Numbers outside the rows are skipped.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        if (*it >= 0 && *it < Count())
            FRows.erase(FRows.begin() + *it);
}

std::vector<int> TComparisonsModel::MoveUp(std::vector<int> selected)
{
    selected = Sorted(std::move(selected));
    // Also refused when a number lies past the last row.
    if (!Buttons(selected).MoveUp || selected.back() >= Count())
        return selected;
    // From the top down, each row trades places with the one above it; rows above a moved row
    // were handled before it, so a block of selected rows moves as one.
    for (int& row : selected) {
        // E.g. {2, 3}: row 2 swaps with 1, then row 3 with the new 2, and the result is {1, 2}.
        std::swap(FRows[static_cast<std::size_t>(row)], FRows[static_cast<std::size_t>(row - 1)]);
        --row;
    }
    return selected;
}

std::vector<int> TComparisonsModel::MoveDown(std::vector<int> selected)
{
    selected = Sorted(std::move(selected));
    if (!Buttons(selected).MoveDown || selected.front() < 0)
        return selected;
    // Goes from the bottom up, mirroring MoveUp: {1, 2} on four rows swaps 2 with 3, then 1 with
    // 2, giving {2, 3}.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        std::swap(FRows[static_cast<std::size_t>(*it)], FRows[static_cast<std::size_t>(*it + 1)]);
        ++*it;
    }
    return selected;
}

bool TComparisonsModel::SetAsCurrent(const TComparisonRow& row, TSetupModel& setup)
{
    setup.ChangeShortDesc(row[0]);
    // Kind, frequency and compounding are set before ApplyAmortType; days and amounts are set
    // after it.
    if (const int kind = EntryOf(AmortTypeNames, row[1]); kind >= 0)
        setup.ChangeAmortType(static_cast<TAmortType>(kind));
    // The frequency list has no "Installment frequency" entry.
    if (const int freq = EntryOf(FreqNames, row[2]); freq >= 0 && freq < kInstalFreqCount)
        setup.ChangeInstalFreq(static_cast<TInstalFreq>(freq));
    if (const int compounding = EntryOf(FreqNames, row[3]); compounding >= 0)
        setup.ChangeCompoundFreq(static_cast<TCompoundFreq>(compounding));
    setup.ApplyAmortType();
    if (const int days = EntryOf(DaysInYearNames, row[4]); days >= 0)
        setup.ChangeDaysInYr(static_cast<TDaysInYear>(days));
    setup.ChangePV(NumberFromText(row[5]));
    setup.ChangeFV(NumberFromText(row[6]));
    setup.ChangeInstalAmt(NumberFromText(row[7]));
    // The rate is read up to the "%"; without one, find gives npos and the whole text is read.
    setup.ChangeNominalRate(NumberFromText(row[8].substr(0, row[8].find('%'))));
    // Without a space the whole text is read as the duration, and its type stays as it was.
    const std::size_t space = row[9].find(' ');
    setup.ChangeDuration(NumberFromText(row[9].substr(0, space)));
    if (space != std::string::npos) {
        if (const int type = EntryOf(DurationTypeNames, row[9].substr(space + 1, 12)); type >= 0)
            setup.ChangeDurationType(static_cast<TDurationType>(type));
    }
    setup.UpdateEffectiveRate();
    setup.UpdateIntFactor();
    return setup.Compute();
}
