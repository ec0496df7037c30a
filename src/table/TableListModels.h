#pragma once

#include "widgets/nvrzListView.h"

#include "engine/CumulativeClass.h"
#include "engine/QelTypes.h"
#include "models/PayOffModel.h"

#include <vector>

class TQelTable;

/// The grey of every other group of rows.
inline const QColor kStripeColour(227, 227, 227);
/// The warning colours of rows that overpay the loan, on the white and on the grey groups.
inline const QColor kOverpaidColour(255, 218, 204);
inline const QColor kOverpaidStripeColour(240, 196, 180);

/// A list that reads its rows from a table when they are painted.
class TTableListModel : public TListItemModel
{
    Q_OBJECT

public:
    using TListItemModel::TListItemModel;
    void SetTable(const TQelTable* table) { FTable = table; }

protected:
    const TQelTable* FTable = nullptr;
};

/// The amortization schedule: list row i is table row i, read when painted.
class TScheduleListModel final : public TTableListModel
{
    Q_OBJECT

public:
    explicit TScheduleListModel(QObject* parent = nullptr);
    [[nodiscard]] QString CellText(int row, int tag) const override;
    [[nodiscard]] int RowCount() const override;
    /// Three white rows, then three grey ones; rows that overpay the loan in warning colours.
    [[nodiscard]] QColor RowBackground(int row) const override;
    /// The table's rows from `first` on changed (0: a new table); RefreshFrom repaints them.
    void RowsChanged(int first) { FPaidOff.RowsChanged(std::size_t(std::max(first, 0))); }
    /// The row that pays the loan off before its last row, if any.
    [[nodiscard]] std::optional<std::size_t> PaidOffEarlyRow() const;

    static const QStringList FactoryCaptions;
    static const std::vector<int> FactoryWidths;
    static const std::vector<int> FactoryAlignments;
    /// The columns before any layout is applied (some alignments differ from the factory).
    static const std::vector<int> DesignAlignments;

private:
    /// Found while rows are painted, so a long schedule is looked at only as far as it is seen.
    mutable TPaidOffTracker FPaidOff;
};

/// The rate history: row k is rate record k.
class TIntRatesListModel final : public TTableListModel
{
    Q_OBJECT

public:
    explicit TIntRatesListModel(QObject* parent = nullptr);
    [[nodiscard]] QString CellText(int row, int tag) const override;
    [[nodiscard]] int RowCount() const override;
    /// Odd rows grey.
    [[nodiscard]] QColor RowBackground(int row) const override;

    static const QStringList FactoryCaptions;
    static const std::vector<int> FactoryWidths;
    static const std::vector<int> FactoryAlignments;
    static const QStringList DesignCaptions;
    static const std::vector<int> DesignWidths;
};

/// The accumulations: rows built on demand and kept until the next rebuild.
class TCumulListModel final : public TListItemModel
{
    Q_OBJECT

public:
    explicit TCumulListModel(QObject* parent = nullptr);
    void SetRows(std::vector<TCumulative> rows);
    /// Removes the rows of one kind without recomputing the others.
    void RemoveKind(TControlBreak kind);
    [[nodiscard]] QString CellText(int row, int tag) const override;
    [[nodiscard]] int RowCount() const override { return int(FRows.size()); }

    static const QStringList FactoryCaptions;
    static const std::vector<int> FactoryWidths;
    static const std::vector<int> FactoryAlignments;
    static const QStringList DesignCaptions;
    static const std::vector<int> DesignWidths;

private:
    std::vector<TCumulative> FRows;
};
