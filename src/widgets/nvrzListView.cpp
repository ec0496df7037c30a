#include "widgets/nvrzListView.h"
#include "widgets/AppSettings.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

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
    FAlignments.resize(std::size_t(FCaptions.size()), 0);
}

int TListItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FShownRows;
}

int TListItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FCaptions.size());
}

QVariant TListItemModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return CellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ToQtAlignment(Alignment(index.column())));
    case Qt::BackgroundRole: {
        const QColor colour = RowBackground(index.row());
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    default:
        return {};
    }
}

QVariant TListItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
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
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QColor TListItemModel::RowBackground(int) const
{
    return {};
}

void TListItemModel::SetCaption(int tag, const QString& caption)
{
    if (tag < 0 || tag >= FCaptions.size() || FCaptions.at(tag) == caption)
        return;
    FCaptions[tag] = caption;
    emit headerDataChanged(Qt::Horizontal, tag, tag);
}

void TListItemModel::SetAlignment(int tag, int alignment)
{
    if (tag < 0 || tag >= FCaptions.size())
        return;
    FAlignments[std::size_t(tag)] = std::clamp(alignment, 0, 2);
    emit headerDataChanged(Qt::Horizontal, tag, tag);
    if (FShownRows > 0)
        emit dataChanged(index(0, tag), index(FShownRows - 1, tag), {Qt::TextAlignmentRole});
}

void TListItemModel::RefreshFrom(int first)
{
    const int count = RowCount();
    if (count < FShownRows) {
        beginRemoveRows(QModelIndex(), count, FShownRows - 1);
        FShownRows = count;
        endRemoveRows();
    }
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
    beginResetModel();
    FShownRows = RowCount();
    endResetModel();
}

TnvrzListView::TnvrzListView(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setTextElideMode(Qt::ElideRight);
    QHeaderView* head = header();
    head->setSectionsMovable(true);
    head->setSectionsClickable(false);
    head->setStretchLastSection(false);
    head->setMinimumSectionSize(0);
    head->setSectionResizeMode(QHeaderView::Interactive);
    head->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(head, &QHeaderView::sectionMoved, this, [this] {
        if (!FApplying)
            emit ColumnDragged();
    });
    connect(head, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const int logical = header()->logicalIndexAt(pos);
        if (logical >= 0)
            emit ColumnRightClicked(header()->visualIndex(logical));
        // The header opens the list's own menu, the column just remembered being the one its
        // column commands act on; the position is the viewport's, as for a click on the rows.
        if (contextMenuPolicy() == Qt::CustomContextMenu)
            emit customContextMenuRequested(
                viewport()->mapFromGlobal(header()->viewport()->mapToGlobal(pos)));
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TnvrzListView::ScheduleFit);
}

void TnvrzListView::SetListModel(TListItemModel* model, const std::vector<int>& widths)
{
    FModel = model;
    setModel(model);
    for (int tag = 0; tag < int(widths.size()) && tag < model->columnCount(); ++tag)
        header()->resizeSection(tag, widths[std::size_t(tag)]);
    connect(model, &QAbstractItemModel::modelReset, this, &TnvrzListView::ScheduleFit);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TnvrzListView::ScheduleFit);
    connect(model, &QAbstractItemModel::dataChanged, this, &TnvrzListView::ScheduleFit);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &TnvrzListView::ScheduleFit);
}

void TnvrzListView::ScheduleFit()
{
    if (FFitPending)
        return;
    FFitPending = true;
    QTimer::singleShot(0, this, [this] {
        FFitPending = false;
        FitColumnsToText();
    });
}

void TnvrzListView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    if (event->size().height() > event->oldSize().height())
        ScheduleFit();
}

void TnvrzListView::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        ScheduleFit();
}

void TnvrzListView::FitColumnsToText()
{
    if (!FModel)
        return;
    QHeaderView* head = header();
    const int columns = FModel->columnCount();
    std::vector<int> rows;
    const int count = FModel->rowCount();
    if (count > 0) {
        rows = {0, count - 1};
        // The rows in view, found through any shown column.
        int x = -1;
        for (int tag = 0; tag < columns && x < 0; ++tag)
            if (head->sectionSize(tag) > 0 && !head->isSectionHidden(tag))
                x = columnViewportPosition(tag);
        if (x >= 0) {
            const QModelIndex top = indexAt(QPoint(x, 0));
            const QModelIndex bottom = indexAt(QPoint(x, viewport()->height() - 1));
            const int first = top.isValid() ? top.row() : 0;
            const int last = bottom.isValid() ? bottom.row() : count - 1;
            // A viewport holds a few dozen rows; the bound keeps a huge viewport cheap.
            for (int row = first; row <= last && row < first + 500; ++row)
                rows.push_back(row);
        }
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int tag = 0; tag < columns; ++tag) {
        const int width = head->sectionSize(tag);
        if (width <= 0 || head->isSectionHidden(tag))
            continue;
        int needed = head->sectionSizeHint(tag);
        for (const int row : rows) {
            const QModelIndex index = FModel->index(row, tag);
            needed = std::max(needed, itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
        if (needed > width)
            head->resizeSection(tag, needed);
    }
}

int TnvrzListView::FullWidth() const
{
    int width = 0;
    for (int tag = 0; tag < ColumnCount(); ++tag)
        width += header()->sectionSize(tag);
    return width + 2 * frameWidth() +
           style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

int TnvrzListView::ColumnCount() const
{
    return FModel ? FModel->columnCount() : 0;
}

int TnvrzListView::TagAt(int position) const
{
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
    if (from < 0 || position < 0 || position >= ColumnCount() || from == position)
        return;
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
    std::sort(intervals.begin(), intervals.end());
    // Ranges of a row selection may touch or, per column, repeat a row: merge them.
    std::vector<std::pair<int, int>> merged;
    for (const auto& interval : intervals) {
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
    for (int p = 0; p < ColumnCount(); ++p)
        tags.push_back(TagAt(p));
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
        layout.Columns.push_back(TLayoutColumn{tag, FModel->Caption(tag).toStdString(),
                                               ColumnWidth(tag),
                                               TColumnAlignment(FModel->Alignment(tag))});
    }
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
        if (position >= count)
            break;
        // Only a column at or after this position may be taken; anything else is a damaged
        // entry and is skipped, leaving the column that stands there.
        if (entry.Tag < 0 || entry.Tag >= count || PositionOf(entry.Tag) < position) {
            ++position;
            continue;
        }
        MoveColumn(entry.Tag, position);
        FModel->SetCaption(entry.Tag, QString::fromStdString(entry.Caption));
        SetColumnWidth(entry.Tag, entry.Width);
        FModel->SetAlignment(entry.Tag, int(entry.Alignment));
        ++position;
    }
    if (SaveFormSize && layout.FormWidth > 0 && layout.FormHeight > 0 && FormSizeSetter)
        FormSizeSetter(QSize(layout.FormWidth, layout.FormHeight));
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
    const bool saved = !settings.childKeys().isEmpty();
    settings.endGroup();
    if (!saved)
        return false;
    TListLayout layout;
    for (int i = 0; i < ColumnCount(); ++i) {
        const std::optional<int> tag = keys.Tag(i).Stored(settings);
        const std::optional<int> width = keys.Width(i).Stored(settings);
        const std::optional<QString> caption = keys.Caption(i).Stored(settings);
        if (!tag || !width || !caption) {
            // A missing entry keeps the column that stands at this position.
            layout.Columns.push_back(TLayoutColumn{-1, {}, 0, TColumnAlignment::Left});
            continue;
        }
        const int alignment = keys.Alignment(i).Value(settings);
        layout.Columns.push_back(TLayoutColumn{*tag, caption->toStdString(), *width,
                                               TColumnAlignment(std::clamp(alignment, 0, 2))});
    }
    if (SaveFormSize && settings.contains(keys.FormHeight().Key()) &&
        settings.contains(keys.FormWidth().Key())) {
        layout.FormHeight = keys.FormHeight().Value(settings);
        layout.FormWidth = keys.FormWidth().Value(settings);
    }
    ApplyLayout(layout);
    return true;
}
