#pragma once

#include "persistence/ListLayout.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QSize>
#include <QTableView>

#include <functional>
#include <vector>

/// Base of the item models behind the persistent lists. A model reads its rows on demand from
/// the data it shows (no copy of the rows); a column is named by its tag, which is its logical
/// section, whatever position the user has dragged it to. Captions and alignments live here so
/// the header and the cells agree.
class TListItemModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    /// The design-time columns: captions and alignments (0 left, 1 right, 2 centre) by tag.
    TListItemModel(QStringList captions, std::vector<int> alignments, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// The text of a cell: row `row`, the column whose tag is `tag`.
    [[nodiscard]] virtual QString CellText(int row, int tag) const = 0;
    /// Number of rows shown.
    [[nodiscard]] virtual int RowCount() const = 0;
    /// A row's background; invalid for the view's default.
    [[nodiscard]] virtual QColor RowBackground(int row) const;

    [[nodiscard]] QString Caption(int tag) const { return FCaptions.value(tag); }
    void SetCaption(int tag, const QString& caption);
    [[nodiscard]] int Alignment(int tag) const { return FAlignments.at(std::size_t(tag)); }
    void SetAlignment(int tag, int alignment);

    /// Brings the rows in line with the data after it changed from row `first` on: rows beyond
    /// the new count are removed, rows from `first` rewritten, new rows appended. Rows before
    /// `first`, the selection and the scroll position stay.
    void RefreshFrom(int first);
    /// Every row anew (a different data set).
    void ResetRows();

protected:
    int FShownRows = 0;

private:
    QStringList FCaptions;
    std::vector<int> FAlignments;
};

/// The report-style list of the program: whole-row, multi-row selection; columns that can be
/// reordered by dragging their headers, retitled, resized and realigned; a column layout kept as
/// the user's default in the settings, in table files and copied between lists; and the
/// selection as tab-separated text for the clipboard.
///
/// Rows cost the view no memory: all rows have one height, taken from the font as a tree view
/// takes it, so a row's place is its number times that height. A tree view keeps a layout item
/// of about 40 bytes for every row and a table view's row header 8 bytes, which on a daily
/// schedule of millions of rows is 30 to 140 MiB; here the table view's row header has no
/// sections, and the row geometry, painting, selection by area and keyboard moves that the
/// table view would take from it are the list's own. The column header is the table view's.
/// The current row shows one focus frame across the row, as a list of whole rows should.
class TnvrzListView : public QTableView
{
    Q_OBJECT

public:
    explicit TnvrzListView(QWidget* parent = nullptr);

    /// The column header.
    [[nodiscard]] QHeaderView* header() const { return horizontalHeader(); }
    /// The height of every row: a line of a cell's text and the style's margins.
    [[nodiscard]] int RowHeight() const { return FRowHeight; }
    /// The row at viewport height `y`, in view or not; -1 beyond the rows. These three replace
    /// the table view's own, which read its row header, which has no sections here.
    [[nodiscard]] int rowAt(int y) const;
    [[nodiscard]] int rowViewportPosition(int row) const;
    [[nodiscard]] int rowHeight(int row) const;

    [[nodiscard]] QModelIndex indexAt(const QPoint& point) const override;
    [[nodiscard]] QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    [[nodiscard]] int sizeHintForColumn(int column) const override;

    /// Attaches the model and applies its design-time columns with these widths.
    void SetListModel(TListItemModel* model, const std::vector<int>& widths);
    [[nodiscard]] TListItemModel* ListModel() const { return FModel; }

    /// The settings group under "Preferences" that keeps this list's default layout, e.g.
    /// "MainListView".
    QString RegKey;
    /// The layout also records the size of the window holding the list.
    bool SaveFormSize = false;
    /// How the holding window reports and takes its normal (restored) size; used with
    /// SaveFormSize.
    std::function<QSize()> FormSizeGetter;
    std::function<void(QSize)> FormSizeSetter;

    [[nodiscard]] int ColumnCount() const;
    /// The tag of the column at display position `position`.
    [[nodiscard]] int TagAt(int position) const;
    /// The display position of the column with tag `tag`.
    [[nodiscard]] int PositionOf(int tag) const;
    [[nodiscard]] int ColumnWidth(int tag) const;
    void SetColumnWidth(int tag, int width);
    /// Moves the column with tag `tag` to display position `position`.
    void MoveColumn(int tag, int position);

    /// Captions in display order, tab-separated, then CR LF.
    [[nodiscard]] QString HeaderText() const;
    /// One line per selected row in list order: cells in display order, tab-separated, each line
    /// ended by CR LF; empty without a selection.
    [[nodiscard]] QString SelectionText() const;

    /// Number of selected rows, from the selection's ranges (fast on millions of rows).
    [[nodiscard]] int SelectedCount() const;
    /// The first selected row, -1 when none.
    [[nodiscard]] int FirstSelectedRow() const;
    /// The selected rows as sorted, disjoint [first, last] intervals.
    [[nodiscard]] std::vector<std::pair<int, int>> SelectedIntervals() const;

    [[nodiscard]] TListLayout Layout() const;
    /// Applies a layout entry by entry; entries naming a tag the list does not have (a damaged
    /// file or setting) are skipped. With SaveFormSize, a stored window size (both sides above
    /// 0) is given to the window through FormSizeSetter.
    void ApplyLayout(const TListLayout& layout);
    void CopyLayoutFrom(const TnvrzListView& other);

    /// Widens every shown column that is too narrow for its caption or for the text of the rows
    /// in view and of the first and last rows (where the balance and the running sums are
    /// widest), so that no figure is cut short whatever font or stored width the list has. A
    /// hidden column (width 0) stays hidden; nothing is ever narrowed. The list runs this itself
    /// after a layout is applied, the rows change, it scrolls, resizes or changes font.
    void FitColumnsToText();
    /// The width the list needs to show every column whole: the columns, its frame and a
    /// vertical scroll bar.
    [[nodiscard]] int FullWidth() const;
    void SaveLayoutToRegistry() const;
    /// Applies the stored default; false (nothing changed) when none is stored.
    bool LoadLayoutFromRegistry();

signals:
    /// The user dragged a column to another place.
    void ColumnDragged();
    /// A header was right-clicked on the column with this display position; the list's context
    /// menu request follows.
    void ColumnRightClicked(int position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool viewportEvent(QEvent* event) override;
    [[nodiscard]] int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    /// Fits the columns once the event loop is idle: many changes in a row fit once.
    void ScheduleFit();
    /// Repaints a row across the viewport; nothing for -1.
    void UpdateRow(int row);
    /// Gives the rows the height the font and style call for.
    void UpdateRowHeight();
    [[nodiscard]] int RowTotal() const;
    /// The rows whose text the column widths are fitted to: those in view (at most 500), then
    /// the first and the last.
    [[nodiscard]] std::vector<int> MeasuredRows() const;
    /// The rows wholly in view: what a page up or down moves by.
    [[nodiscard]] int RowsPerPage() const;

    TListItemModel* FModel = nullptr;
    bool FApplying = false;
    bool FFitPending = false;
    bool FInGeometries = false;
    int FRowHeight = 1;
    /// The row under the mouse, which styles that show hovering mark whole; -1 for none.
    int FHoverRow = -1;
};
