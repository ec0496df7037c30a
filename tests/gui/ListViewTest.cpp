#include "GuiTestSupport.h"
#include "widgets/ColumnPropsForm.h"
#include "widgets/nvrzListView.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// A list of `rows` rows whose cell (r, tag) reads "r:tag"; rows are never stored.
class TGridModel final : public TListItemModel
{
public:
    explicit TGridModel(int rows)
        : TListItemModel({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                         {0, 1, 2}),
          Rows(rows)
    {
        ResetRows();
    }
    QString CellText(int row, int tag) const override
    {
        return QStringLiteral("%1:%2").arg(row).arg(tag);
    }
    int RowCount() const override { return Rows; }
    int Rows;
};

} // namespace

class ListViewTest : public QObject
{
    Q_OBJECT

private slots:
    void modelPassesTheTesterThroughRefreshes()
    {
        TGridModel model(10);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.Rows = 4; // shrink
        model.RefreshFrom(2);
        QCOMPARE(model.rowCount(), 4);
        model.Rows = 20; // grow
        model.RefreshFrom(3);
        QCOMPARE(model.rowCount(), 20);
        model.SetCaption(1, QStringLiteral("Bee"));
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
        QCOMPARE(view.HeaderText(), QStringLiteral("C\tA\tB\r\n"));
        QCOMPARE(view.SelectionText(), QString());
        auto* sel = view.selectionModel();
        sel->select(QItemSelection(model.index(4, 0), model.index(4, 2)),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(QItemSelection(model.index(1, 0), model.index(2, 2)),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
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
        model.RefreshFrom(3650000);
        QCOMPARE(view.SelectedCount(), 3650001); // the selection survives an append
    }

    void layoutRoundTripsThroughSettingsAndSkipsDamage()
    {
        TGuiFixture fixture;
        TGridModel model(3);
        TnvrzListView view;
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
            QVERIFY(!keys.FormWidth().Stored(settings));
            const TSetting<int> width(keys.Group() + QStringLiteral("/FormWidth"), 640);
            QCOMPARE(width.Value(settings), 640);
            keys.FormWidth().Remove(settings);
        }

        TGridModel otherModel(3);
        TnvrzListView other;
        other.RegKey = QStringLiteral("TestListView");
        other.SetListModel(&otherModel, {40, 50, 60});
        QVERIFY(other.LoadLayoutFromRegistry());
        QCOMPARE(other.Layout(), saved);
        QCOMPARE(other.TagAt(0), 2);

        // Unknown and repeated tags are skipped; the columns there stay.
        TListLayout damaged = saved;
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
        dialog.SetList(&view);
        dialog.ShowColumn(0);
        QCOMPARE(dialog.sePosition->maximum(), 3);
        QVERIFY(!dialog.cbAlignment->isEnabled()); // the first column reads from the left
        QVERIFY(!dialog.bbPreviousColumn->isEnabled());
        QVERIFY(!dialog.Changed());
        dialog.bbNextColumn->click();
        QCOMPARE(dialog.CurrentTag(), 1);
        QVERIFY(dialog.cbAlignment->isEnabled());
        QCOMPARE(dialog.cbAlignment->currentIndex(), 1);
        dialog.sePosition->setValue(3); // move B to the end
        QCOMPARE(view.TagAt(2), 1);
        QVERIFY(!dialog.bbNextColumn->isEnabled());
        dialog.seWidth->setValue(0);
        QCOMPARE(view.ColumnWidth(1), 0);
        QVERIFY(dialog.Changed());
        dialog.show();
        Screenshot(&dialog, QStringLiteral("ColumnProperties"));
    }
};

QTEST_MAIN(ListViewTest)
#include "ListViewTest.moc"
