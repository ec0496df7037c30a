#pragma once

#include "nvrzListView.h"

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

/// One row of the accumulations list.
struct TCumulRowView
{
    TControlBreak Kind = TControlBreak::Year;
    TDate StartDate = 0;
    TDate EndDate = 0;
    TMoney Interest = 0;
    TMoney Principal = 0;
};

/// The accumulations: rows built on demand and kept until the next rebuild.
class TCumulListModel final : public TListItemModel
{
    Q_OBJECT

public:
    explicit TCumulListModel(QObject* parent = nullptr);
    void SetRows(std::vector<TCumulRowView> rows);
    /// Removes the rows of one kind without recomputing the others.
    void RemoveKind(TControlBreak kind);
    [[nodiscard]] QString CellText(int row, int tag) const override;
    [[nodiscard]] int RowCount() const override { return int(FRows.size()); }
    [[nodiscard]] static QString KindText(TControlBreak kind);

    static const QStringList FactoryCaptions;
    static const std::vector<int> FactoryWidths;
    static const std::vector<int> FactoryAlignments;
    static const QStringList DesignCaptions;
    static const std::vector<int> DesignWidths;

private:
    std::vector<TCumulRowView> FRows;
};
