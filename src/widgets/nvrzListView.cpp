/*
 * Implements a table model base that serves a fixed set of captioned columns over rows read on
 * demand, and a table view that places, paints, selects and scrolls those rows itself from one
 * uniform row height rather than from its row header. The model keeps FShownRows, the row count
 * the view was last told about, so RefreshFrom and ResetRows can send the matching remove, change
 * and insert notifications. The view puts every row at its number times FRowHeight minus the
 * vertical offset, and the vertical scroll bar counts whole rows. Column widths only grow, through
 * a deferred fit started by model signals, scrolling, growing, and font or style changes. The
 * column order, captions, widths and alignments pass through TListLayout to and from another list
 * or the settings store.
 */
#include "widgets/nvrzListView.h"
#include "widgets/AppSettings.h"

#include <QHeaderView>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// Maps the stored alignment code to Qt flags: 1 is right, 2 is centred, and 0 or any other value
// is left; every case is vertically centred.
Qt::Alignment ToQtAlignment(int alignment)
{
    switch (alignment) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

TListItemModel::TListItemModel(QStringList captions, std::vector<int> alignments, QObject* parent)
    : QAbstractTableModel(parent), FCaptions(std::move(captions)),
      FAlignments(std::move(alignments))
{
    // Pads missing alignments with 0 (left) or drops extra ones, so every caption's tag has an
    // entry; e.g. three captions and alignments {1} become {1, 0, 0}.
    FAlignments.resize(std::size_t(FCaptions.size()), 0);
}

int TListItemModel::rowCount(const QModelIndex& parent) const
{
    // Answers with FShownRows, not RowCount(), so the view sees a new count only after RefreshFrom
    // or ResetRows has announced it; a flat table has no children under a valid parent.
    return parent.isValid() ? 0 : FShownRows;
}

int TListItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FCaptions.size());
}

QVariant TListItemModel::data(const QModelIndex& index, int role) const
{
    // Rejects invalid indexes and any with a parent, so CellText and RowBackground only get rows
    // and columns inside the announced range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return CellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ToQtAlignment(Alignment(index.column())));
    case Qt::BackgroundRole: {
        const QColor colour = RowBackground(index.row());
        // An invalid colour from RowBackground becomes an empty variant, leaving the view's own
        // background.
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    default:
        return {};
    }
}

QVariant TListItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal sections within the captions answer; the row header and out-of-range
    // sections get nothing.
    if (orientation != Qt::Horizontal || section < 0 || section >= FCaptions.size())
        return {};
    if (role == Qt::DisplayRole)
        return FCaptions.at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ToQtAlignment(Alignment(section)));
    return {};
}

Qt::ItemFlags TListItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Items are never editable; ItemNeverHasChildren tells views no row can expand.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QColor TListItemModel::RowBackground(int) const
{
    // By default no row has its own colour.
    return {};
}

void TListItemModel::SetCaption(int tag, const QString& caption)
{
    // Out-of-range tags are ignored, and an unchanged caption emits nothing, so applying a layout
    // that repeats the current captions neither repaints the header nor schedules a column fit.
    if (tag < 0 || tag >= FCaptions.size() || FCaptions.at(tag) == caption)
        return;
    FCaptions[tag] = caption;
    emit headerDataChanged(Qt::Horizontal, tag, tag);
}

void TListItemModel::SetAlignment(int tag, int alignment)
{
    if (tag < 0 || tag >= FCaptions.size())
        return;
    // Out-of-range codes are clamped, e.g. 5 becomes 2 (centre) and -1 becomes 0 (left).
    FAlignments[std::size_t(tag)] = std::clamp(alignment, 0, 2);
    emit headerDataChanged(Qt::Horizontal, tag, tag);
    // The cells carry the alignment too, so every shown row of that column is reported changed;
    // with no rows there is no range to report.
    if (FShownRows > 0)
        emit dataChanged(index(0, tag), index(FShownRows - 1, tag), {Qt::TextAlignmentRole});
}

// The steps run in this order so each notification names rows the view already knows: first
// shrink, then rewrite surviving rows from `first`, then append. Example: 10 shown, new count 7,
// first 5: rows 7 to 9 removed, rows 5 and 6 changed. 4 shown, count 9, first 2: rows 2 and 3
// changed, rows 4 to 8 inserted.
void TListItemModel::RefreshFrom(int first)
{
    const int count = RowCount();
    if (count < FShownRows) {
        beginRemoveRows(QModelIndex(), count, FShownRows - 1);
        FShownRows = count;
        endRemoveRows();
    }
    // A negative `first` means from the top.
    first = std::max(first, 0);
    if (first < FShownRows && columnCount() > 0)
        emit dataChanged(index(first, 0), index(FShownRows - 1, columnCount() - 1));
    if (count > FShownRows) {
        beginInsertRows(QModelIndex(), FShownRows, count - 1);
        FShownRows = count;
        endInsertRows();
    }
}

void TListItemModel::ResetRows()
{
    // A reset makes attached views drop their selection and current index, unlike RefreshFrom.
    beginResetModel();
    FShownRows = RowCount();
    endResetModel();
}

TnvrzListView::TnvrzListView(QWidget* parent) : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setTextElideMode(Qt::ElideRight);
    // The vertical scroll bar's value is read as a row number by verticalOffset, scrollTo and
    // updateGeometries; the horizontal one stays in pixels for the column header.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Sets FRowHeight, which starts at 1, before any row is placed.
    UpdateRowHeight();
    QHeaderView* head = header();
    head->setHighlightSections(false);
    head->setSectionsMovable(true);
    head->setSectionsClickable(false);
    head->setStretchLastSection(false);
    // A minimum of 0 lets a width of 0 hide a column, which FitColumnsToText and paintEvent both
    // treat as hidden.
    head->setMinimumSectionSize(0);
    head->setSectionResizeMode(QHeaderView::Interactive);
    head->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    head->setContextMenuPolicy(Qt::CustomContextMenu);
    // MoveColumn sets FApplying around its own moves, so only a drag by the user emits
    // ColumnDragged.
    connect(head, &QHeaderView::sectionMoved, this, [this] {
        if (!FApplying)
            emit ColumnDragged();
    });
    connect(head, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // logicalIndexAt is -1 past the last section; the signal carries the display position, not
        // the tag.
        const int logical = header()->logicalIndexAt(pos);
        if (logical >= 0)
            emit ColumnRightClicked(header()->visualIndex(logical));
        // The header opens the list's own menu, the column just remembered being the one its
        // column commands act on; the position is the viewport's, as for a click on the rows.
        if (contextMenuPolicy() == Qt::CustomContextMenu)
            emit customContextMenuRequested(
                viewport()->mapFromGlobal(header()->viewport()->mapToGlobal(pos)));
    });
    // Scrolling brings other rows into view, whose text may need wider columns.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TnvrzListView::ScheduleFit);
}

void TnvrzListView::UpdateRowHeight()
{
    // What the item delegate asks for a line of text, as a tree view with rows of one height
    // takes it from its first row.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0");
    const int height =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    const int old = FRowHeight;
    // Never below 1, so the divisions by FRowHeight in rowAt, RowsPerPage, paintEvent and
    // updateGeometries cannot divide by zero.
    FRowHeight = std::max(height, 1);
    // Only a changed height recomputes the scroll ranges and repaints.
    if (FRowHeight != old) {
        updateGeometries();
        viewport()->update();
    }
}

int TnvrzListView::RowTotal() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int TnvrzListView::rowAt(int y) const
{
    // Adds in 64 bits. Example: FRowHeight 20, scroll value 100, so offset 2000; y 35 gives
    // position 2035 and row 101.
    const qint64 position = qint64(y) + verticalOffset();
    if (position < 0)
        return -1;
    const qint64 row = position / FRowHeight;
    // Anything above the first row or at or past RowTotal is -1.
    return row < RowTotal() ? int(row) : -1;
}

int TnvrzListView::rowViewportPosition(int row) const
{
    // Rows out of view give positions above 0 or below the viewport; e.g. row 99 with offset 2000
    // and height 20 gives -20.
    return row * FRowHeight - verticalOffset();
}

int TnvrzListView::rowHeight(int row) const
{
    // Rows outside the model have height 0.
    return row >= 0 && row < RowTotal() ? FRowHeight : 0;
}

int TnvrzListView::verticalOffset() const
{
    // The scroll bar's value counts rows; multiplying gives pixels.
    return verticalScrollBar()->value() * FRowHeight;
}

QModelIndex TnvrzListView::indexAt(const QPoint& point) const
{
    const int row = rowAt(point.y());
    const int column = columnAt(point.x());
    if (row < 0 || column < 0)
        return {};
    // Both the row and the column from the column header must be hit.
    return model()->index(row, column, rootIndex());
}

QRect TnvrzListView::visualRect(const QModelIndex& index) const
{
    // Indexes of another model or below the root get an empty rectangle.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return {};
    return {columnViewportPosition(index.column()), rowViewportPosition(index.row()),
            columnWidth(index.column()), FRowHeight};
}

QRegion TnvrzListView::visualRegionForSelection(const QItemSelection& selection) const
{
    // Whole rows: a band across the viewport for each range, clipped to the viewport.
    QRegion region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex())
            continue;
        // Computed in 64 bits before clipping; bottom is the first pixel past the range. Example:
        // rows 3 to 4, height 20, offset 40: top 20, bottom 60.
        const qint64 top = qint64(range.top()) * FRowHeight - verticalOffset();
        const qint64 bottom = qint64(range.bottom() + 1) * FRowHeight - verticalOffset();
        // Ranges wholly above or below the viewport add nothing.
        if (bottom <= 0 || top >= area.height())
            continue;
        const int first = int(std::max<qint64>(top, 0));
        const int last = int(std::min<qint64>(bottom, area.height()));
        // The band covers the viewport's full width whatever columns the range holds, as selection
        // is by whole rows.
        region += QRect(0, first, area.width(), last - first);
    }
    return region;
}

void TnvrzListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel() || !model())
        return;
    const int rows = RowTotal();
    const int columns = model()->columnCount(rootIndex());
    if (rows == 0 || columns == 0)
        return;
    // The rows the area touches, whatever its columns; an end beyond the rows is the first or
    // the last row, as in a tree view, and an area with no row in it selects nothing.
    const QRect area = rect.normalized();
    // Example with height 20 and offset 0: an area from y -5 to 45 gives top -1, made 0, and
    // bottom 2.
    int top = rowAt(area.top());
    int bottom = rowAt(area.bottom());
    if (top < 0 && bottom < 0) {
        // With neither end on a row, only a Clear in the command has an effect.
        if (command & QItemSelectionModel::Clear)
            selectionModel()->clearSelection();
        return;
    }
    if (top < 0)
        top = 0;
    if (bottom < 0)
        bottom = rows - 1;
    // Each selected row spans every column, from 0 to the last.
    selectionModel()->select(QItemSelection(model()->index(top, 0, rootIndex()),
                                            model()->index(bottom, columns - 1, rootIndex())),
                             command);
}

int TnvrzListView::RowsPerPage() const
{
    // At least 1, so a viewport lower than a row still moves by one; e.g. 205 px at 20 px a row
    // gives 10.
    return std::max(1, viewport()->height() / FRowHeight);
}

QModelIndex TnvrzListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(modifiers);
    const int rows = RowTotal();
    if (rows == 0 || !model())
        return {};
    // Left and Right scroll the columns sideways; the current row stays, there being no current
    // cell in a list of whole rows.
    if (action == MoveLeft || action == MoveRight) {
        QScrollBar* bar = horizontalScrollBar();
        // Moves by the bar's single step; the scroll bar keeps its value within its range.
        bar->setValue(bar->value() + (action == MoveLeft ? -bar->singleStep() : bar->singleStep()));
        return currentIndex();
    }
    const QModelIndex current = currentIndex();
    // With no current index the column is the one at display position 0; TagAt gives -1 without
    // sections, which max turns into 0.
    const int column = current.isValid() ? current.column() : std::max(TagAt(0), 0);
    // The first move, whatever its kind, makes row 0 current.
    if (!current.isValid())
        return model()->index(0, column, rootIndex());
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= RowsPerPage();
        break;
    case MovePageDown:
        row += RowsPerPage();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    default:
        // Other actions leave the current index as it is.
        return current;
    }
    // Example: page down from row 95 of 100 with 10 rows a page gives 105, clamped to 99.
    return model()->index(std::clamp(row, 0, rows - 1), column, rootIndex());
}

void TnvrzListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return;
    // Runs any pending layout first, so the scroll bar's range covers the current rows before a
    // value is set.
    executeDelayedItemsLayout();
    // Rows: the scroll bar counts rows.
    QScrollBar* rowsBar = verticalScrollBar();
    const int row = index.row();
    const int fit = RowsPerPage();
    const int top = rowsBar->value();
    switch (hint) {
    case PositionAtTop:
        rowsBar->setValue(row);
        break;
    case PositionAtBottom:
        // Example: row 50 with 10 rows a page puts row 41 at the top and row 50 last; values below
        // 0 are held at 0 by the bar.
        rowsBar->setValue(row - fit + 1);
        break;
    case PositionAtCenter:
        // Example: 10 rows a page gives (10 - 1) / 2 = 4 rows above, so row 50 puts row 46 at the
        // top.
        rowsBar->setValue(row - (fit - 1) / 2);
        break;
    case EnsureVisible:
        // Scrolls only when the row lies outside the rows top to top + fit - 1.
        if (row < top)
            rowsBar->setValue(row);
        else if (row >= top + fit)
            rowsBar->setValue(row - fit + 1);
        break;
    }
    // Columns: the column whole in view, as far as it fits.
    QScrollBar* columnsBar = horizontalScrollBar();
    const int width = viewport()->width();
    const int position = header()->sectionPosition(index.column());
    const int size = header()->sectionSize(index.column());
    const int offset = header()->offset();
    // Centres the column; the bar keeps the value within its range.
    if (hint == PositionAtCenter)
        columnsBar->setValue(position - (width - size) / 2);
    else if (position - offset < 0 || size > width)
        columnsBar->setValue(position);
    else if (position - offset + size > width)
        columnsBar->setValue(position - width + size);
}

void TnvrzListView::updateGeometries()
{
    // The steps below can change the viewport's size and lead back here; the flag makes such a
    // nested call do nothing.
    if (FInGeometries)
        return;
    FInGeometries = true;
    QScrollBar* rowsBar = verticalScrollBar();
    // The table view lays out the header and the columns' scroll bar, and sets the rows' scroll
    // bar from its row header, which has no sections: the rows' bar is set here instead. Its
    // position is kept silently meanwhile; only a position the rows no longer reach changes, as
    // any scroll does.
    for (int pass = 0; pass < 2; ++pass) {
        const QSize before = viewport()->size();
        const int value = rowsBar->value();
        int last = 0;
        {
            const QSignalBlocker quiet(rowsBar);
            QTableView::updateGeometries();
            const int rows = RowTotal();
            QSize size = before;
            const QSize most = maximumViewportSize();
            const int length = header()->length();
            // If every column and row fit in the largest viewport, one without scroll bars, that
            // size is used so no bar is needed. Example: largest 400 x 300, header 380, 20 rows of
            // 15 px: 300 / 15 = 20 rows fit, so last is 0.
            if (most.width() >= length && most.height() / FRowHeight >= rows)
                size = most;
            const int fit = std::max(1, size.height() / FRowHeight);
            // The last row that can be at the top: 100 rows with 10 a page give 90.
            last = std::max(0, rows - fit);
            // The range still reaches the old value here, so setting it back cannot clamp while
            // signals are blocked; e.g. value 95 with last 40 keeps the range 0 to 95 for now.
            rowsBar->setRange(0, std::max(last, value));
            rowsBar->setPageStep(fit);
            rowsBar->setSingleStep(1);
            rowsBar->setValue(value);
            QScrollBar* columnsBar = horizontalScrollBar();
            // The horizontal bar counts pixels: its range is the header's length minus the
            // viewport width, not below 0.
            columnsBar->setPageStep(size.width());
            columnsBar->setRange(0, std::max(0, length - size.width()));
        }
        // Example: value 95 and last 40 move the value to 40 with signals on, so the view scrolls
        // and a column fit is scheduled.
        rowsBar->setMaximum(last);
        if (viewport()->size() == before)
            break;
    }
    FInGeometries = false;
}

void TnvrzListView::scrollContentsBy(int dx, int dy)
{
    // The table view moves the columns; rows are repainted at their new place.
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0)
        viewport()->update();
}

void TnvrzListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The focus frame spans the row: repaint both rows whole, not just the two cells.
    for (const QModelIndex& index : {previous, current})
        UpdateRow(index.isValid() ? index.row() : -1);
}

void TnvrzListView::UpdateRow(int row)
{
    // Row -1 repaints nothing.
    if (row >= 0)
        viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), FRowHeight));
}

bool TnvrzListView::viewportEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::HoverEnter || type == QEvent::HoverMove || type == QEvent::HoverLeave) {
        // The whole row under the mouse is hovered, not its cell.
        int row = -1;
        if (type != QEvent::HoverLeave) {
            const QModelIndex index =
                indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
            row = index.isValid() ? index.row() : -1;
        }
        // Only a change of row repaints anything, the old row and the new; UpdateRow skips -1.
        if (row != FHoverRow) {
            UpdateRow(FHoverRow);
            FHoverRow = row;
            UpdateRow(row);
        }
    }
    // The event still goes to the base class.
    return QTableView::viewportEvent(event);
}

void TnvrzListView::paintEvent(QPaintEvent* event)
{
    if (!model())
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int rows = RowTotal();
    const int offset = verticalOffset();
    // Only the rows the exposed area covers are drawn. Example: height 20, offset 2000, area 0 to
    // 99: rows 100 to 104, clipped to the last row; with no rows lastRow is -1 and nothing is
    // drawn.
    const int firstRow = std::max(0, (area.top() + offset) / FRowHeight);
    const int lastRow = std::min(rows - 1, (area.bottom() + offset) / FRowHeight);
    QHeaderView* head = header();
    const int count = head->count();
    // visualIndexAt is -1 outside the sections, which becomes the first or last position; in
    // right-to-left layouts positions run from the right, hence the swap.
    int left = head->visualIndexAt(area.left());
    int right = head->visualIndexAt(area.right());
    if (isRightToLeft())
        std::swap(left, right);
    left = left < 0 ? 0 : left;
    right = right < 0 ? count - 1 : right;
    // The first and last shown columns, for styles that draw a row's ends apart.
    int firstShown = -1;
    int lastShown = -1;
    for (int p = 0; p < count; ++p) {
        const int logical = head->logicalIndex(p);
        // Hidden and zero-width sections are not shown.
        if (!head->isSectionHidden(logical) && head->sectionSize(logical) > 0) {
            firstShown = firstShown < 0 ? p : firstShown;
            lastShown = p;
        }
    }
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QItemSelectionModel* selection = selectionModel();
    const QModelIndex root = rootIndex();
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y = rowViewportPosition(row);
        for (int p = left; p <= right; ++p) {
            const int logical = head->logicalIndex(p);
            const int width = head->sectionSize(logical);
            if (width <= 0 || head->isSectionHidden(logical))
                continue;
            const QModelIndex index = model()->index(row, logical, root);
            QStyleOptionViewItem option(base);
            option.rect = QRect(head->sectionViewportPosition(logical), y, width, FRowHeight);
            // Odd rows get the alternate colour when that is on.
            if (alternatingRowColors() && (row & 1) != 0)
                option.features |= QStyleOptionViewItem::Alternate;
            if (selection && selection->isSelected(index))
                option.state |= QStyle::State_Selected;
            // Every cell of the hovered row is marked, so the whole row looks hovered.
            if (row == FHoverRow)
                option.state |= QStyle::State_MouseOver;
            if (!(model()->flags(index) & Qt::ItemIsEnabled)) {
                option.state &= ~QStyle::State_Enabled;
                option.palette.setCurrentColorGroup(QPalette::Disabled);
            }
            // Example: shown columns at positions 0, 1 and 2 are Beginning, Middle and End; a
            // single shown column is OnlyOne.
            option.viewItemPosition = firstShown == lastShown ? QStyleOptionViewItem::OnlyOne
                                      : p == firstShown       ? QStyleOptionViewItem::Beginning
                                      : p == lastShown        ? QStyleOptionViewItem::End
                                                              : QStyleOptionViewItem::Middle;
            // The style's row background goes first; the delegate draws the cell on top.
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
    // One focus frame across the current row's columns, as a tree view showing focus on all
    // columns draws it.
    const QModelIndex current = currentIndex();
    // The frame is drawn only while the list or its viewport has focus and the current row lies in
    // the painted rows.
    if (!current.isValid() || !(hasFocus() || viewport()->hasFocus()) || current.row() < firstRow ||
        current.row() > lastRow)
        return;
    QStyleOptionFocusRect frame;
    // Copies the base option's common part (state, palette, font, direction) into the focus
    // option.
    frame.QStyleOption::operator=(base);
    frame.state |= QStyle::State_KeyboardFocusChange;
    const QPalette::ColorGroup group =
        (base.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    // The frame's background is the highlight when the current row is selected, so it matches what
    // lies under it.
    frame.backgroundColor = base.palette.color(
        group, selection && selection->isRowSelected(current.row(), root) ? QPalette::Highlight
                                                                          : QPalette::Window);
    // Starts at the header's negative offset and spans all columns, so the frame scrolls sideways
    // with them.
    const QRect rowRect(-head->offset(), rowViewportPosition(current.row()), head->length(),
                        FRowHeight);
    // Mirrors the rectangle in right-to-left layouts.
    frame.rect = style()->visualRect(layoutDirection(), viewport()->rect(), rowRect);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

void TnvrzListView::SetListModel(TListItemModel* model, const std::vector<int>& widths)
{
    FModel = model;
    setModel(model);
    // The row header would keep a section for every row: it gets no rows, the list places them.
    verticalHeader()->setModel(nullptr);
    // A change in the row count schedules a layout, which runs updateGeometries and sets the row
    // scroll bar's range.
    connect(model, &QAbstractItemModel::modelReset, this,
            &TnvrzListView::scheduleDelayedItemsLayout);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            &TnvrzListView::scheduleDelayedItemsLayout);
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            &TnvrzListView::scheduleDelayedItemsLayout);
    // Widths go by tag up to the smaller of the two counts; extra widths are ignored.
    for (int tag = 0; tag < int(widths.size()) && tag < model->columnCount(); ++tag)
        header()->resizeSection(tag, widths[std::size_t(tag)]);
    // Row removal is not connected: a fit never narrows a column.
    connect(model, &QAbstractItemModel::modelReset, this, &TnvrzListView::ScheduleFit);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TnvrzListView::ScheduleFit);
    connect(model, &QAbstractItemModel::dataChanged, this, &TnvrzListView::ScheduleFit);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &TnvrzListView::ScheduleFit);
}

void TnvrzListView::ScheduleFit()
{
    // Many triggers before the event loop runs, such as a data change and a scroll, lead to one
    // fit.
    if (FFitPending)
        return;
    FFitPending = true;
    // The timer's context is the view, so the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        FFitPending = false;
        FitColumnsToText();
    });
}

void TnvrzListView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Only a taller list schedules a fit, as only then can more rows come into view.
    if (event->size().height() > event->oldSize().height())
        ScheduleFit();
}

void TnvrzListView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // A new font or style changes both the row height and the width text needs.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        UpdateRowHeight();
        ScheduleFit();
    }
}

std::vector<int> TnvrzListView::MeasuredRows() const
{
    std::vector<int> rows;
    const int count = RowTotal();
    if (count == 0)
        return rows;
    // The first and last rows come first and may recur among the rows in view; a repeat only costs
    // one more measurement. Example: 1000 rows with rows 40 to 69 in view give 0, 999, 40 to 69.
    rows = {0, count - 1};
    const int top = rowAt(0);
    const int bottom = rowAt(viewport()->height() - 1);
    const int first = std::max(top, 0);
    // rowAt is -1 when the viewport reaches past the last row, so the rows run to the end.
    const int last = bottom >= 0 ? bottom : count - 1;
    // A viewport holds a few dozen rows; the bound keeps a huge viewport cheap.
    for (int row = first; row <= last && row < first + 500; ++row)
        rows.push_back(row);
    return rows;
}

int TnvrzListView::sizeHintForColumn(int column) const
{
    // The rows a user sees and the widest ones, not the first thousand of a long schedule.
    if (!model())
        return -1;
    // One option serves every row; -1 is returned without a model.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int needed = 0;
    for (const int row : MeasuredRows()) {
        const QModelIndex index = model()->index(row, column, rootIndex());
        needed = std::max(needed, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return needed;
}

void TnvrzListView::FitColumnsToText()
{
    if (!FModel)
        return;
    QHeaderView* head = header();
    for (int tag = 0; tag < FModel->columnCount(); ++tag) {
        const int width = head->sectionSize(tag);
        // A hidden or zero-width column stays as it is.
        if (width <= 0 || head->isSectionHidden(tag))
            continue;
        // The header's hint covers the caption. Example: caption needs 80, widest cell 120, width
        // 100: the column becomes 120.
        const int needed = std::max(head->sectionSizeHint(tag), sizeHintForColumn(tag));
        if (needed > width)
            head->resizeSection(tag, needed);
    }
}

int TnvrzListView::FullWidth() const
{
    int width = 0;
    for (int tag = 0; tag < ColumnCount(); ++tag)
        width += header()->sectionSize(tag);
    // Adds the frame on both sides and a scroll bar's width whether or not the bar is shown.
    return width + 2 * frameWidth() +
           style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

int TnvrzListView::ColumnCount() const
{
    return FModel ? FModel->columnCount() : 0;
}

int TnvrzListView::TagAt(int position) const
{
    // The header answers -1 for a position it doesn't have.
    return header()->logicalIndex(position);
}

int TnvrzListView::PositionOf(int tag) const
{
    return header()->visualIndex(tag);
}

int TnvrzListView::ColumnWidth(int tag) const
{
    return header()->sectionSize(tag);
}

void TnvrzListView::SetColumnWidth(int tag, int width)
{
    header()->resizeSection(tag, std::max(width, 0));
}

void TnvrzListView::MoveColumn(int tag, int position)
{
    const int from = PositionOf(tag);
    // An unknown tag, a position outside the columns or no move at all does nothing.
    if (from < 0 || position < 0 || position >= ColumnCount() || from == position)
        return;
    // Keeps sectionMoved from emitting ColumnDragged for this programmatic move.
    FApplying = true;
    header()->moveSection(from, position);
    FApplying = false;
}

QString TnvrzListView::HeaderText() const
{
    QStringList captions;
    for (int p = 0; p < ColumnCount(); ++p)
        captions << FModel->Caption(TagAt(p));
    return captions.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
}

std::vector<std::pair<int, int>> TnvrzListView::SelectedIntervals() const
{
    std::vector<std::pair<int, int>> intervals;
    if (!selectionModel())
        return intervals;
    const QItemSelection selection = selectionModel()->selection();
    intervals.reserve(std::size_t(selection.size()));
    for (const QItemSelectionRange& range : selection)
        if (range.isValid())
            intervals.emplace_back(range.top(), range.bottom());
    // Sorted by first row, then last, so touching and repeated ranges lie next to each other.
    std::sort(intervals.begin(), intervals.end());
    // Ranges of a row selection may touch or, per column, repeat a row: merge them.
    std::vector<std::pair<int, int>> merged;
    for (const auto& interval : intervals) {
        // Example: [2, 4] and [5, 7] merge into [2, 7]; [3, 3] twice becomes one [3, 3].
        if (!merged.empty() && interval.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, interval.second);
        else
            merged.push_back(interval);
    }
    return merged;
}

int TnvrzListView::SelectedCount() const
{
    int count = 0;
    for (const auto& [first, last] : SelectedIntervals())
        count += last - first + 1;
    return count;
}

int TnvrzListView::FirstSelectedRow() const
{
    const auto intervals = SelectedIntervals();
    return intervals.empty() ? -1 : intervals.front().first;
}

QString TnvrzListView::SelectionText() const
{
    QString text;
    if (!FModel)
        return text;
    std::vector<int> tags;
    // The display order is taken once, so every line lists the cells in the same order.
    for (int p = 0; p < ColumnCount(); ++p)
        tags.push_back(TagAt(p));
    // The merged intervals list each selected row once, top to bottom.
    for (const auto& [first, last] : SelectedIntervals()) {
        for (int row = first; row <= last; ++row) {
            for (std::size_t c = 0; c < tags.size(); ++c) {
                if (c > 0)
                    text += QLatin1Char('\t');
                text += FModel->CellText(row, tags[c]);
            }
            text += QStringLiteral("\r\n");
        }
    }
    return text;
}

TListLayout TnvrzListView::Layout() const
{
    TListLayout layout;
    for (int p = 0; p < ColumnCount(); ++p) {
        const int tag = TagAt(p);
        // Entries go in display order, so an entry's index is its position.
        layout.Columns.push_back(TLayoutColumn{tag, FModel->Caption(tag).toStdString(),
                                               ColumnWidth(tag),
                                               TColumnAlignment(FModel->Alignment(tag))});
    }
    // The window size is recorded only when the list has a way to ask for it.
    if (SaveFormSize && FormSizeGetter) {
        const QSize size = FormSizeGetter();
        layout.FormHeight = size.height();
        layout.FormWidth = size.width();
    }
    return layout;
}

void TnvrzListView::ApplyLayout(const TListLayout& layout)
{
    if (!FModel)
        return;
    const int count = ColumnCount();
    int position = 0;
    for (const TLayoutColumn& entry : layout.Columns) {
        // Entries beyond the list's column count are ignored.
        if (position >= count)
            break;
        // Only a column at or after this position may be taken; anything else is a damaged
        // entry and is skipped, leaving the column that stands there.
        if (entry.Tag < 0 || entry.Tag >= count || PositionOf(entry.Tag) < position) {
            ++position;
            continue;
        }
        // Each entry puts its column at the current position, then sets the caption, width and
        // alignment by tag.
        MoveColumn(entry.Tag, position);
        FModel->SetCaption(entry.Tag, QString::fromStdString(entry.Caption));
        SetColumnWidth(entry.Tag, entry.Width);
        FModel->SetAlignment(entry.Tag, int(entry.Alignment));
        ++position;
    }
    // Both sides must be above 0 and a setter given.
    if (SaveFormSize && layout.FormWidth > 0 && layout.FormHeight > 0 && FormSizeSetter)
        FormSizeSetter(QSize(layout.FormWidth, layout.FormHeight));
    // Stored widths may be too narrow for the current font or rows; the fit only widens.
    FitColumnsToText();
    viewport()->update();
}

void TnvrzListView::CopyLayoutFrom(const TnvrzListView& other)
{
    ApplyLayout(other.Layout());
}

void TnvrzListView::SaveLayoutToRegistry() const
{
    if (RegKey.isEmpty())
        return;
    // Entries are written under keys numbered by display position.
    QSettings settings = AppSettings();
    const TListLayoutSettings keys(RegKey);
    const TListLayout layout = Layout();
    for (std::size_t i = 0; i < layout.Columns.size(); ++i) {
        const TLayoutColumn& column = layout.Columns[i];
        const int n = int(i);
        keys.Tag(n).Set(settings, column.Tag);
        keys.Caption(n).Set(settings, QString::fromStdString(column.Caption));
        keys.Width(n).Set(settings, column.Width);
        keys.Alignment(n).Set(settings, int(column.Alignment));
    }
    // The window size is stored only when the list can ask for it.
    if (SaveFormSize && FormSizeGetter) {
        keys.FormHeight().Set(settings, layout.FormHeight);
        keys.FormWidth().Set(settings, layout.FormWidth);
    }
}

bool TnvrzListView::LoadLayoutFromRegistry()
{
    if (RegKey.isEmpty())
        return false;
    QSettings settings = AppSettings();
    const TListLayoutSettings keys(RegKey);
    settings.beginGroup(keys.Group());
    // Any key in the list's group counts as a stored layout; with none, false is returned and the
    // current layout stays.
    const bool saved = !settings.childKeys().isEmpty();
    settings.endGroup();
    if (!saved)
        return false;
    TListLayout layout;
    // Reads as many entries as the list has columns; stored entries beyond them are ignored.
    for (int i = 0; i < ColumnCount(); ++i) {
        const std::optional<int> tag = keys.Tag(i).Stored(settings);
        const std::optional<int> width = keys.Width(i).Stored(settings);
        const std::optional<QString> caption = keys.Caption(i).Stored(settings);
        if (!tag || !width || !caption) {
            // A missing entry keeps the column that stands at this position.
            layout.Columns.push_back(TLayoutColumn{-1, {}, 0, TColumnAlignment::Left});
            continue;
        }
        // The alignment is not part of the check above; whatever is read is clamped to 0 to 2.
        const int alignment = keys.Alignment(i).Value(settings);
        layout.Columns.push_back(TLayoutColumn{*tag, caption->toStdString(), *width,
                                               TColumnAlignment(std::clamp(alignment, 0, 2))});
    }
    // A window size is read only when both of its keys are stored.
    if (SaveFormSize && settings.contains(keys.FormHeight().Key()) &&
        settings.contains(keys.FormWidth().Key())) {
        layout.FormHeight = keys.FormHeight().Value(settings);
        layout.FormWidth = keys.FormWidth().Value(settings);
    }
    ApplyLayout(layout);
    return true;
}
