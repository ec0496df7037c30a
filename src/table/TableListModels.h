#pragma once

#include "nvrzListView.h"

#include "CumulativeClass.h"
#include "QelTypes.h"

#include <vector>

class TQelTable;

/// The grey of every other group of rows.
inline const QColor kStripeColour(227, 227, 227);

/// The amortization schedule: list row i is table row i, read when painted.
class TScheduleListModel final : public TListItemModel
{
    Q_OBJECT

public:
    explicit TScheduleListModel(QObject* parent = nullptr);
    void SetTable(const TQelTable* table) { FTable = table; }
    [[nodiscard]] QString CellText(int row, int tag) const override;
    [[nodiscard]] int RowCount() const override;
    /// Three white rows, then three grey ones.
    [[nodiscard]] QColor RowBackground(int row) const override;

    static const QStringList FactoryCaptions;
    static const std::vector<int> FactoryWidths;
    static const std::vector<int> FactoryAlignments;
    /// The columns before any layout is applied (some alignments differ from the factory).
    static const std::vector<int> DesignAlignments;

private:
    const TQelTable* FTable = nullptr;
};

/// The rate history: row k is rate record k.
class TIntRatesListModel final : public TListItemModel
{
    Q_OBJECT

public:
    explicit TIntRatesListModel(QObject* parent = nullptr);
    void SetTable(const TQelTable* table) { FTable = table; }
    [[nodiscard]] QString CellText(int row, int tag) const override;
    [[nodiscard]] int RowCount() const override;
    /// Odd rows grey.
    [[nodiscard]] QColor RowBackground(int row) const override;

    static const QStringList FactoryCaptions;
    static const std::vector<int> FactoryWidths;
    static const std::vector<int> FactoryAlignments;
    static const QStringList DesignCaptions;
    static const std::vector<int> DesignWidths;

private:
    const TQelTable* FTable = nullptr;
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
