/*
 * Builds the list-view item model for the comparisons list and the list's built-in column layout.
 * Captions and alignments come from kComparisonLayout in tag order, and each cell is read from the
 * comparisons model when it is drawn. The "Interest saved" column is worked out against the
 * current setup on every read, so CurrentSetupChanged only has to ask for that column to be drawn
 * again. ApplyBuiltInComparisonsLayout sets each column's width to the widest of the layout width,
 * the caption and the longest entry.
 */
#include "setup/ComparisonsList.h"

#include <QHeaderView>
#include <QStyle>

#include <algorithm>

namespace {

// The caption at position i belongs to tag i, because the layout is walked in order.
QStringList Captions()
{
    QStringList captions;
    for (const TComparisonColumn& column : kComparisonLayout)
        captions << QString::fromLatin1(column.Caption);
    return captions;
}

std::vector<int> Alignments()
{
    std::vector<int> alignments;
    for (const TComparisonColumn& column : kComparisonLayout)
        alignments.push_back(column.Alignment);
    return alignments;
}

/// The longest text a column of list entries can hold.
const char* LongestEntry(int tag)
{
    // Tags 1 to 4 get a sample of their widest entry; any other tag gets no text, so only the
    // 16-pixel padding counts.
    switch (tag) {
    case 1:
        return "American Mortgage";
    case 2:
        return "Semi-Monthly";
    case 3:
        return "Installment frequency";
    case 4:
        return "365 (Standard year)";
    default:
        return "";
    }
}

} // namespace

TComparisonsItemModel::TComparisonsItemModel(const TComparisonsModel& rows,
                                             const TSetupModel& current, QObject* parent)
    : TListItemModel(Captions(), Alignments(), parent), FRows(rows), FCurrent(current)
{}

void TComparisonsItemModel::CurrentSetupChanged()
{
    // With no rows shown there is no range to repaint; otherwise only the interest-saved cells of
    // rows 0 to FShownRows - 1 are redrawn.
    if (FShownRows > 0)
        emit dataChanged(index(0, kInterestSavedTag), index(FShownRows - 1, kInterestSavedTag),
                         {Qt::DisplayRole});
}

QString TComparisonsItemModel::CellText(int row, int tag) const
{
    // A row or tag outside the model gives an empty text rather than an out-of-range read.
    if (row < 0 || row >= FRows.Count() || tag < 0 || tag >= kComparisonListColumns)
        return {};
    const TComparisonRow& texts = FRows.Rows()[static_cast<std::size_t>(row)];
    // The row holds no interest-saved text: it is computed from the row and the current setup each
    // time.
    if (tag == kInterestSavedTag)
        return QString::fromStdString(TComparisonsModel::InterestSavedText(texts, FCurrent));
    return QString::fromStdString(texts[static_cast<std::size_t>(tag)]);
}

int TComparisonsItemModel::RowCount() const
{
    return FRows.Count();
}

QColor TComparisonsItemModel::RowBackground(int row) const
{
    // Alternate rows are shaded so that the long rows of numbers stay easy to follow.
    return row % 2 == 1 ? QColor(238, 238, 238) : QColor();
}

void ApplyBuiltInComparisonsLayout(TnvrzListView& list)
{
    TListItemModel* model = list.ListModel();
    for (int tag = 0; tag < kComparisonListColumns; ++tag) {
        const TComparisonColumn& column = kComparisonLayout[static_cast<std::size_t>(tag)];
        // Puts the column of each tag back at the position equal to the tag.
        list.MoveColumn(tag, tag);
        // The widths were chosen for a small system font: neither a caption nor the longest
        // entry of a list column gets clipped in a larger one.
        const int captionWidth =
            list.header()->fontMetrics().horizontalAdvance(QString::fromLatin1(column.Caption)) +
            2 * list.header()->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
        const int entryWidth =
            list.fontMetrics().horizontalAdvance(QString::fromLatin1(LongestEntry(tag))) + 16;
        // Example: a layout width of 90, a caption needing 110 and an entry needing 95 give 110.
        list.SetColumnWidth(tag, std::max({column.Width, captionWidth, entryWidth}));
        // Without an item model the positions and widths still apply; only the captions and
        // alignments are skipped.
        if (model) {
            model->SetCaption(tag, QString::fromLatin1(column.Caption));
            model->SetAlignment(tag, column.Alignment);
        }
    }
}
