/*
 * Tests TnvrzListView and its list model against TGridModel, a model that computes each cell from
 * its row and tag and stores no rows. A QTreeView set up as a list of whole rows serves as the
 * reference for pixels, row height and geometry. The slots cover model consistency across
 * refreshes, copying in display order, speed with millions of rows, keyboard and mouse selection,
 * the scroll bar, hover painting, accessibility, header signals, saving the layout to settings,
 * and the column properties dialog. Each slot builds its own model and view, most of them after a
 * TGuiFixture.
 */
#include "GuiTestSupport.h"
#include "widgets/ColumnPropsForm.h"
#include "widgets/nvrzListView.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QComboBox>
#include <QHeaderView>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeView>
#include <QtTest>

namespace {

// A list of `rows` rows whose cell (r, tag) reads "r:tag"; rows are never stored.
class TGridModel final : public TListItemModel
{
public:
    // Passes the captions A, B and C and a second list {0, 1, 2} to the base. The rows come only
    // from RowCount.
    explicit TGridModel(int rows)
        : TListItemModel({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                         {0, 1, 2}),
          Rows(rows)
    {
        // Rows is set in the initializer list before this body runs, so ResetRows already sees the
        // requested count through RowCount.
        ResetRows();
    }
    QString CellText(int row, int tag) const override
    {
        // Row 4, tag 2 gives "4:2", so any copied or spoken text can be checked against its cell.
        return QStringLiteral("%1:%2").arg(row).arg(tag);
    }
    int RowCount() const override { return Rows; }
    // Public so tests can change the count directly; each change is followed by RefreshFrom so the
    // model announces it.
    int Rows;
};

/// A tree view set up as a list of whole rows: the look the list keeps while it keeps no item
/// for each row.
void MakeTreeList(QTreeView& tree)
{
    tree.setRootIsDecorated(false);
    tree.setItemsExpandable(false);
    tree.setUniformRowHeights(true);
    tree.setAllColumnsShowFocus(true);
    tree.setSelectionBehavior(QAbstractItemView::SelectRows);
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree.setTextElideMode(Qt::ElideRight);
    // With no stretching and a minimum section size of zero, a column sized 0 stays hidden in the
    // tree, matching the list's zero-width column.
    tree.header()->setStretchLastSection(false);
    tree.header()->setSectionsClickable(false);
    tree.header()->setMinimumSectionSize(0);
}

/// Records the cells a style is asked to paint as hovered.
class THoverRecorder final : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // Records one rectangle for each row-panel primitive painted while hovered. It then
        // forwards the call, so painting itself is unchanged.
        if (element == PE_PanelItemViewRow && (option->state & State_MouseOver))
            Hovered.push_back(option->rect);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    // Mutable because drawPrimitive is const.
    mutable std::vector<QRect> Hovered;
};

/// A list of `rows` rows, shown in a window about ten rows high.
struct TShownList
{
    explicit TShownList(int rows) : Model(rows)
    {
        View.SetListModel(&Model, {40, 40, 40});
        // Ten row heights plus 60 pixels for the header and frame.
        View.resize(200, 10 * View.RowHeight() + 60);
        View.show();
    }
    TGridModel Model;
    TnvrzListView View;
};

} // namespace

class ListViewTest : public QObject
{
    Q_OBJECT

private slots:
    void modelPassesTheTesterThroughRefreshes()
    {
        TGridModel model(10);
        // The tester checks every signal and count the model reports while the rows change below.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.Rows = 4; // shrink
        // Shrinks from 10 to 4 rows, announced from row 2; the grow step after it goes from 4 to
        // 20, announced from row 3.
        model.RefreshFrom(2);
        QCOMPARE(model.rowCount(), 4);
        model.Rows = 20; // grow
        model.RefreshFrom(3);
        QCOMPARE(model.rowCount(), 20);
        model.SetCaption(1, QStringLiteral("Bee"));
        // After the caption and alignment changes, headerData must return the new caption.
        model.SetAlignment(2, 0);
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Bee"));
    }

    void copyFollowsDisplayOrderAndSelectionRanges()
    {
        TGuiFixture fixture;
        TGridModel model(6);
        TnvrzListView view;
        view.SetListModel(&model, {40, 40, 40});
        view.MoveColumn(2, 0); // C A B
        // Captions follow display order after the move, separated by tabs and ending in CR LF.
        QCOMPARE(view.HeaderText(), QStringLiteral("C\tA\tB\r\n"));
        QCOMPARE(view.SelectionText(), QString());
        auto* sel = view.selectionModel();
        // Row 4 is selected before rows 1 to 2. The copied text still lists rows in ascending
        // order, with each row's cells in display order C, A, B.
        sel->select(QItemSelection(model.index(4, 0), model.index(4, 2)),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(QItemSelection(model.index(1, 0), model.index(2, 2)),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Counts rows, not cells: three rows, not nine.
        QCOMPARE(view.SelectedCount(), 3);
        QCOMPARE(view.FirstSelectedRow(), 1);
        QCOMPARE(view.SelectionText(),
                 QStringLiteral("1:2\t1:0\t1:1\r\n2:2\t2:0\t2:1\r\n4:2\t4:0\t4:1\r\n"));
        // A hidden (zero-width) column is still copied.
        view.SetColumnWidth(0, 0);
        QVERIFY(view.SelectionText().startsWith(QStringLiteral("1:2\t1:0\t1:1")));
    }

    void millionsOfRowsSelectAndCountFast()
    {
        // The timer covers showing, scrolling to the bottom and selecting all; the whole sequence
        // must take under 3000 ms.
        TGridModel model(3650001);
        TnvrzListView view;
        view.SetListModel(&model, {40, 40, 40});
        view.resize(400, 300);
        QElapsedTimer timer;
        timer.start();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.scrollToBottom();
        QCoreApplication::processEvents();
        view.selectAll();
        QCOMPARE(view.SelectedCount(), 3650001);
        QCOMPARE(view.FirstSelectedRow(), 0);
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        model.Rows = 3650002;
        // One row is appended, announced from row 3650000. The new row is not selected, so the
        // count stays at the old total.
        model.RefreshFrom(3650000);
        QCOMPARE(view.SelectedCount(), 3650001); // the selection survives an append
    }

    void looksLikeATreeViewList()
    {
        // Row height, cells, selection, the current row's focus frame and the header: pixel for
        // pixel what a tree view listing whole rows shows, with a column moved and one hidden.
        TGuiFixture fixture;
        TGridModel model(200);
        TnvrzListView view;
        // The middle column has width 0 and tag 2 is moved to the front, so the comparison
        // includes a hidden column and a moved one.
        view.SetListModel(&model, {60, 0, 70});
        view.MoveColumn(2, 0);
        QTreeView tree;
        MakeTreeList(tree);
        tree.setModel(&model);
        tree.header()->setSectionsMovable(true);
        tree.header()->resizeSection(0, 60);
        tree.header()->resizeSection(1, 0);
        tree.header()->resizeSection(2, 70);
        tree.header()->moveSection(2, 0);
        QImage pictures[2];
        QAbstractItemView* views[2] = {&view, &tree};
        // Both views get the same size, focus, current row 3 and selection (rows 2 to 4 plus row
        // 7) before being grabbed.
        for (int i = 0; i < 2; ++i) {
            QAbstractItemView* v = views[i];
            v->resize(260, 200);
            v->show();
            QVERIFY(QTest::qWaitForWindowActive(v));
            v->setFocus();
            v->setCurrentIndex(model.index(3, 0));
            v->selectionModel()->select(QItemSelection(model.index(2, 0), model.index(4, 2)),
                                        QItemSelectionModel::ClearAndSelect);
            v->selectionModel()->select(QItemSelection(model.index(7, 0), model.index(7, 2)),
                                        QItemSelectionModel::Select);
            QCoreApplication::processEvents();
            // The list and the tree must place row 5's cell at the same rectangle.
            QCOMPARE(
                v->visualRect(model.index(5, 0)),
                (i == 0 ? tree.visualRect(model.index(5, 0)) : view.visualRect(model.index(5, 0))));
            pictures[i] = v->grab().toImage();
            if (v == &view)
                Screenshot(&view, QStringLiteral("ListView-look"));
            v->hide();
        }
        QCOMPARE(view.RowHeight(), tree.visualRect(model.index(0, 0)).height());
        // The grabbed images must match exactly.
        QCOMPARE(pictures[0], pictures[1]);

        // A larger font makes taller rows, as in the tree view.
        QFont large = view.font();
        // Doubling the point size must change the list's row height the same way as the tree's row
        // size hint.
        large.setPointSizeF(large.pointSizeF() * 2);
        view.setFont(large);
        tree.setFont(large);
        QCOMPARE(view.RowHeight(), tree.sizeHintForRow(0));
    }

    void keyboardMovesAndExtendsWholeRows()
    {
        TGuiFixture fixture;
        TShownList shown(1000);
        TGridModel& model = shown.Model;
        TnvrzListView& view = shown.View;
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.setFocus();
        view.setCurrentIndex(model.index(0, 0));
        // The number of whole rows in the viewport; for example, a 300-pixel viewport with
        // 20-pixel rows gives 15.
        const int page = view.viewport()->height() / view.RowHeight();
        using Runs = std::vector<std::pair<int, int>>;
        struct Step
        {
            int Key;
            Qt::KeyboardModifiers Modifiers;
            int Row;   ///< the current row after the key
            Runs Rows; ///< the selection after the key
        };
        // Each entry gives the key, its modifiers, the current row expected afterwards and the
        // selection as inclusive first and last rows. For example, Shift+PageDown from row 2 moves
        // to 2 + page, and the anchor stays at row 1.
        const Step steps[] = {
            {Qt::Key_Down, Qt::NoModifier, 1, {{1, 1}}},
            {Qt::Key_Down, Qt::ShiftModifier, 2, {{1, 2}}},
            {Qt::Key_PageDown, Qt::ShiftModifier, 2 + page, {{1, 2 + page}}},
            {Qt::Key_Right, Qt::NoModifier, 2 + page, {{1, 2 + page}}}, // scrolls, row stays
            {Qt::Key_Up, Qt::NoModifier, 1 + page, {{1 + page, 1 + page}}},
            {Qt::Key_End, Qt::NoModifier, 999, {{999, 999}}},
            {Qt::Key_PageUp, Qt::ShiftModifier, 999 - page, {{999 - page, 999}}},
            {Qt::Key_Home, Qt::NoModifier, 0, {{0, 0}}},
            {Qt::Key_Up, Qt::NoModifier, 0, {{0, 0}}}, // stays at the top
            {Qt::Key_End, Qt::ShiftModifier, 999, {{0, 999}}},
            {Qt::Key_A, Qt::ControlModifier, 999, {{0, 999}}},
        };
        for (const Step& step : steps) {
            QTest::keyClick(&view, Qt::Key(step.Key), step.Modifiers);
            QCOMPARE(view.currentIndex().row(), step.Row);
            QCOMPARE(view.SelectedIntervals(), step.Rows);
            // The current row is in view.
            const QRect row = view.visualRect(view.currentIndex());
            // After every key, the current row must lie wholly inside the viewport.
            QVERIFY(row.top() >= 0 && row.bottom() < view.viewport()->height());
        }
        // A click picks the row under the pointer; Shift+click extends to it.
        const int height = view.RowHeight();
        // Clicks the middle of the third visible row. The scroll bar value is the top row, so the
        // current row becomes top + 2.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(10, 2 * height + height / 2));
        const int top = view.verticalScrollBar()->value();
        QCOMPARE(view.currentIndex().row(), top + 2);
        // y = 5 * height + 1 is the first pixel row of the sixth visible row, so Shift+click
        // extends the selection from top + 2 to top + 5.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          QPoint(100, 5 * height + 1));
        QCOMPARE(view.SelectedIntervals(), (Runs{{top + 2, top + 5}}));
        // Tab leaves the list instead of walking its cells.
        QVERIFY(!view.tabKeyNavigation());
    }

    void scrollBarFollowsTheRows()
    {
        // The scroll bar counts rows: it grows with appended rows, keeps its place when rows
        // are rewritten, and comes back onto the rows when they shrink under it.
        TGuiFixture fixture;
        TShownList shown(1000);
        TGridModel& model = shown.Model;
        TnvrzListView& view = shown.View;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QScrollBar* bar = view.verticalScrollBar();
        const int fit = view.viewport()->height() / view.RowHeight();
        // The maximum is in rows: 1000 rows minus the rows that fit.
        QCOMPARE(bar->maximum(), 1000 - fit);
        view.scrollToBottom();
        QCOMPARE(view.indexAt(QPoint(5, 1)).row(), 1000 - fit);
        model.Rows = 2000;
        // Grows to 2000 rows. The maximum follows the new count, and the value keeps its old
        // place.
        model.RefreshFrom(500);
        QCoreApplication::processEvents();
        QCOMPARE(bar->maximum(), 2000 - fit);
        QCOMPARE(bar->value(), 1000 - fit);
        model.Rows = 100;
        // Shrinks to 100 rows while scrolled past them. The value must come back to the new last
        // page, with row 99 at the bottom.
        model.RefreshFrom(0);
        QCoreApplication::processEvents();
        QCOMPARE(bar->maximum(), 100 - fit);
        QCOMPARE(bar->value(), 100 - fit);
        QCOMPARE(view.indexAt(QPoint(5, 1)).row(), 100 - fit);
        // The last pixel row of the fitted rows must hit the final row, 99.
        QCOMPARE(view.indexAt(QPoint(5, fit * view.RowHeight() - 1)).row(), 99);
        model.Rows = 0;
        // With no rows the maximum is 0 and no point maps to an index. The repaint then paints the
        // empty list.
        model.RefreshFrom(0);
        QCoreApplication::processEvents();
        QCOMPARE(bar->maximum(), 0);
        QVERIFY(!view.indexAt(QPoint(5, 1)).isValid());
        view.repaint();
    }

    void hoveringMarksTheWholeRow()
    {
        // For styles that show hovering: every cell of the row under the mouse, as a tree view
        // listing whole rows marks it, and nothing once the mouse has left.
        TGuiFixture fixture;
        TShownList shown(50);
        TnvrzListView& view = shown.View;
        THoverRecorder style;
        view.setStyle(&style);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QRect row = view.visualRect(shown.Model.index(4, 1));
        // Sends the hover event, then clears the record and repaints synchronously, so Hovered
        // holds only what this repaint drew.
        const auto hover = [&](QEvent::Type type, QPoint at) {
            QHoverEvent event(type, at, view.viewport()->mapToGlobal(at), QPointF(-1, -1));
            QApplication::sendEvent(view.viewport(), &event);
            style.Hovered.clear();
            view.viewport()->repaint();
        };
        hover(QEvent::HoverMove, row.center());
        // One rectangle for each of the three columns, all on the hovered row's line.
        QCOMPARE(int(style.Hovered.size()), 3);
        for (const QRect& cell : style.Hovered)
            QCOMPARE(cell.top(), row.top());
        hover(QEvent::HoverLeave, QPoint(-1, -1));
        QVERIFY(style.Hovered.empty());
        // style is destroyed before shown at the end of this scope, so the view is switched back
        // before that happens.
        view.setStyle(nullptr);
    }

    void speaksAsATableOfItsRows()
    {
        // A screen reader gets the list's name and its cells as a table, each cell where the
        // list paints it.
        TGuiFixture fixture;
        TGridModel model(50);
        TnvrzListView view;
        view.setAccessibleName(QStringLiteral("Schedule"));
        view.SetListModel(&model, {40, 50, 60});
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Scrolls down three rows so that the cell rectangle is checked at a scrolled position.
        view.verticalScrollBar()->setValue(3);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(list);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Schedule"));
        QAccessibleTableInterface* table = list->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 50);
        QCOMPARE(table->columnCount(), 3);
        QAccessibleInterface* cell = table->cellAt(5, 1);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("5:1"));
        const QRect painted = view.visualRect(model.index(5, 1));
        // The accessible cell's rectangle is the painted cell rectangle, mapped to global
        // coordinates.
        QCOMPARE(cell->rect(),
                 QRect(view.viewport()->mapToGlobal(painted.topLeft()), painted.size()));
    }

    void headerDragAndRightClickSignal()
    {
        TGuiFixture fixture;
        TGridModel model(5);
        TnvrzListView view;
        view.SetListModel(&model, {40, 50, 60});
        // CustomContextMenu makes the view emit customContextMenuRequested, which the third spy
        // counts.
        view.setContextMenuPolicy(Qt::CustomContextMenu);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy dragged(&view, &TnvrzListView::ColumnDragged);
        QSignalSpy clicked(&view, &TnvrzListView::ColumnRightClicked);
        QSignalSpy menu(&view, &QWidget::customContextMenuRequested);
        view.MoveColumn(2, 0); // a move by the program is not a drag
        QCOMPARE(dragged.count(), 0);
        QHeaderView* header = view.header();
        header->moveSection(2, 0); // as a drag of the header does
        QCOMPARE(dragged.count(), 1);
        // After MoveColumn the order is C, A, B. Moving visual section 2 to position 0 brings B to
        // the front, giving B, C, A, so tag 1 is first.
        QCOMPARE(view.TagAt(0), 1);
        // Five pixels into logical section 2, column C, which now sits at display position 1.
        const QPoint at(header->sectionViewportPosition(2) + 5, header->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &event);
        QCOMPARE(clicked.count(), 1);
        // The signal carries the display position of the clicked column, not its tag.
        QCOMPARE(clicked.at(0).at(0).toInt(), view.PositionOf(2));
        // The same right-click also emits the standard custom context menu request.
        QCOMPARE(menu.count(), 1);
    }

    void layoutRoundTripsThroughSettingsAndSkipsDamage()
    {
        TGuiFixture fixture;
        TGridModel model(3);
        TnvrzListView view;
        // The settings group name the layout is saved under and loaded from.
        view.RegKey = QStringLiteral("TestListView");
        view.SetListModel(&model, {40, 50, 60});
        QVERIFY(!view.LoadLayoutFromRegistry()); // nothing stored yet
        view.MoveColumn(2, 0);
        model.SetCaption(2, QStringLiteral("Balance"));
        view.SetColumnWidth(1, 77);
        model.SetAlignment(0, 2);
        view.SaveLayoutToRegistry();
        const TListLayout saved = view.Layout();
        {
            // The names and values earlier versions stored, so saved layouts carry over.
            const QSettings settings = AppSettings();
            const QString group = QStringLiteral("Preferences/TestListView/");
            // Saved by display position: position 0 holds tag 2 with the caption "Balance".
            // Position 1 holds tag 0 with alignment 2, as set by SetAlignment(0, 2).
            QCOMPARE(settings.value(group + QStringLiteral("Tag0")).toInt(), 2);
            QCOMPARE(settings.value(group + QStringLiteral("Caption0")).toString(),
                     QStringLiteral("Balance"));
            QCOMPARE(settings.value(group + QStringLiteral("Tag1")).toInt(), 0);
            QCOMPARE(settings.value(group + QStringLiteral("Alignment1")).toInt(), 2);
        }
        {
            // A number written by hand as words reads as missing: the default, not 0 by chance.
            const TListLayoutSettings keys(QStringLiteral("TestListView"));
            QSettings settings = AppSettings();
            settings.setValue(keys.Group() + QStringLiteral("/FormWidth"), QStringLiteral("wide"));
            // A stored value that is not a number counts as not stored, so reading it gives the
            // default, 640.
            QVERIFY(!keys.FormWidth().Stored(settings));
            const TSetting<int> width(keys.Group() + QStringLiteral("/FormWidth"), 640);
            QCOMPARE(width.Value(settings), 640);
            // Removes the test value so it cannot leak into the load below.
            keys.FormWidth().Remove(settings);
        }

        TGridModel otherModel(3);
        TnvrzListView other;
        other.RegKey = QStringLiteral("TestListView");
        other.SetListModel(&otherModel, {40, 50, 60});
        // A second view with the same key reads the saved layout back, equal entry for entry, with
        // tag 2 first.
        QVERIFY(other.LoadLayoutFromRegistry());
        QCOMPARE(other.Layout(), saved);
        QCOMPARE(other.TagAt(0), 2);

        // Unknown and repeated tags are skipped; the columns there stay.
        TListLayout damaged = saved;
        // The entries become tags 9, 2 and 1. The unknown 9 is skipped, and the result still has
        // three columns with tag 2 at position 1.
        damaged.Columns[0].Tag = 9;
        damaged.Columns[1].Tag = 2;
        TGridModel thirdModel(3);
        TnvrzListView third;
        third.SetListModel(&thirdModel, {40, 50, 60});
        third.ApplyLayout(damaged);
        QCOMPARE(third.ColumnCount(), 3);
        QCOMPARE(third.TagAt(1), 2);
    }

    void columnPropertiesDialogEditsTheList()
    {
        TGuiFixture fixture;
        TGridModel model(3);
        TnvrzListView view;
        view.SetListModel(&model, {40, 50, 60});
        TfmColumnProperties dialog;
        // The dialog works directly on the view: each edit below is checked on the view without
        // any confirming step.
        dialog.SetList(&view);
        dialog.ShowColumn(0);
        // Positions are shown counting from 1, so three columns give a maximum of 3.
        QCOMPARE(dialog.sePosition->maximum(), 3);
        QVERIFY(!dialog.cbAlignment->isEnabled()); // the first column reads from the left
        QVERIFY(!dialog.bbPreviousColumn->isEnabled());
        QVERIFY(!dialog.Changed());
        dialog.bbNextColumn->click();
        // Next steps from the column at position 0 to tag 1.
        QCOMPARE(dialog.CurrentTag(), 1);
        QVERIFY(dialog.cbAlignment->isEnabled());
        QCOMPARE(dialog.cbAlignment->currentIndex(), 1);
        // Position 3 is the last one, so tag 1 moves to index 2 and there is no next column.
        dialog.sePosition->setValue(3); // move B to the end
        QCOMPARE(view.TagAt(2), 1);
        QVERIFY(!dialog.bbNextColumn->isEnabled());
        // Width 0 reaches the view at once, and the dialog then reports a change.
        dialog.seWidth->setValue(0);
        QCOMPARE(view.ColumnWidth(1), 0);
        QVERIFY(dialog.Changed());
        dialog.show();
        Screenshot(&dialog, QStringLiteral("ColumnProperties"));
    }
};

QTEST_MAIN(ListViewTest)
#include "ListViewTest.moc"
