/*
 * Supplies the cell texts and row colours of the table window's three lists. The schedule and
 * interest-rate models read the TQelTable given to SetTable each time a cell is asked for, so they
 * hold no copy of it. The accumulations model instead keeps the rows handed to SetRows until the
 * next SetRows or RemoveKind. Each model has a column set given to its constructor and a separate
 * factory set of captions, widths and alignments that a factory layout applies. CellText picks the
 * field by the column's tag.
 */
#include "table/TableListModels.h"

#include "engine/TableClass.h"
#include "engine/Utilities.h"
#include "widgets/QtText.h"

const QStringList TScheduleListModel::FactoryCaptions = {
    QStringLiteral("NBR"),           QStringLiteral("Date"),
    QStringLiteral("Days"),          QStringLiteral("Interest"),
    QStringLiteral("Principal"),     QStringLiteral("Total"),
    QStringLiteral("Int. to Date"),  QStringLiteral("Princ. to Date"),
    QStringLiteral("Total to Date"), QStringLiteral("Balance"),
    QStringLiteral("Nominal Rate"),  QStringLiteral("Interest Factor")};
// One width per caption: twelve columns, in the order of FactoryCaptions and of the tags in
// CellText.
const std::vector<int> TScheduleListModel::FactoryWidths = {35, 70, 38, 55, 55, 55,
                                                            80, 80, 80, 80, 76, 120};
// Alignment codes per column; the design set differs from the factory set only at columns 2
// (Days), 8 (Total to Date) and 10 (Nominal Rate).
const std::vector<int> TScheduleListModel::FactoryAlignments = {0, 2, 2, 1, 1, 1, 1, 1, 1, 1, 2, 0};
const std::vector<int> TScheduleListModel::DesignAlignments = {0, 2, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0};

// Starts with the factory captions but the design alignments; no widths are passed here.
TScheduleListModel::TScheduleListModel(QObject* parent)
    : TTableListModel(FactoryCaptions, DesignAlignments, parent)
{}

int TScheduleListModel::RowCount() const
{
    return FTable ? int(FTable->Count()) : 0;
}

// A missing table, a negative row or a row past Count gives an empty cell instead of an
// out-of-range read. Tag 0 shows the list row itself, so the first row reads 0.
QString TScheduleListModel::CellText(int row, int tag) const
{
    if (!FTable || row < 0 || std::size_t(row) >= FTable->Count())
        return {};
    const TInstalment& r = FTable->Rows()[std::size_t(row)];
    switch (tag) {
    case 0:
        return QString::number(row);
    case 1:
        return Q(r.DateText());
    case 2:
        return Q(r.DaysText());
    case 3:
        return Q(r.InterestText());
    case 4:
        return Q(r.PrincipalText());
    case 5:
        return Q(r.AmountText());
    case 6:
        return Q(r.IntToDateText());
    case 7:
        return Q(r.PrincToDateText());
    case 8:
        return Q(r.TotalToDateText());
    case 9:
        return Q(r.BalanceText());
    case 10:
        return Q(r.NominalRateText());
    case 11:
        return Q(r.IntFactorText());
    default:
        return {};
    }
}

// Rows come in groups of three: row % 6 of 3 to 5 is grey, so rows 3, 4, 5 and 9, 10, 11 are grey
// and row 7 (7 % 6 = 1) is white. Row 0 never takes the overpaid colours.
QColor TScheduleListModel::RowBackground(int row) const
{
    const bool grey = row % 6 >= 3;
    if (FTable && row > 0 && FPaidOff.Overpays(*FTable, std::size_t(row)))
        return grey ? kOverpaidStripeColour : kOverpaidColour;
    return grey ? kStripeColour : QColor();
}

// Nothing without a table; otherwise the tracker decides, from what it has seen while rows were
// painted.
std::optional<std::size_t> TScheduleListModel::PaidOffEarlyRow() const
{
    return FTable ? FPaidOff.EarlyRow(*FTable) : std::nullopt;
}

const QStringList TIntRatesListModel::FactoryCaptions = {
    QStringLiteral("Date"), QStringLiteral("Nominal Rate"), QStringLiteral("Effective Rate")};
const std::vector<int> TIntRatesListModel::FactoryWidths = {70, 76, 120};
const std::vector<int> TIntRatesListModel::FactoryAlignments = {0, 2, 0};
const QStringList TIntRatesListModel::DesignCaptions = {
    QStringLiteral("Date"), QStringLiteral("Nominal rate"), QStringLiteral("Effective rate")};
const std::vector<int> TIntRatesListModel::DesignWidths = {70, 72, 338};

// Starts with the design captions and all three alignments 0.
TIntRatesListModel::TIntRatesListModel(QObject* parent)
    : TTableListModel(DesignCaptions, {0, 0, 0}, parent)
{}

int TIntRatesListModel::RowCount() const
{
    return FTable ? int(FTable->IntRates().size()) : 0;
}

QString TIntRatesListModel::CellText(int row, int tag) const
{
    if (!FTable || row < 0 || std::size_t(row) >= FTable->IntRates().size())
        return {};
    const TInterestRate& rate = FTable->IntRates()[std::size_t(row)];
    switch (tag) {
    case 0:
        return Q(rate.DateText());
    case 1:
        return Q(rate.NominalRateText());
    case 2:
        // When compounding follows the instalment frequency, the effective rate is shown as
        // "Variable" and not computed; otherwise it comes from the table's compound periods and
        // this record's nominal rate, with a percent sign appended.
        if (FTable->CompoundFreq() == TCompoundFreq::InstalmentFreq)
            return QStringLiteral("Variable");
        return Q(GeneralText(EffectiveAnnualRate(FTable->CompoundPeriods(), rate.NominalRate))) +
               QLatin1Char('%');
    default:
        return {};
    }
}

QColor TIntRatesListModel::RowBackground(int row) const
{
    // Rows 1, 3, 5 and so on are grey.
    return row % 2 == 1 ? kStripeColour : QColor();
}

const QStringList TCumulListModel::FactoryCaptions = {
    QStringLiteral("Period"),   QStringLiteral("Start Date"), QStringLiteral("End Date"),
    QStringLiteral("Interest"), QStringLiteral("Principal"),  QStringLiteral("Total")};
const std::vector<int> TCumulListModel::FactoryWidths = {72, 70, 70, 70, 70, 70};
const std::vector<int> TCumulListModel::FactoryAlignments = {0, 2, 2, 1, 1, 1};
const QStringList TCumulListModel::DesignCaptions = {
    QStringLiteral("Period"),   QStringLiteral("Starting"),  QStringLiteral("Ending"),
    QStringLiteral("Interest"), QStringLiteral("Principal"), QStringLiteral("Total")};
const std::vector<int> TCumulListModel::DesignWidths = {50, 50, 50, 75, 75, 55};

// Holds its own rows and no table; the alignments passed here equal FactoryAlignments.
TCumulListModel::TCumulListModel(QObject* parent)
    : TListItemModel(DesignCaptions, {0, 2, 2, 1, 1, 1}, parent)
{}

// A model reset makes every view drop the old rows at once, and FShownRows is kept equal to the
// new count.
void TCumulListModel::SetRows(std::vector<TCumulative> rows)
{
    beginResetModel();
    FRows = std::move(rows);
    FShownRows = int(FRows.size());
    endResetModel();
}

void TCumulListModel::RemoveKind(TControlBreak kind)
{
    // Walks from the end so that erasing a row never shifts a row not yet visited; with kinds A,
    // B, A, removing A erases row 2, then row 0. Each removal is announced on its own, so views
    // drop the rows one at a time.
    for (int row = int(FRows.size()) - 1; row >= 0; --row) {
        if (FRows[std::size_t(row)].Kind != kind)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        FRows.erase(FRows.begin() + row);
        FShownRows = int(FRows.size());
        endRemoveRows();
    }
}

// Reads only the kept rows; an out-of-range row gives an empty cell.
QString TCumulListModel::CellText(int row, int tag) const
{
    if (row < 0 || std::size_t(row) >= FRows.size())
        return {};
    const TCumulative& r = FRows[std::size_t(row)];
    switch (tag) {
    case 0:
        return Q(r.KindText());
    case 1:
        return Q(r.StartDateText());
    case 2:
        return Q(r.EndDateText());
    case 3:
        return Q(r.InterestText());
    case 4:
        return Q(r.PrincipalText());
    case 5:
        return Q(r.TotalText());
    default:
        return {};
    }
}
