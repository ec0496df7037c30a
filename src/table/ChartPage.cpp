/*
 * Shows a table's chart and ties it to the schedule list. TChartView holds a model it does not
 * own, the chart kind, the selected runs and an optional readout row. It lays the chart out lazily
 * through TChartRenderer whenever FLayoutStale is set by a new model, kind, size or table change,
 * and maps mouse x positions to rows through that layout. Mouse moves, clicks and keys move the
 * readout and emit ReadoutChanged or RowChosen. TChartPage owns the model, builds or resets it for
 * the table, turns the list's selection into merged runs for the view, and answers RowChosen by
 * selecting that row in the list.
 */
#include "table/ChartPage.h"

#include "widgets/QtText.h"
#include "widgets/nvrzListView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

TChartView::TChartView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pbChart"));
    setAccessibleName(QStringLiteral("Chart"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(240, 160);
    // paintEvent fills the whole rect itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TChartView::SetModel(TChartModel* model)
{
    FModel = model;
    // A readout row from the previous model may not exist in the new one.
    FReadout.reset();
    FLayoutStale = true;
    update();
}

void TChartView::SetKind(TChartKind kind)
{
    FKind = kind;
    FLayoutStale = true;
    // The readout stays on its row; the bars have no row 0.
    SetReadoutRow(FReadout);
    update();
}

void TChartView::SetSelection(std::vector<std::pair<std::size_t, std::size_t>> selection)
{
    FSelection = std::move(selection);
    update();
}

// Clamps the row into the kind's rows. With first row 1 and 12 rows, row 20 becomes 12 and row 0
// becomes 1. No model, or a model with no rows, gives none. Repaints and emits only when the
// result differs from the current readout.
void TChartView::SetReadoutRow(std::optional<std::size_t> row)
{
    if (row && FModel) {
        const std::size_t rows = FModel->RowCount(FKind);
        const std::size_t first = TChartModel::FirstRow(FKind);
        if (rows == 0)
            row.reset();
        else
            row = std::clamp(*row, first, first + rows - 1);
    } else {
        row.reset();
    }
    if (row == FReadout)
        return;
    FReadout = row;
    update();
    emit ReadoutChanged();
}

void TChartView::TableChanged()
{
    FLayoutStale = true;
    // The readout is cleared before being set again, so ReadoutChanged fires even when the row
    // stays the same and the page re-reads the row's new values.
    const std::optional<std::size_t> row = FReadout;
    FReadout.reset();
    SetReadoutRow(row);
    update();
}

TChartStyle TChartView::Style() const
{
    TChartStyle style;
    style.Font = font();
    style.Text = palette().color(QPalette::WindowText);
    // Style is const, but the style carries a non-const pointer to this widget as its device.
    style.Device = const_cast<TChartView*>(this);
    return style;
}

// Does nothing while the layout is current. Callers of RowAt call this first, as the mouse
// handlers do, since RowAt only reads FLayout.
void TChartView::UpdateLayout()
{
    if (!FLayoutStale || !FModel)
        return;
    FLayout = TChartRenderer(*FModel, FKind).LayOut(QRectF(rect()), Style());
    FLayoutStale = false;
}

std::optional<std::size_t> TChartView::RowAt(QPointF point) const
{
    // An empty plot rectangle means no usable layout yet, so no row is reported.
    if (!FModel || FModel->RowCount(FKind) == 0 || FLayout.Plot.isEmpty())
        return std::nullopt;
    // The x position is turned into a day through the layout, and the model picks the kind's row
    // nearest that date.
    return FModel->NearestRow(FKind, TDate(FLayout.DayAtX(point.x())));
}

void TChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!FModel)
        return;
    UpdateLayout();
    TChartMarks marks;
    marks.Selection = FSelection;
    marks.Readout = FReadout;
    TChartRenderer(*FModel, FKind).Draw(painter, FLayout, Style(), marks);
    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        // The dotted focus frame is inset by half a pixel so the one-pixel line lands on whole
        // pixels.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void TChartView::resizeEvent(QResizeEvent* event)
{
    FLayoutStale = true;
    QWidget::resizeEvent(event);
}

void TChartView::mouseMoveEvent(QMouseEvent* event)
{
    UpdateLayout();
    // A point giving no row leaves the readout where it was.
    if (const auto row = RowAt(event->position()))
        SetReadoutRow(row);
    QWidget::mouseMoveEvent(event);
}

void TChartView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    UpdateLayout();
    if (event->button() == Qt::LeftButton)
        if (const auto row = RowAt(event->position())) {
            SetReadoutRow(row);
            emit RowChosen(*row);
            return;
        }
    QWidget::mousePressEvent(event);
}

void TChartView::keyPressEvent(QKeyEvent* event)
{
    if (!FModel || FModel->RowCount(FKind) == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const std::size_t first = TChartModel::FirstRow(FKind);
    const std::size_t last = first + FModel->RowCount(FKind) - 1;
    switch (event->key()) {
    case Qt::Key_Left:
        // With first 1 and last 12: Left from 5 gives 4 and stays at 1, and with no readout it
        // jumps to 12. Right with no readout starts at 1 and stops at 12.
        SetReadoutRow(!FReadout ? last : *FReadout > first ? *FReadout - 1 : first);
        break;
    case Qt::Key_Right:
        SetReadoutRow(!FReadout ? first : std::min(*FReadout + 1, last));
        break;
    case Qt::Key_Home:
        SetReadoutRow(first);
        break;
    case Qt::Key_End:
        SetReadoutRow(last);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (FReadout)
            emit RowChosen(*FReadout);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Handled keys are accepted; the default case returns before this without accepting.
    event->accept();
}

TChartPage::TChartPage(TnvrzListView* schedule, QWidget* parent)
    : QWidget(parent), FSchedule(schedule)
{
    setObjectName(QStringLiteral("tsCharts"));
    // Alt+H stays with the main window's Help menu.
    auto* kindLabel = new QLabel(QStringLiteral("Chart &kind:"), this);
    cbChartKind = new QComboBox(this);
    cbChartKind->setObjectName(QStringLiteral("cbChartKind"));
    cbChartKind->setAccessibleName(QStringLiteral("Chart kind"));
    cbChartKind->setWhatsThis(QStringLiteral("The chart to show."));
    for (TChartKind kind : kChartKinds)
        cbChartKind->addItem(Q(ChartKindText(kind)));
    kindLabel->setBuddy(cbChartKind);
    pbChart = new TChartView(this);
    pbChart->setWhatsThis(
        QStringLiteral("The chart of the table. Point at it, or press Left and Right, to read a "
                       "row; click, or press Enter, to select that row in the schedule."));
    laReadout = new QLabel(this);
    laReadout->setObjectName(QStringLiteral("laReadout"));
    laReadout->setAccessibleName(QStringLiteral("Readout"));
    laReadout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    laReadout->setText(QStringLiteral("Point at the chart, or use Left and Right, to read a row."));

    auto* top = new QHBoxLayout;
    top->addWidget(kindLabel);
    top->addWidget(cbChartKind);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pbChart, 1);
    layout->addWidget(laReadout);

    connect(cbChartKind, &QComboBox::currentIndexChanged, this, &TChartPage::cbChartKindChange);
    connect(pbChart, &TChartView::ReadoutChanged, this, &TChartPage::ShowReadout);
    connect(pbChart, &TChartView::RowChosen, this, &TChartPage::SelectRow);
    // Any change in the list's selection is mirrored as highlighted runs on the chart.
    connect(FSchedule->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TChartPage::ScheduleSelectionChange);
}

TChartPage::~TChartPage() = default;

// There are three cases. A null table clears the view before freeing the model. Another table gets
// a new model that the view is switched to before the old one is destroyed. The same table only
// resets the model and keeps the readout.
void TChartPage::SetTable(const TQelTable* table)
{
    if (!table) {
        // The view holds a raw pointer, so it lets go before the model is freed.
        pbChart->SetModel(nullptr);
        FModel.reset();
    } else if (!FModel || &FModel->Table() != table) {
        auto model = std::make_unique<TChartModel>(*table);
        pbChart->SetModel(model.get());
        FModel = std::move(model);
    } else {
        FModel->Reset();
        pbChart->TableChanged();
    }
    ShowSummary();
    ShowReadout();
}

void TChartPage::TableChanged()
{
    if (!FModel)
        return;
    FModel->Reset();
    pbChart->TableChanged();
    ShowSummary();
    ShowReadout();
}

void TChartPage::cbChartKindChange()
{
    // currentIndex is -1 when nothing is current; the clamp keeps the index into kChartKinds
    // valid.
    const int index = std::clamp(cbChartKind->currentIndex(), 0, int(kChartKinds.size()) - 1);
    pbChart->SetKind(kChartKinds[std::size_t(index)]);
    ShowSummary();
}

void TChartPage::ScheduleSelectionChange()
{
    if (!FSchedule)
        return;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (const QItemSelectionRange& range : FSchedule->selectionModel()->selection())
        ranges.emplace_back(std::size_t(range.top()), std::size_t(range.bottom()));
    // Rows selected one by one come as a range each: neighbours make one run.
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    // Sorted ranges are merged when they touch or overlap: (1,1), (2,2), (5,7) and (6,9) become
    // (1,2) and (5,9).
    for (const auto& range : ranges)
        if (!runs.empty() && range.first <= runs.back().second + 1)
            runs.back().second = std::max(runs.back().second, range.second);
        else
            runs.push_back(range);
    pbChart->SetSelection(std::move(runs));
}

void TChartPage::ShowSummary()
{
    // The summary depends on the kind, so it is refreshed when the kind changes as well as when
    // the table does.
    const QString summary = FModel ? Q(FModel->Summary(pbChart->Kind())) : QString();
    pbChart->setAccessibleDescription(summary);
    pbChart->setToolTip(summary);
}

void TChartPage::ShowReadout()
{
    const std::optional<std::size_t> row = pbChart->ReadoutRow();
    // With no readout row the label keeps its last text, at first the pointing hint.
    if (FModel && row)
        ShowValue(laReadout, Q(FModel->ReadoutText(*row)));
}

void TChartPage::SelectRow(std::size_t row)
{
    if (!FSchedule)
        return;
    QAbstractItemModel* model = FSchedule->model();
    // A row beyond the list's rows is ignored.
    if (int(row) >= model->rowCount())
        return;
    const QModelIndex index = model->index(int(row), 0);
    // As a click in the list would: the list's own selection handler updates the commands and
    // the note pane.
    FSchedule->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    FSchedule->scrollTo(index);
}
