#pragma once

#include "models/TableComparison.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class TTableDocument;

/// What a table is compared with.
enum class TBaselineSource : std::uint8_t
{
    Opened, ///< the table as it was when its window got it (opened, built or duplicated)
    Saved,  ///< the table as last written to its file
    Pinned  ///< the table as it was when the user set it as the baseline
};

/// One figure of a comparison as shown: before, now and now minus before.
struct TComparisonLine
{
    std::string Caption;
    std::string Before;
    std::string Now;
    std::string Difference;

    bool operator==(const TComparisonLine&) const = default;
};

/// A comparison as the table window shows it and the report prints it, so that both show the
/// texts of one computation.
struct TComparisonTexts
{
    /// What the baseline is: "Compared with the table as last saved".
    std::string Baseline;
    /// Total interest, total paid, number of installments, last installment date.
    std::array<TComparisonLine, 4> Lines;
    /// "Interest saved: 12,345.67; 4 years 2 months sooner".
    std::string Savings;
};

/// The time between two dates in whole years and months ("4 years 2 months", "1 month"); under
/// a month, in days ("12 days", "1 day"); empty for the same day. A month counts from a day to
/// the same day of the next month, or to its last day when the month is shorter, and from a
/// month end to the next month end; days left over beyond whole months are not shown.
[[nodiscard]] std::string SpanText(TDate earlier, TDate later);

/// The saving in one line: the interest saved ("Interest saved: 1,234.56", or "Extra interest:
/// 1,234.56" when the change costs more) and when the loan ends against the baseline ("4 years 2
/// months sooner", "3 months later", "ends on the same date"); the second part is left out when
/// either has no instalments.
[[nodiscard]] std::string SavingsText(const TLoanComparison& comparison);

/// All the texts of a comparison.
[[nodiscard]] TComparisonTexts ComparisonTexts(const TLoanComparison& comparison,
                                               TBaselineSource source);

/// A table document compared with its baseline, kept up to date after every command, undo and
/// redo. The baseline is the table as its window got it, then as last saved, until the user sets
/// the table as it stands as the baseline: that one stays, saves or not, until set again.
/// The document must outlive this object.
class TBaselineComparison
{
public:
    explicit TBaselineComparison(TTableDocument& document);
    ~TBaselineComparison();
    TBaselineComparison(const TBaselineComparison&) = delete;
    TBaselineComparison& operator=(const TBaselineComparison&) = delete;

    /// Makes the table as it stands the baseline, kept through saves.
    void SetAsBaseline();

    [[nodiscard]] TBaselineSource Source() const { return FSource; }
    [[nodiscard]] const TLoanComparison& Comparison() const { return FComparison; }
    [[nodiscard]] TComparisonTexts Texts() const { return ComparisonTexts(FComparison, FSource); }

    /// Called after the comparison changed (an edit, an undo, a save, a new baseline).
    std::function<void()> Changed;

private:
    void TakeBaseline(TBaselineSource source);
    void Update();

    TTableDocument& FDocument;
    int FListenerKey = 0;
    TBaselineSource FSource = TBaselineSource::Opened;
    TLoanComparison FComparison;
};
