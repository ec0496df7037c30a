/*
 * Implements the table window: a tab control with summary, schedule, accumulation, interest-rate,
 * notes and chart pages over one TTableDocument, plus a status bar for file name, state and a
 * padlock. SetDocument hooks the document's listener to this window, so each edit made through the
 * document comes back as a TDocumentChange that DocumentChanged spreads over the pages. The
 * summary and accumulations are only marked stale and are rebuilt when their page is current.
 * FLoading is set while widgets are filled from the document, so their change signals do not write
 * back. The instalment note pane is tied to one row through FNoteRow and is stored before every
 * edit, save or close.
 */
#include "table/TableForm.h"
#include "widgets/AppSettings.h"

#include "engine/CumulativeClass.h"
#include "engine/Utilities.h"
#include "models/EditFieldModel.h"
#include "models/TableSummary.h"
#include "persistence/Cp1252.h"
#include "table/BalanceForm.h"
#include "table/BaselinePane.h"
#include "table/ChartPage.h"
#include "table/ModifyInstalmentForm.h"
#include "table/NewInstalmentForm.h"
#include "table/NewIntRateForm.h"
#include "table/NoteMemo.h"
#include "table/PasswordForm.h"
#include "table/SetBalanceForm.h"
#include "table/TableListModels.h"
#include "widgets/ActionSupport.h"
#include "widgets/AppPrompter.h"
#include "widgets/ColumnPropsForm.h"
#include "widgets/QtText.h"
#include "widgets/nvrzListView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

/// A padlock drawn in the text colour, `side` logical pixels square. Drawn rather than taken from
/// a font or theme: an emoji draws as an empty box where no emoji font is installed, and the
/// icon themes differ in what they call a lock.
QPixmap LockPixmap(const QWidget& widget, int side)
{
    // A theme icon named object-locked is used when the theme has one; the padlock painted below
    // is the fallback.
    const QIcon themed = QIcon::fromTheme(QStringLiteral("object-locked"));
    if (!themed.isNull())
        return themed.pixmap(side, side);
    // The pixmap is allocated in device pixels and tagged with the ratio, so the drawing can use
    // logical coordinates and stay sharp: with side 16 at ratio 2 it holds 32 by 32 pixels.
    const qreal ratio = widget.devicePixelRatioF();
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // The fill has to be transparent, because the Clear mode used for the keyhole erases back to
    // transparency and everything outside the lock must stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = widget.palette().color(QPalette::WindowText);
    // Every coordinate below is a fraction of the side, so the padlock scales with the font height
    // the caller passes in.
    const qreal s = side;
    // The shackle: an arch over the body.
    QPen shackle(ink, s * 0.12);
    painter.setPen(shackle);
    painter.setBrush(Qt::NoBrush);
    QPainterPath arch;
    arch.moveTo(s * 0.30, s * 0.50);
    arch.lineTo(s * 0.30, s * 0.32);
    // The arc's rectangle spans x from 0.30 to 0.70 of the side, so it meets both legs; starting
    // at 180 degrees and sweeping -180 goes over the top, from the left leg to the right one.
    arch.arcTo(QRectF(s * 0.30, s * 0.10, s * 0.40, s * 0.40), 180, -180);
    arch.lineTo(s * 0.70, s * 0.50);
    painter.drawPath(arch);
    // The body, with a keyhole cut out.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(s * 0.18, s * 0.46, s * 0.64, s * 0.46), s * 0.06, s * 0.06);
    // Clear mode makes the ellipse and rectangle that follow erase pixels instead of painting
    // them, so the keyhole is an actual hole in the body.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawEllipse(QPointF(s * 0.5, s * 0.64), s * 0.07, s * 0.07);
    painter.drawRect(QRectF(s * 0.47, s * 0.66, s * 0.06, s * 0.14));
    return pixmap;
}

// The order is the note index used by Memos, MemoPanels, the noteIndex property and the document's
// Texts array.
const std::array<const char*, 5> kNoteCaptions = {"Lender", "Borrower", "Personal Notes",
                                                  "Printable Notes", "Disclaimer"};
// The order must match the values array in RefreshSummary and FSummaryValues. SummaryValue finds
// values by these texts, so renaming one also changes its lookup key.
const std::array<const char*, 18> kSummaryCaptions = {"Kind of amortization",
                                                      "Compounding",
                                                      "Days in a year",
                                                      "Constant interest",
                                                      "Interest rounding",
                                                      "Default month-end day",
                                                      "Day 1",
                                                      "Day 2",
                                                      "Present Value",
                                                      "Future Value",
                                                      "Principal",
                                                      "Interest",
                                                      "Total",
                                                      "Start date",
                                                      "First installment date",
                                                      "Last installment date",
                                                      "Number of installments",
                                                      "Duration"};
// Applies to the lender and borrower memos only; the other three get a MaxLength of 0, which
// DefaultTexts treats as no limit.
constexpr int kPartyNoteLimit = 255;

} // namespace

TfmTable::TfmTable(TPrompter& prompter, TTableHost* host, QWidget* parent)
    : QWidget(parent), FPrompter(prompter), FHost(host)
{
    setObjectName(QStringLiteral("fmTable"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Amortization Table"));
    // Twenty and forty below the minimum that AttachToSubWindow gives the subwindow holding this
    // widget.
    setMinimumSize(kMinWidth - 20, kMinHeight - 40);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setAccessibleName(QStringLiteral("Pages"));
    // The chart page and the status bar below need lvInstalments and BaselinePane, so the pages
    // have to be built first; the actions come before them because the lists and the clipboard
    // check use them.
    BuildActions();
    BuildSummaryPage();
    BuildSchedulePage();
    BuildCumulativesPage();
    BuildIntRatesPage();
    BuildNotesPage();
    tsCharts = new TChartPage(lvInstalments, PageControl);
    PageControl->addTab(tsCharts, QStringLiteral("&Charts"));
    // On the tab bar alone: a style sheet on the page control would restyle every widget of
    // every page through the style sheet machinery, with its caches for each widget.
    PageControl->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));

    RzStatusBar1 = new QStatusBar(this);
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    RzStatusBar1->setSizeGripEnabled(false);
    spFileName = new QLabel(this);
    spFileName->setObjectName(QStringLiteral("spFileName"));
    spFileName->setAccessibleName(QStringLiteral("File name"));
    spFileStatus = new QLabel(this);
    spFileStatus->setObjectName(QStringLiteral("spFileStatus"));
    spFileStatus->setAccessibleName(QStringLiteral("File status"));
    spFileStatus->setMinimumWidth(70);
    gsPassword = new QLabel(this);
    gsPassword->setObjectName(QStringLiteral("gsPassword"));
    // The lock is sized to the label's font height, so it matches the status text beside it.
    gsPassword->setPixmap(LockPixmap(*gsPassword, gsPassword->fontMetrics().height()));
    gsPassword->setAccessibleName(QStringLiteral("Password protected"));
    gsPassword->setVisible(false);
    RzStatusBar1->addWidget(spFileName, 1);
    RzStatusBar1->addPermanentWidget(BaselinePane->StatusLabel());
    RzStatusBar1->addPermanentWidget(spFileStatus);
    RzStatusBar1->addPermanentWidget(gsPassword);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControl, 1);
    layout->addWidget(RzStatusBar1);

    // PageControlChange is not connected until the first show, so this does not yet move focus or
    // refresh anything.
    PageControl->setCurrentWidget(tsInstalments);
    // The first memo is the target of the note actions until a memo gets focus.
    FActiveMemo = Memos[0];
    // The shortcut context of these actions is WidgetShortcut, so Ctrl+C and Ctrl+A act on a list
    // only while that list has the focus.
    for (TnvrzListView* list : {lvInstalments, lvCumulatives, lvIntRates})
        list->addActions({acCopyDataToClipboard, acSelectAllRows});
    // Paste starts out enabled only when the clipboard holds text; afterwards CopyToClipboard
    // enables it.
    miMemoPaste->setEnabled(!QApplication::clipboard()->text().isEmpty());
    resize(760, 460);
}

TfmTable::~TfmTable()
{
    // The listener's callbacks capture this window, so they are removed before it goes.
    if (FDoc)
        FDoc->RemoveListener(FListenerKey);
}

void TfmTable::BuildActions()
{
    BuildPayOffCommands();
    acNewInstalments =
        MakeAction(this, "acNewInstalments", QStringLiteral("&New installments...\tIns"));
    acModifyInstalments = MakeAction(this, "acModifyInstalments",
                                     QStringLiteral("Modify installments...\tShift+Enter"));
    acDeleteInstalments = MakeAction(this, "acDeleteInstalments",
                                     QStringLiteral("&Delete installments...\tShift+Del"));
    acSetBalance = MakeAction(this, "acSetBalance", QStringLiteral("&Bring balance to..."));
    acNewIntRate = MakeAction(this, "acNewIntRate", QStringLiteral("&New interest rate..."));
    acCopyDataToClipboard = MakeAction(this, "acCopyDataToClipboard", QStringLiteral("Data only"));
    acCopyAllToClipboard =
        MakeAction(this, "acCopyAllToClipboard", QStringLiteral("Data and headers"));
    acSelectAllRows = MakeAction(this, "acSelectAllRows", QStringLiteral("Select &all"));
    // Copy and Select all act on the list that has the focus, so the notes keep their own
    // Ctrl+C and Ctrl+A; the actions join the lists below.
    acCopyDataToClipboard->setShortcut(QKeySequence::Copy);
    acSelectAllRows->setShortcut(QKeySequence::SelectAll);
    // WidgetShortcut keeps each shortcut on the widget the action is added to, so it cannot clash
    // with the memos' own editing keys.
    for (QAction* action : {acCopyDataToClipboard, acSelectAllRows})
        action->setShortcutContext(Qt::WidgetShortcut);
    acSaveListLayoutAsDefault =
        MakeAction(this, "acSaveListLayoutAsDefault", QStringLiteral("Save as default"));
    acRestoreListLayoutToDefault =
        MakeAction(this, "acRestoreListLayoutToDefault", QStringLiteral("Restore to default"));
    acSetColumnProperties =
        MakeAction(this, "acSetColumnProperties", QStringLiteral("Column properties..."));
    acSaveNoteAsDefault =
        MakeAction(this, "acSaveNoteAsDefault", QStringLiteral("&Save current note as default"));
    acSaveAllNotesAsDefault =
        MakeAction(this, "acSaveAllNotesAsDefault", QStringLiteral("Sa&ve all notes as default"));
    acResetNoteToDefault =
        MakeAction(this, "acResetNoteToDefault", QStringLiteral("&Reset current note to default"));
    acResetAllNotesToDefault =
        MakeAction(this, "acResetAllNotesToDefault", QStringLiteral("R&eset all notes to default"));
    miMemoUndo = MakeAction(this, "miMemoUndo", QStringLiteral("&Undo"));
    miMemoCut = MakeAction(this, "miMemoCut", QStringLiteral("Cu&t"));
    miMemoCopy = MakeAction(this, "miMemoCopy", QStringLiteral("&Copy"));
    miMemoPaste = MakeAction(this, "miMemoPaste", QStringLiteral("&Paste"));
    miMemoDelete = MakeAction(this, "miMemoDelete", QStringLiteral("&Delete"));
    miMemoSelectAll = MakeAction(this, "miMemoSelectAll", QStringLiteral("Select &all"));

    connect(acNewInstalments, &QAction::triggered, this, &TfmTable::NewInstalments);
    connect(acModifyInstalments, &QAction::triggered, this, &TfmTable::ModifyInstalments);
    connect(acDeleteInstalments, &QAction::triggered, this, &TfmTable::DeleteInstalments);
    connect(acSetBalance, &QAction::triggered, this, &TfmTable::BringBalanceTo);
    connect(acNewIntRate, &QAction::triggered, this, &TfmTable::NewIntRate);
    connect(acCopyDataToClipboard, &QAction::triggered, this, [this] { CopyToClipboard(false); });
    connect(acCopyAllToClipboard, &QAction::triggered, this, [this] { CopyToClipboard(true); });
    // On a page that has no list, ActiveList falls back to lvCumulatives.
    connect(acSelectAllRows, &QAction::triggered, this, [this] { ActiveList()->selectAll(); });
    connect(acSaveListLayoutAsDefault, &QAction::triggered, this,
            [this] { ActiveList()->SaveLayoutToRegistry(); });
    // The restored layout is then recorded in the document under that name, so it becomes part of
    // the table's history like any other layout change.
    connect(acRestoreListLayoutToDefault, &QAction::triggered, this, [this] {
        TnvrzListView* list = ActiveList();
        RestoreListLayout(list);
        StoreLayout(list, "Restore to Default");
    });
    connect(acSetColumnProperties, &QAction::triggered, this, &TfmTable::SetColumnProperties);
    connect(acSaveNoteAsDefault, &QAction::triggered, this, [this] {
        // noteIndex is the 0 to 4 property set on each memo in BuildNotesPage; passing it as both
        // first and last limits the operation to that one note.
        const int index = FActiveMemo->property("noteIndex").toInt();
        SaveNotesAsDefault(index, index);
    });
    // The range 0 to 4 covers all five notes.
    connect(acSaveAllNotesAsDefault, &QAction::triggered, this,
            [this] { SaveNotesAsDefault(0, 4); });
    connect(acResetNoteToDefault, &QAction::triggered, this, [this] {
        const int index = FActiveMemo->property("noteIndex").toInt();
        ResetNotesToDefault(index, index);
    });
    connect(acResetAllNotesToDefault, &QAction::triggered, this,
            [this] { ResetNotesToDefault(0, 4); });
    // After an undo the selection may have changed, so the cut, copy and delete states are worked
    // out again; MemoSelectionChange then also decides Select all.
    connect(miMemoUndo, &QAction::triggered, this, [this] {
        FActiveMemo->undo();
        const bool selected = FActiveMemo->textCursor().hasSelection();
        miMemoCut->setEnabled(selected);
        miMemoCopy->setEnabled(selected);
        miMemoDelete->setEnabled(selected);
        MemoSelectionChange();
    });
    connect(miMemoCut, &QAction::triggered, this, [this] { FActiveMemo->cut(); });
    connect(miMemoCopy, &QAction::triggered, this, [this] { FActiveMemo->copy(); });
    connect(miMemoPaste, &QAction::triggered, this, [this] { FActiveMemo->paste(); });
    connect(miMemoDelete, &QAction::triggered, this,
            [this] { FActiveMemo->textCursor().removeSelectedText(); });
    // With everything selected, Select all has nothing left to do and the selection commands
    // become available.
    connect(miMemoSelectAll, &QAction::triggered, this, [this] {
        FActiveMemo->selectAll();
        miMemoSelectAll->setEnabled(false);
        miMemoCut->setEnabled(true);
        miMemoCopy->setEnabled(true);
        miMemoDelete->setEnabled(true);
    });

    // The same action objects go into every list menu, so enabling one (for example Copy) enables
    // it in all three.
    auto addListMenus = [this](QMenu* menu) {
        QMenu* copy = menu->addMenu(QStringLiteral("Copy selection"));
        copy->addAction(acCopyDataToClipboard);
        copy->addAction(acCopyAllToClipboard);
        menu->addAction(acSelectAllRows);
        menu->addSeparator();
        QMenu* layout = menu->addMenu(QStringLiteral("List layout"));
        layout->addAction(acSaveListLayoutAsDefault);
        layout->addAction(acRestoreListLayoutToDefault);
        layout->addSeparator();
        layout->addAction(acSetColumnProperties);
    };
    pmInstallments = new QMenu(this);
    pmInstallments->setObjectName(QStringLiteral("pmInstallments"));
    pmInstallments->addAction(acNewInstalments);
    pmInstallments->addAction(acModifyInstalments);
    pmInstallments->addAction(acDeleteInstalments);
    pmInstallments->addSeparator();
    pmInstallments->addAction(acSetBalance);
    AddPayOffCommands(pmInstallments);
    pmInstallments->addSeparator();
    addListMenus(pmInstallments);
    pmIntRates = new QMenu(this);
    pmIntRates->setObjectName(QStringLiteral("pmIntRates"));
    pmIntRates->addAction(acNewIntRate);
    pmIntRates->addSeparator();
    addListMenus(pmIntRates);
    pmCumulatives = new QMenu(this);
    pmCumulatives->setObjectName(QStringLiteral("pmCumulatives"));
    addListMenus(pmCumulatives);
    pmNotes = new QMenu(this);
    pmNotes->setObjectName(QStringLiteral("pmNotes"));
    pmNotes->addAction(miMemoUndo);
    pmNotes->addSeparator();
    pmNotes->addAction(miMemoCut);
    pmNotes->addAction(miMemoCopy);
    pmNotes->addAction(miMemoPaste);
    pmNotes->addAction(miMemoDelete);
    pmNotes->addSeparator();
    pmNotes->addAction(miMemoSelectAll);
    pmNotes->addSeparator();
    pmNotes->addAction(acSaveNoteAsDefault);
    pmNotes->addAction(acSaveAllNotesAsDefault);
    pmNotes->addSeparator();
    pmNotes->addAction(acResetNoteToDefault);
    pmNotes->addAction(acResetAllNotesToDefault);
}

void TfmTable::BuildSummaryPage()
{
    tsSummary = new QWidget;
    tsSummary->setObjectName(QStringLiteral("tsSummary"));
    PageControl->addTab(tsSummary, QStringLiteral("&Summary"));
    gbSummary = new QGroupBox(tsSummary);
    gbSummary->setObjectName(QStringLiteral("gbSummary"));
    gbSummary->setAccessibleName(QStringLiteral("Summary"));
    auto* form = new QFormLayout(gbSummary);
    form->setLabelAlignment(Qt::AlignRight);
    edShortDesc = new QLineEdit(gbSummary);
    edShortDesc->setObjectName(QStringLiteral("edShortDesc"));
    // The field refuses input beyond kMaxDescriptionLength; edShortDescChange then applies the
    // table's own rules to what remains.
    edShortDesc->setMaxLength(static_cast<int>(kMaxDescriptionLength));
    edShortDesc->setMinimumWidth(320);
    edShortDesc->setWhatsThis(
        QStringLiteral("A short description of the table, in capitals, of at most 80 characters."));
    auto* laShortDesc = new QLabel(QStringLiteral("Short &description:"), gbSummary);
    laShortDesc->setBuddy(edShortDesc);
    edShortDesc->setAccessibleName(QStringLiteral("Short description"));
    form->addRow(laShortDesc, edShortDesc);
    // One selectable value label is made for each caption and stored at the same index in
    // FSummaryValues, which RefreshSummary fills in the same order.
    for (std::size_t i = 0; i < kSummaryCaptions.size(); ++i) {
        auto* value = new QLabel(gbSummary);
        value->setObjectName(QStringLiteral("laValue%1").arg(i));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAccessibleName(QString::fromLatin1(kSummaryCaptions[i]));
        FSummaryValues[i] = value;
        QString caption = QString::fromLatin1(kSummaryCaptions[i]) + QLatin1Char(':');
        // Index 6 is Day 1, so its label also introduces the pair of semi-monthly days at indexes
        // 6 and 7.
        if (i == 6)
            caption = QStringLiteral("Default semi-monthly installment days: Day 1:");
        auto* label = new QLabel(caption, gbSummary);
        label->setBuddy(value);
        if (i == 8)
            label->setToolTip(QStringLiteral("Initial Amount"));
        form->addRow(label, value);
    }
    laPaidOff = new QLabel(gbSummary);
    laPaidOff->setObjectName(QStringLiteral("laPaidOff"));
    laPaidOff->setAccessibleName(QStringLiteral("Paid off"));
    laPaidOff->setStyleSheet(QStringLiteral("color: #a03000; font-weight: bold;"));
    laPaidOff->setVisible(false);
    form->addRow(laPaidOff);
    // Created without a parent and placed by PlaceBesideOrBelow. Its status label also goes into
    // the status bar in the constructor, so this page has to exist before that.
    BaselinePane = new TBaselinePane;
    connect(BaselinePane, &TBaselinePane::SetAsBaselineRequested, this, &TfmTable::SetAsBaseline);
    PlaceBesideOrBelow(tsSummary, gbSummary, BaselinePane);
}

void TfmTable::BuildSchedulePage()
{
    tsInstalments = new QWidget;
    tsInstalments->setObjectName(QStringLiteral("tsInstalments"));
    PageControl->addTab(tsInstalments, QStringLiteral("A&mortization schedule"));
    auto* splitter = new QSplitter(Qt::Vertical, tsInstalments);
    lvInstalments = new TnvrzListView(splitter);
    lvInstalments->setObjectName(QStringLiteral("lvInstalments"));
    lvInstalments->setAccessibleName(QStringLiteral("Amortization schedule"));
    // RegKey names the registry entry that SaveLayoutToRegistry and LoadLayoutFromRegistry use for
    // this list.
    lvInstalments->RegKey = QStringLiteral("MainListView");
    lvInstalments->SaveFormSize = true;
    // The getter and setter let the schedule's layout carry the window size; sizes read back go
    // through ApplyFormSize, which rejects sizes below the minimum.
    lvInstalments->FormSizeGetter = [this] { return FNormalSize; };
    lvInstalments->FormSizeSetter = [this](QSize size) { ApplyFormSize(size); };
    FScheduleModel = new TScheduleListModel(this);
    lvInstalments->SetListModel(FScheduleModel, TScheduleListModel::FactoryWidths);
    lvInstalments->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvInstalments, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        pmInstallments->popup(lvInstalments->viewport()->mapToGlobal(pos));
    });
    connect(lvInstalments->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfmTable::lvInstalmentsSelectItem);
    // A double click calls ModifyInstalments directly, whatever the action's state; that method
    // checks FCanModify itself.
    connect(lvInstalments, &QAbstractItemView::doubleClicked, this, &TfmTable::ModifyInstalments);
    connect(lvInstalments, &TnvrzListView::ColumnDragged, this,
            [this] { StoreLayout(lvInstalments, "Move Column"); });
    // Remembers which column was right-clicked, so SetColumnProperties opens on it.
    connect(lvInstalments, &TnvrzListView::ColumnRightClicked, this,
            [this](int position) { FColumnPropsPosition = position; });

    auto* notePanel = new QWidget(splitter);
    auto* noteLayout = new QVBoxLayout(notePanel);
    noteLayout->setContentsMargins(0, 2, 0, 0);
    auto* noteLabel = new QLabel(QStringLiteral("Installment &note:"), notePanel);
    moInstalmentNote = new TNoteMemo(notePanel);
    moInstalmentNote->setObjectName(QStringLiteral("moInstalmentNote"));
    moInstalmentNote->setAccessibleName(QStringLiteral("Installment note"));
    moInstalmentNote->MaxLength = static_cast<int>(kMaxNoteBytes);
    // Read-only until LoadNotePane finds exactly one selected row.
    moInstalmentNote->setReadOnly(true);
    moInstalmentNote->setWhatsThis(QStringLiteral(
        "A note kept with the selected installment. Select exactly one row to write it."));
    noteLabel->setBuddy(moInstalmentNote);
    noteLayout->addWidget(noteLabel);
    noteLayout->addWidget(moInstalmentNote);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    // The starting split is 330 to 70; the 4 to 1 stretch keeps about that ratio when the page is
    // resized.
    splitter->setSizes({330, 70});
    auto* layout = new QVBoxLayout(tsInstalments);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    // Each keystroke is stored into the bound row's note. FLoading is set while LoadNotePane fills
    // the pane, so loading a note does not write it back.
    connect(moInstalmentNote, &QPlainTextEdit::textChanged, this, [this] {
        if (!FLoading)
            Guarded(FPrompter, [this] { StoreNotePane(); });
    });
}

void TfmTable::BuildCumulativesPage()
{
    tsCumulatives = new QWidget;
    tsCumulatives->setObjectName(QStringLiteral("tsCumulatives"));
    PageControl->addTab(tsCumulatives, QStringLiteral("Acc&umulations"));
    auto* left = new QWidget(tsCumulatives);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 4, 4);
    cbStartMonth = new QComboBox(left);
    cbStartMonth->setObjectName(QStringLiteral("cbStartMonth"));
    // English month names whatever the locale; index 0 is January, which matches a StartMonth of 0
    // to 11.
    for (int month = 1; month <= 12; ++month)
        cbStartMonth->addItem(QLocale(QLocale::English).standaloneMonthName(month));
    cbStartMonth->setCurrentIndex(0);
    cbStartMonth->setAccessibleName(QStringLiteral("Fiscal year starts"));
    cbStartMonth->setWhatsThis(QStringLiteral(
        "The first month of the fiscal year: quarters, half-years and years start from it."));
    auto* laStart = new QLabel(QStringLiteral("&Fiscal year starts"), left);
    laStart->setBuddy(cbStartMonth);
    clControlBreaks = new QListWidget(left);
    clControlBreaks->setObjectName(QStringLiteral("clControlBreaks"));
    clControlBreaks->setAccessibleName(QStringLiteral("Periods"));
    clControlBreaks->setWhatsThis(
        QStringLiteral("The periods over which interest and principal are added up."));
    // CollectCumulSettings and ApplyCumulSettings address items 0 to 4, so this list must yield at
    // least five items.
    for (std::size_t i = 0; i < ControlBreakNames.size(); ++i) {
        auto* item =
            new QListWidgetItem(QString::fromLatin1(ControlBreakNames[i]), clControlBreaks);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Items from index 3 on start ticked; SetDocument later replaces this with the document's
        // settings.
        item->setCheckState(i >= 3 ? Qt::Checked : Qt::Unchecked);
    }
    auto* laPeriods = new QLabel(QStringLiteral("&Periods"), left);
    laPeriods->setBuddy(clControlBreaks);
    leftLayout->addWidget(laStart);
    leftLayout->addWidget(cbStartMonth);
    leftLayout->addSpacing(8);
    leftLayout->addWidget(laPeriods);
    leftLayout->addWidget(clControlBreaks);
    leftLayout->addStretch();
    clControlBreaks->setMaximumHeight(110);
    left->setFixedWidth(150);

    lvCumulatives = new TnvrzListView(tsCumulatives);
    lvCumulatives->setObjectName(QStringLiteral("lvCumulatives"));
    lvCumulatives->setAccessibleName(QStringLiteral("Accumulations"));
    lvCumulatives->RegKey = QStringLiteral("CumulativesListView");
    FCumulModel = new TCumulListModel(this);
    lvCumulatives->SetListModel(FCumulModel, TCumulListModel::DesignWidths);
    lvCumulatives->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvCumulatives, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        pmCumulatives->popup(lvCumulatives->viewport()->mapToGlobal(pos));
    });
    connect(lvCumulatives, &TnvrzListView::ColumnDragged, this,
            [this] { StoreLayout(lvCumulatives, "Move Column"); });
    connect(lvCumulatives, &TnvrzListView::ColumnRightClicked, this,
            [this](int position) { FColumnPropsPosition = position; });
    auto* layout = new QHBoxLayout(tsCumulatives);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left);
    layout->addWidget(lvCumulatives, 1);
    // Both signals route to StoreCumulSettings, which ignores them while ApplyCumulSettings has
    // FLoading set.
    connect(cbStartMonth, &QComboBox::currentIndexChanged, this, &TfmTable::StoreCumulSettings);
    connect(clControlBreaks, &QListWidget::itemChanged, this, &TfmTable::StoreCumulSettings);
}

void TfmTable::BuildIntRatesPage()
{
    tsIntRates = new QWidget;
    tsIntRates->setObjectName(QStringLiteral("tsIntRates"));
    PageControl->addTab(tsIntRates, QStringLiteral("Interest &rates"));
    lvIntRates = new TnvrzListView(tsIntRates);
    lvIntRates->setObjectName(QStringLiteral("lvIntRates"));
    lvIntRates->setAccessibleName(QStringLiteral("Interest rates"));
    lvIntRates->RegKey = QStringLiteral("IntRatesListView");
    FIntRatesModel = new TIntRatesListModel(this);
    lvIntRates->SetListModel(FIntRatesModel, TIntRatesListModel::DesignWidths);
    lvIntRates->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvIntRates, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        pmIntRates->popup(lvIntRates->viewport()->mapToGlobal(pos));
    });
    connect(lvIntRates, &TnvrzListView::ColumnDragged, this,
            [this] { StoreLayout(lvIntRates, "Move Column"); });
    connect(lvIntRates, &TnvrzListView::ColumnRightClicked, this,
            [this](int position) { FColumnPropsPosition = position; });
    auto* layout = new QVBoxLayout(tsIntRates);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lvIntRates);
}

void TfmTable::BuildNotesPage()
{
    tsNotes = new QWidget;
    tsNotes->setObjectName(QStringLiteral("tsNotes"));
    PageControl->addTab(tsNotes, QStringLiteral("Lender / Borrower / &Notes"));
    auto* outer = new QSplitter(Qt::Horizontal, tsNotes);
    auto* left = new QSplitter(Qt::Vertical, outer);
    auto* right = new QSplitter(Qt::Vertical, outer);
    const std::array<const char*, 5> names = {"moLender", "moBorrower", "moPersonalNotes",
                                              "moPrintableNotes", "moDisclaimer"};
    for (std::size_t i = 0; i < 5; ++i) {
        // Lender and borrower stack in the left column; the other three notes stack in the right.
        auto* box = new QWidget(i < 2 ? left : right);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(0);
        auto* panel = new QLabel(QString::fromLatin1(kNoteCaptions[i]), box);
        panel->setAutoFillBackground(true);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setContentsMargins(4, 2, 4, 2);
        auto* memo = new TNoteMemo(box);
        memo->setObjectName(QString::fromLatin1(names[i]));
        // Actions, MemoEnter and MemoExit read this property to map a memo back to its note and
        // panel.
        memo->setProperty("noteIndex", int(i));
        memo->setAccessibleName(QString::fromLatin1(kNoteCaptions[i]));
        // A limit of 0 leaves the memo unlimited; only the two party notes are capped.
        memo->MaxLength = i < 2 ? kPartyNoteLimit : 0;
        memo->setContextMenuPolicy(Qt::CustomContextMenu);
        panel->setBuddy(memo);
        boxLayout->addWidget(panel);
        boxLayout->addWidget(memo);
        Memos[i] = memo;
        MemoPanels[i] = panel;
        connect(memo, &TNoteMemo::FocusEntered, this, [this, memo] { MemoEnter(memo); });
        connect(memo, &TNoteMemo::FocusLeft, this, [this, memo] { MemoExit(memo); });
        connect(memo, &QPlainTextEdit::selectionChanged, this, &TfmTable::MemoSelectionChange);
        // The memo becomes the active one first, so the menu's actions apply to the memo that was
        // clicked.
        connect(memo, &QWidget::customContextMenuRequested, this, [this, memo](const QPoint& pos) {
            MemoEnter(memo);
            pmNotes->popup(memo->mapToGlobal(pos));
        });
    }
    Memos[0]->setWhatsThis(
        QStringLiteral("The lender's name and address (at most 255 characters)."));
    Memos[1]->setWhatsThis(
        QStringLiteral("The borrower's name and address (at most 255 characters)."));
    Memos[2]->setWhatsThis(QStringLiteral("Your own notes; saved with the table, never printed."));
    Memos[3]->setWhatsThis(QStringLiteral("Notes printed with the table's report."));
    Memos[4]->setWhatsThis(QStringLiteral("A disclaimer printed at the end of the report."));
    // The right-hand column of notes gets four times the left's share of extra width.
    outer->setStretchFactor(0, 1);
    outer->setStretchFactor(1, 4);
    auto* layout = new QVBoxLayout(tsNotes);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(outer);
}

void TfmTable::AttachToSubWindow(QMdiSubWindow* subWindow)
{
    FSubWindow = subWindow;
    subWindow->setMinimumSize(kMinWidth, kMinHeight);
    // The filter is how the window learns of the subwindow's own resizes, which eventFilter
    // records.
    subWindow->installEventFilter(this);
}

bool TfmTable::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes in the normal state count, so maximizing, minimizing or shading leaves the
    // remembered size unchanged.
    if (watched == FSubWindow && event->type() == QEvent::Resize && !FSubWindow->isMaximized() &&
        !FSubWindow->isMinimized() && !FSubWindow->isShaded()) {
        FNormalSize = FSubWindow->size();
        if (FDoc)
            FDoc->SetWindowSize(FNormalSize.height(), FNormalSize.width());
    }
    return QWidget::eventFilter(watched, event);
}

void TfmTable::ApplyFormSize(QSize size)
{
    // A size below the window's minimum comes from a damaged or foreign layout: ignore it.
    if (size.width() < kMinWidth || size.height() < kMinHeight)
        return;
    // Kept even when the subwindow is maximized or minimized and the resize is not applied, so
    // ShowLayouts and StoreLayout still see the requested size.
    FNormalSize = size;
    if (FSubWindow && !FSubWindow->isMaximized() && !FSubWindow->isMinimized())
        FSubWindow->resize(size);
}

void TfmTable::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The connection is made once, at the first show: adding tabs and choosing the start page
    // while building emit currentChanged, and PageControlChange would otherwise run before there
    // is a document.
    if (!FPageSignalConnected) {
        FPageSignalConnected = true;
        connect(PageControl, &QTabWidget::currentChanged, this, &TfmTable::PageControlChange);
    }
}

void TfmTable::FillNewExtras(TQelDocument& document)
{
    // Each list takes its registry layout, or the factory one, before that layout is copied into
    // the new document.
    ApplyFactoryLayouts();
    document.Layouts[std::size_t(TListKind::Schedule)] = lvInstalments->Layout();
    document.Layouts[std::size_t(TListKind::Accumulations)] = lvCumulatives->Layout();
    document.Layouts[std::size_t(TListKind::IntRates)] = lvIntRates->Layout();
    // A new table starts with the user's saved default notes.
    document.Texts = DefaultTexts();
    document.HasWindowData = true;
}

std::array<std::string, kNoteTextCount> TfmTable::DefaultTexts() const
{
    std::array<std::string, kNoteTextCount> texts;
    const QSettings settings = AppSettings();
    for (std::size_t i = 0; i < kNoteTextCount; ++i) {
        // Each note's default comes from the application settings under its NoteNames entry.
        QString text = DefaultNoteSetting(NoteNames[i]).Value(settings);
        // A default written by hand may hold what a table file cannot; keep only what fits.
        if (!IsCp1252Text(text.toStdString()))
            text = Q(Cp1252ToUtf8(Utf8ToCp1252(text.toStdString())));
        const TNoteMemo* memo = Memos[i];
        // A default longer than the memo's cap is cut to MaxLength characters; for example, a
        // 300-character lender default becomes 255, while the uncapped notes are kept whole.
        if (memo->MaxLength > 0 && TNoteMemo::StoredLength(text) > memo->MaxLength)
            text = text.left(memo->MaxLength);
        texts[i] = text.toStdString();
    }
    return texts;
}

void TfmTable::SetDocument(std::unique_ptr<TTableDocument> document)
{
    FDoc = std::move(document);
    // The document asks this window before a change that cannot be undone; the command only goes
    // ahead on OK.
    FDoc->ConfirmUnrecordable = [this](const std::string& command) {
        return ConfirmUnrecordable(command);
    };
    TDocumentListener listener;
    listener.Changed = [this](const TDocumentChange& change) { DocumentChanged(change); };
    listener.ModifiedChanged = [this](bool) { ShowFileState(); };
    listener.FileChanged = [this] { ShowFileState(); };
    // While the window is closing the host is no longer told about history changes.
    listener.HistoryChanged = [this] {
        if (FHost && !FClosing)
            FHost->HistoryChanged(this);
    };
    listener.SavedAs = [this](const std::string& fileName) {
        if (FHost)
            FHost->AddRecentFile(Q(fileName));
    };
    // The key is kept so that the destructor can remove exactly this listener.
    FListenerKey = FDoc->AddListener(std::move(listener));
    AttachBaseline();

    // The models and the chart page hold a pointer into the document's table, which stays valid
    // while FDoc owns the document.
    const TQelTable* table = &FDoc->Table();
    FScheduleModel->SetTable(table);
    FIntRatesModel->SetTable(table);
    ShowLayouts();
    ShowTexts();
    ShowCumulSettings();
    ShowFileState();
    ShowPassword();
    RefreshIntRates();
    RefreshSchedule(0);
    RefreshCumulatives();
    tsCharts->SetTable(table);
    // The summary is built now only if its page is the current one; otherwise it waits for
    // PageControlChange.
    FSummaryStale = true;
    if (PageControl->currentWidget() == tsSummary)
        RefreshSummary();
    // Connected only after ShowTexts has filled the memos, so the first fill is not written back
    // as an edit.
    ConnectMemos();
    // textEdited fires only for the user's typing, not for setText, so RefreshSummary can update
    // the field without this handler running.
    connect(edShortDesc, &QLineEdit::textEdited, this, &TfmTable::edShortDescChange);
    UpdateCommands();
}

void TfmTable::DocumentChanged(const TDocumentChange& change)
{
    // Only rows from FirstRow on are reloaded. Accumulations depend on every row, so they are only
    // marked stale here.
    if (change.FirstRow != TDocumentChange::kNoRows) {
        RefreshSchedule(int(change.FirstRow));
        FCumulativesStale = true;
    }
    // A change to the table as a whole touches the rate list, the padlock and the summary.
    if (change.Table) {
        RefreshIntRates();
        ShowPassword();
        FSummaryStale = true;
    }
    if (change.Texts)
        ShowTexts();
    if (change.Layouts)
        ShowLayouts();
    if (change.CumulSettings)
        ShowCumulSettings();
    if (change.FirstRow != TDocumentChange::kNoRows || change.Table)
        tsCharts->TableChanged();
    // Only the current page is rebuilt now; the stale flags let PageControlChange rebuild the
    // others when they are shown.
    QWidget* page = PageControl->currentWidget();
    if (page == tsSummary && FSummaryStale)
        RefreshSummary();
    else if (page == tsCumulatives && FCumulativesStale)
        RefreshCumulatives();
    // Done after the rows are refreshed, so the pane rebinds to the row that is selected now.
    if (change.FirstRow != TDocumentChange::kNoRows)
        RebindNotePane();
}

void TfmTable::ShowFileState()
{
    if (!FDoc)
        return;
    const QString name = Q(FDoc->FileName());
    // Qt replaces "[*]" with an asterisk while windowModified is set and hides it otherwise.
    setWindowTitle(QFileInfo(name).fileName() + QStringLiteral("[*]"));
    spFileName->setText(name);
    const bool modified = FDoc->Modified();
    // A new file shows New even when it is modified.
    if (FDoc->IsNew())
        spFileStatus->setText(QStringLiteral("New"));
    else if (modified)
        spFileStatus->setText(QStringLiteral("Modified"));
    else
        spFileStatus->clear();
    setWindowModified(modified);
}

void TfmTable::ShowTexts()
{
    // The previous flag is restored rather than cleared, so a caller that was already loading
    // stays in that state.
    const bool wasLoading = FLoading;
    FLoading = true;
    // A memo that already holds its text keeps its cursor and its own undo: it is the one
    // being typed in.
    for (std::size_t i = 0; i < kNoteTextCount; ++i) {
        const QString text = Q(FDoc->Document().Texts[i]);
        if (Memos[i]->StoredText() != text)
            Memos[i]->SetStoredText(text);
    }
    FLoading = wasLoading;
}

void TfmTable::ShowLayouts()
{
    const bool wasLoading = FLoading;
    FLoading = true;
    const TQelDocument& d = FDoc->Document();
    for (const auto& [list, kind] : {std::pair{lvInstalments, TListKind::Schedule},
                                     std::pair{lvCumulatives, TListKind::Accumulations},
                                     std::pair{lvIntRates, TListKind::IntRates}}) {
        TListLayout layout = d.Layout(kind);
        // The window's size is the user's current one, whichever layout the lists show; a
        // layout read with the table sets it only when the window has none yet.
        if (kind == TListKind::Schedule && FNormalSize.isValid()) {
            layout.FormHeight = FNormalSize.height();
            layout.FormWidth = FNormalSize.width();
        }
        // Applies the layout when its columns differ or while the window has no size yet; a layout
        // that differs only in size leaves the window as the user made it.
        if (list->Layout().Columns != layout.Columns || !FNormalSize.isValid())
            list->ApplyLayout(layout);
    }
    // Writes the current size back, so the document holds the window's size and not the size read
    // from the file.
    if (FNormalSize.isValid())
        FDoc->SetWindowSize(FNormalSize.height(), FNormalSize.width());
    FLoading = wasLoading;
}

void TfmTable::ShowCumulSettings()
{
    const TCumulSettings& settings = FDoc->Document().CumulSettings;
    // The controls are updated first; FShownCumulSettings still holds what the list was last built
    // with.
    ApplyCumulSettings(settings);
    const TCumulSettings shown = FShownCumulSettings;
    // Unticking a period only takes its rows out of the list; anything else lists again.
    bool onlyRemoved = shown.StartMonth == settings.StartMonth;
    // Removal-only holds while each break is unchanged or was ticked before. For example, shown
    // breaks 0,0,0,1,1 and new breaks 0,0,0,1,0 qualify; ticking a break that was off does not.
    for (std::size_t i = 0; i < settings.Breaks.size(); ++i)
        onlyRemoved = onlyRemoved && (settings.Breaks[i] == shown.Breaks[i] || shown.Breaks[i]);
    // TControlBreak(i + 1) maps break index 4 to kind 5. If the list is already stale, a full
    // rebuild is pending anyway.
    if (onlyRemoved && !FCumulativesStale) {
        for (std::size_t i = 0; i < settings.Breaks.size(); ++i)
            if (shown.Breaks[i] && !settings.Breaks[i])
                FCumulModel->RemoveKind(TControlBreak(i + 1));
        FShownCumulSettings = settings;
    } else {
        // Rebuilt when the Accumulations page is shown, or at once by DocumentChanged when it is
        // already current.
        FCumulativesStale = true;
    }
}

void TfmTable::ShowPassword()
{
    const bool protectedTable = FDoc->Table().HasPassword();
    gsPassword->setVisible(protectedTable);
    gsPassword->setToolTip(protectedTable ? QStringLiteral("Password protected") : QString());
}

bool TfmTable::ConfirmUnrecordable(const std::string& command)
{
    Q_UNUSED(command);
    return Ask(FPrompter, TMessageType::Warning, QStringLiteral("This change cannot be undone."),
               TMessageButtons::OKCancel) == TMessageAnswer::OK;
}

void TfmTable::ApplyFactoryLayout(TnvrzListView* list)
{
    TListLayout layout;
    QStringList captions;
    std::vector<int> widths;
    std::vector<int> alignments;
    // Lists are matched by identity; any list that is neither the schedule nor the accumulations
    // list gets the interest-rate layout.
    if (list == lvInstalments) {
        captions = TScheduleListModel::FactoryCaptions;
        widths = TScheduleListModel::FactoryWidths;
        alignments = TScheduleListModel::FactoryAlignments;
    } else if (list == lvCumulatives) {
        captions = TCumulListModel::FactoryCaptions;
        widths = TCumulListModel::FactoryWidths;
        alignments = TCumulListModel::FactoryAlignments;
    } else {
        captions = TIntRatesListModel::FactoryCaptions;
        widths = TIntRatesListModel::FactoryWidths;
        alignments = TIntRatesListModel::FactoryAlignments;
    }
    // The factory widths suit a small system font; a larger font widens them in proportion so
    // that a full date still fits its column.
    const double scale =
        std::max(1.0, list->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) / 52.0);
    // The widths scale by the date's advance over 52 pixels, never below 1. At 65 pixels the scale
    // is 1.25, and a factory width of 70 becomes int(87.5 + 0.5), which is 88. Each column's tag
    // is its position in the factory captions.
    for (int tag = 0; tag < captions.size(); ++tag)
        layout.Columns.push_back(TLayoutColumn{tag, captions.at(tag).toStdString(),
                                               int(widths[std::size_t(tag)] * scale + 0.5),
                                               TColumnAlignment(alignments[std::size_t(tag)])});
    list->ApplyLayout(layout);
}

void TfmTable::RestoreListLayout(TnvrzListView* list)
{
    // The factory layout is used only when no layout is stored in the registry.
    if (!list->LoadLayoutFromRegistry())
        ApplyFactoryLayout(list);
}

void TfmTable::ApplyFactoryLayouts()
{
    for (TnvrzListView* list : {lvInstalments, lvIntRates, lvCumulatives})
        RestoreListLayout(list);
}

TCumulSettings TfmTable::CollectCumulSettings() const
{
    TCumulSettings settings;
    // currentIndex is -1 when nothing is chosen; that is read as month 0.
    settings.StartMonth = std::uint8_t(std::max(0, cbStartMonth->currentIndex()));
    // Only the first five periods are read, matching the five entries of Breaks that
    // ApplyCumulSettings writes.
    for (int i = 0; i < 5; ++i)
        settings.Breaks[std::size_t(i)] = clControlBreaks->item(i)->checkState() == Qt::Checked;
    return settings;
}

void TfmTable::ApplyCumulSettings(const TCumulSettings& settings)
{
    const bool wasLoading = FLoading;
    FLoading = true;
    // A month above 11 from a damaged file is shown as the last month.
    cbStartMonth->setCurrentIndex(std::min<int>(settings.StartMonth, 11));
    for (int i = 0; i < 5; ++i)
        clControlBreaks->item(i)->setCheckState(settings.Breaks[std::size_t(i)] ? Qt::Checked
                                                                                : Qt::Unchecked);
    FLoading = wasLoading;
}

void TfmTable::ConnectMemos()
{
    for (std::size_t i = 0; i < kNoteTextCount; ++i)
        connect(Memos[i], &QPlainTextEdit::textChanged, this, [this, i] {
            if (FLoading)
                return;
            // The undo state follows whichever memo is active.
            miMemoUndo->setEnabled(FActiveMemo->document()->isUndoAvailable());
            Guarded(FPrompter, [this, i] {
                // The memo's index is the note's TNoteText value, so every change is stored in the
                // document's matching text.
                FDoc->SetText(TNoteText(i), Memos[i]->StoredText().toStdString());
            });
        });
}

void TfmTable::MemoEnter(TNoteMemo* memo)
{
    FActiveMemo = memo;
    // The panel is found through the memo's noteIndex property; it is shaded and bolded while the
    // memo has the focus.
    QLabel* panel = MemoPanels[std::size_t(memo->property("noteIndex").toInt())];
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(244, 244, 244));
    panel->setPalette(palette);
    QFont font = panel->font();
    font.setBold(true);
    panel->setFont(font);
    miMemoUndo->setEnabled(memo->document()->isUndoAvailable());
    const bool selected = memo->textCursor().hasSelection();
    miMemoCut->setEnabled(selected);
    miMemoCopy->setEnabled(selected);
    miMemoDelete->setEnabled(selected);
    MemoSelectionChange();
}

void TfmTable::MemoExit(TNoteMemo* memo)
{
    QLabel* panel = MemoPanels[std::size_t(memo->property("noteIndex").toInt())];
    // A default QPalette puts the panel back to normal colours.
    panel->setPalette(QPalette());
    QFont font = panel->font();
    font.setBold(false);
    panel->setFont(font);
}

void TfmTable::MemoSelectionChange()
{
    if (!FActiveMemo)
        return;
    const QTextCursor cursor = FActiveMemo->textCursor();
    const bool selected = cursor.hasSelection();
    miMemoCut->setEnabled(selected);
    miMemoCopy->setEnabled(selected);
    miMemoDelete->setEnabled(selected);
    // characterCount includes the closing paragraph separator, so minus 1 gives the text's length:
    // "abc" counts 4, so a selection from 0 to 3 covers all of it and disables Select all.
    const int length = int(FActiveMemo->document()->characterCount()) - 1;
    miMemoSelectAll->setEnabled(cursor.selectionEnd() - cursor.selectionStart() != length);
}

void TfmTable::SaveNotesAsDefault(int first, int last)
{
    QSettings settings = AppSettings();
    // Writes to the application settings only; the document and its history are untouched.
    for (int i = first; i <= last; ++i)
        DefaultNoteSetting(NoteNames[std::size_t(i)])
            .Set(settings, Memos[std::size_t(i)]->StoredText());
}

void TfmTable::ResetNotesToDefault(int first, int last)
{
    const std::array<std::string, kNoteTextCount> defaults = DefaultTexts();
    std::array<std::string, kNoteTextCount> texts = FDoc->Document().Texts;
    // The whole five-text array is passed with only the chosen range replaced, so one SetTexts
    // call makes one history step, named by whether one note or all were reset.
    for (int i = first; i <= last; ++i)
        texts[std::size_t(i)] = defaults[std::size_t(i)];
    Guarded(FPrompter, [&] {
        FDoc->SetTexts(texts,
                       first == last ? "Reset Note to Default" : "Reset All Notes to Default");
    });
}

void TfmTable::RefreshSchedule(int first)
{
    // RowsChanged is called before the model reloads from the same row.
    FScheduleModel->RowsChanged(first);
    FScheduleModel->RefreshFrom(first);
}

void TfmTable::RefreshIntRates()
{
    FIntRatesModel->RefreshFrom(0);
}

void TfmTable::RefreshCumulatives()
{
    if (!FDoc)
        return;
    TBusyCursor busy;
    const TQelTable& table = FDoc->Table();
    // Recorded so that ShowCumulSettings can tell a pure removal from a change that needs a
    // rebuild.
    FShownCumulSettings = FDoc->Document().CumulSettings;
    std::vector<TCumulative> rows;
    // An empty table gives no rows; Count() - 1 would wrap around for an unsigned count of zero.
    if (table.Count() > 0)
        rows = TCumulList(table, 0, table.Count() - 1, FShownCumulSettings).List();
    FCumulModel->SetRows(std::move(rows));
    FCumulativesStale = false;
}

void TfmTable::RefreshSummary()
{
    if (!FDoc)
        return;
    const TTableSummary summary = SummarizeTable(FDoc->Table());
    // The field keeps its cursor while the user types in it.
    const QString shortDesc = Q(summary.ShortDesc);
    // Only a different text is set, so the cursor stays put while the user types; signals are
    // blocked for the set and then restored to their previous state.
    if (edShortDesc->text() != shortDesc) {
        const bool blocked = edShortDesc->blockSignals(true);
        edShortDesc->setText(shortDesc);
        edShortDesc->blockSignals(blocked);
    }
    // The order is kSummaryCaptions's order, so value i goes into the label made for caption i.
    const std::array<QString, 18> values = {Q(summary.AmortTypeText()),
                                            Q(summary.CompoundFreqText()),
                                            Q(summary.DaysInYrText()),
                                            Q(TTableSummary::YesNo(summary.ConstantInt)),
                                            Q(TTableSummary::YesNo(summary.IntRounding)),
                                            QString::number(summary.MonthEndDay),
                                            QString::number(summary.SemiMonthDay1),
                                            QString::number(summary.SemiMonthDay2),
                                            Q(summary.MoneyText(summary.PresentValue)),
                                            Q(summary.MoneyText(summary.FutureValue)),
                                            Q(summary.MoneyText(summary.Principal)),
                                            Q(summary.MoneyText(summary.Interest)),
                                            Q(summary.MoneyText(summary.Total)),
                                            Q(summary.StartDateText()),
                                            Q(summary.FirstInstalDateText()),
                                            Q(summary.LastInstalDateText()),
                                            QString::number(summary.InstalmentCount),
                                            Q(summary.Duration)};
    for (std::size_t i = 0; i < values.size(); ++i)
        ShowValue(FSummaryValues[i], values[i]);
    ShowPaidOff();
    FSummaryStale = false;
}

QString TfmTable::SummaryValue(const QString& caption) const
{
    // The short description is not among the captions, so it is matched separately; a caption that
    // matches nothing gives an empty string.
    if (caption == QStringLiteral("Short description"))
        return edShortDesc->text();
    for (std::size_t i = 0; i < kSummaryCaptions.size(); ++i)
        if (caption == QString::fromLatin1(kSummaryCaptions[i]))
            return FSummaryValues[i]->text();
    return {};
}

void TfmTable::PageControlChange()
{
    // Command states depend on the current page, so they are recomputed first.
    UpdateCommands();
    QWidget* page = PageControl->currentWidget();
    if (page == tsSummary) {
        if (FSummaryStale)
            RefreshSummary();
        edShortDesc->setFocus();
    } else if (page == tsInstalments) {
        lvInstalments->setFocus();
    } else if (page == tsIntRates) {
        lvIntRates->setFocus();
    } else if (page == tsCumulatives) {
        if (FCumulativesStale)
            RefreshCumulatives();
        cbStartMonth->setFocus();
    } else if (page == tsNotes) {
        Memos[0]->setFocus();
    } else if (page == tsCharts) {
        tsCharts->cbChartKind->setFocus();
    }
}

void TfmTable::UpdateCommands()
{
    // Everything starts disabled, so on any page but the schedule the three commands stay off.
    FCanModify = FCanDelete = FCanBringBalance = false;
    if (PageControl->currentWidget() == tsInstalments) {
        const int count = lvInstalments->SelectedCount();
        const int first = lvInstalments->FirstSelectedRow();
        // Modify and delete need at least one selected row, and the first selected row must not be
        // row 0, the start row.
        FCanModify = FCanDelete = count >= 1 && first != 0 && !Reading();
        // Bring balance works on exactly one row, and that row may be row 0.
        FCanBringBalance = count == 1 && !Reading();
    }
    acModifyInstalments->setEnabled(FCanModify);
    acDeleteInstalments->setEnabled(FCanDelete);
    acSetBalance->setEnabled(FCanBringBalance);
    // The host mirrors these states in its own commands; it is skipped while the window is
    // closing.
    if (FHost && !FClosing)
        FHost->SetInstalmentCommands(this, FCanModify, FCanDelete, FCanBringBalance);
}

void TfmTable::FormActivate()
{
    UpdateCommands();
}

void TfmTable::lvInstalmentsSelectItem()
{
    if (FClosing)
        return;
    // Stored before loading, while FNoteRow still names the previously selected row; reversing the
    // order would lose the last keystrokes typed into the pane.
    StoreNotePane();
    UpdateCommands();
    LoadNotePane();
}

void TfmTable::StoreNotePane()
{
    // Nothing is stored when no row is bound or the bound row no longer exists.
    if (!FDoc || FNoteRow < 0 || std::size_t(FNoteRow) >= FDoc->Table().Count())
        return;
    const std::string text = moInstalmentNote->StoredText().toStdString();
    // Only a changed note is written, so moving the selection does not add history steps.
    if (text != FDoc->Table().GetNote(std::size_t(FNoteRow)))
        FDoc->SetNote(std::size_t(FNoteRow), text);
}

void TfmTable::LoadNotePane()
{
    const bool wasLoading = FLoading;
    // FLoading stops SetStoredText's textChanged from storing the note straight back.
    FLoading = true;
    if (FDoc && lvInstalments->SelectedCount() == 1) {
        FNoteRow = lvInstalments->FirstSelectedRow();
        moInstalmentNote->SetStoredText(Q(FDoc->Table().GetNote(std::size_t(FNoteRow))));
        moInstalmentNote->setReadOnly(false);
    } else {
        FNoteRow = -1;
        moInstalmentNote->clear();
        moInstalmentNote->setReadOnly(true);
    }
    FLoading = wasLoading;
}

void TfmTable::RebindNotePane()
{
    const int row = lvInstalments->SelectedCount() == 1 ? lvInstalments->FirstSelectedRow() : -1;
    // When the same row is still bound and its note is unchanged, the pane is left alone, keeping
    // its cursor and undo.
    if (row >= 0 && row == FNoteRow &&
        moInstalmentNote->StoredText().toStdString() == FDoc->Table().GetNote(std::size_t(row)))
        return;
    LoadNotePane();
}

void TfmTable::edShortDescChange(const QString& text)
{
    if (!FDoc)
        return;
    // The cursor is read before the document may rewrite the text, so it can be put back
    // afterwards.
    const int cursor = edShortDesc->cursorPosition();
    Guarded(FPrompter, [&] {
        const QString shown = Q(FDoc->SetShortDesc(text.toStdString()));
        // The field shows what the table keeps: what a table file can hold, in capitals.
        if (edShortDesc->text() != shown || edShortDesc->cursorPosition() != cursor) {
            // For example, typing "abc" shows "ABC" with the cursor kept at 3; a shorter stored
            // text pulls the cursor back to its end.
            const bool blocked = edShortDesc->blockSignals(true);
            edShortDesc->setText(shown);
            edShortDesc->setCursorPosition(std::min<int>(cursor, int(shown.size())));
            edShortDesc->blockSignals(blocked);
        }
    });
}

void TfmTable::StoreCumulSettings()
{
    // Ignored while controls are being filled from the document or when there is no document.
    if (FLoading || !FDoc)
        return;
    Guarded(FPrompter, [this] { FDoc->SetCumulSettings(CollectCumulSettings()); });
}

TnvrzListView* TfmTable::ActiveList() const
{
    QWidget* page = PageControl->currentWidget();
    if (page == tsInstalments)
        return lvInstalments;
    if (page == tsIntRates)
        return lvIntRates;
    // Every page other than the schedule and the rates returns the accumulation list.
    return lvCumulatives;
}

void TfmTable::CopyToClipboard(bool withHeaders)
{
    // Chooses by page like ActiveList, but falls back to the interest-rate list instead.
    TnvrzListView* list = PageControl->currentWidget() == tsInstalments   ? lvInstalments
                          : PageControl->currentWidget() == tsCumulatives ? lvCumulatives
                                                                          : lvIntRates;
    QString text;
    {
        TBusyCursor busy;
        if (withHeaders)
            text = list->HeaderText();
        text += list->SelectionText();
    }
    // With no rows selected and no headers the clipboard keeps its old content.
    if (text.isEmpty())
        return;
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(text);
    // Text has just been put on the clipboard, so the memos' Paste becomes available.
    miMemoPaste->setEnabled(true);
}

void TfmTable::SetColumnProperties()
{
    TnvrzListView* list = ActiveList();
    TfmColumnProperties dialog(this);
    connect(&dialog, &TfmColumnProperties::HelpRequested, this,
            [this](const QString& page) { FHost->ShowHelp(page); });
    dialog.SetList(list);
    // A position remembered from a wider list falls on that list's last column.
    dialog.ShowColumn(std::min(FColumnPropsPosition, list->ColumnCount() - 1));
    // The dialog's changes go into the list itself; only a dialog that reports a change is
    // recorded in the document.
    dialog.exec();
    if (dialog.Changed())
        StoreLayout(list, "Column Properties");
}

void TfmTable::StoreLayout(TnvrzListView* list, const char* name)
{
    if (!FDoc || FLoading)
        return;
    // The list's identity picks the document layout it is stored as.
    const TListKind kind = list == lvInstalments   ? TListKind::Schedule
                           : list == lvCumulatives ? TListKind::Accumulations
                                                   : TListKind::IntRates;
    TListLayout layout = list->Layout();
    // Only the schedule's layout carries the window's size.
    const TListLayout& stored = FDoc->Document().Layout(kind);
    // The stored layout keeps its own window size; the size is updated separately, through
    // SetWindowSize.
    layout.FormHeight = stored.FormHeight;
    layout.FormWidth = stored.FormWidth;
    // Recorded under the given name, such as "Move Column" or "Column Properties".
    Guarded(FPrompter, [&] { FDoc->SetLayout(kind, layout, name); });
}

bool TfmTable::Save()
{
    if (!FDoc)
        return false;
    bool saved = false;
    const bool ok = Guarded(FPrompter, [this, &saved] {
        // The pane is stored first, so a note still being typed is included in what is saved.
        StoreNotePane();
        saved = FDoc->Save();
    });
    // True only when Guarded completed and the document reports the file as saved.
    return ok && saved;
}

bool TfmTable::SaveAs()
{
    if (!FDoc)
        return false;
    bool saved = false;
    const bool ok = Guarded(FPrompter, [this, &saved] {
        StoreNotePane();
        saved = FDoc->SaveAs();
    });
    return ok && saved;
}

bool TfmTable::FormCloseQuery()
{
    // A discarded window closes without asking.
    if (!FDoc || FDiscarding)
        return true;
    bool mayClose = false;
    const bool ok = Guarded(FPrompter, [this, &mayClose] {
        StoreNotePane();
        // Reads the rest of the table before anything is saved.
        ReadToEndBeforeSaving();
        // A reading that failed there discards the window: nothing to ask.
        mayClose = FDiscarding || FDoc->CloseQuery();
    });
    return ok && mayClose;
}

void TfmTable::Discard()
{
    // Set before closing, so FormCloseQuery lets the close through without asking.
    FDiscarding = true;
    if (FSubWindow)
        FSubWindow->close();
    else
        close();
}

void TfmTable::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Granted: tearing the lists down must not reach the table or the command states.
    FClosing = true;
    // The lists' selection changes during teardown then no longer reach lvInstalmentsSelectItem.
    disconnect(lvInstalments->selectionModel(), nullptr, this, nullptr);
    event->accept();
    // The second argument is true when this is the only table window left.
    if (FHost)
        FHost->TableWindowClosing(this, FHost->TableWindowCount() <= 1);
}

void TfmTable::ConnectHelp(TEditDialog* dialog)
{
    connect(dialog, &TEditDialog::HelpRequested, this, [this](const QString& page) {
        if (FHost)
            FHost->ShowHelp(page);
    });
}

void TfmTable::SelectScheduleRows(const std::vector<std::pair<int, int>>& rows)
{
    // The rows moved under the pane's binding: what it held was stored before the edit.
    FNoteRow = -1;
    QAbstractItemModel* model = lvInstalments->model();
    const int last = model->rowCount() - 1;
    QItemSelection selection;
    // Intervals that start past the last row are dropped and ends are clamped: with 6 rows, the
    // interval 3 to 10 becomes 3 to 5.
    for (const auto& [first, end] : rows)
        if (first <= last)
            selection.select(model->index(first, 0),
                             model->index(std::min(end, last), model->columnCount() - 1));
    QItemSelectionModel* select = lvInstalments->selectionModel();
    // Replaces the old selection and extends each interval to whole rows.
    select->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!selection.isEmpty()) {
        const QModelIndex current = model->index(selection.front().top(), 0);
        // NoUpdate moves the current index to the first selected row without changing the
        // selection just made.
        select->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        lvInstalments->scrollTo(current);
    }
    UpdateCommands();
    // LoadNotePane runs with FNoteRow already -1, so the pane binds to the new selection without
    // storing anything into a moved row.
    LoadNotePane();
}

void TfmTable::SelectAfterInsert(const TRowIntervals& selection, const TRowEditResult& result)
{
    // The old intervals are shifted by the rows the edit added from its FirstRow, so the same
    // instalments stay selected.
    SelectScheduleRows(ShiftRows(selection, int(result.FirstRow), int(result.RowsAdded)));
}

void TfmTable::StepHistory(const std::function<std::optional<TDocumentChange>()>& step)
{
    if (!FDoc)
        return;
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        // Stored before the step, while the pane's row still means what it did before the undo or
        // redo.
        StoreNotePane();
        // The pane's row may go or move: it binds again to what is selected afterwards.
        FNoteRow = -1;
        const std::optional<TDocumentChange> change = step();
        if (change && change->FirstRow != TDocumentChange::kNoRows && FDoc->Table().Count() > 0) {
            // The first changed row is selected, clamped to the last row: a change from row 12 in
            // a table of 10 rows selects row 9.
            const int row = int(std::min(change->FirstRow, FDoc->Table().Count() - 1));
            SelectScheduleRows({{row, row}});
        } else {
            LoadNotePane();
        }
    });
}

void TfmTable::Undo()
{
    StepHistory([this] { return FDoc->Undo(); });
}

void TfmTable::Redo()
{
    StepHistory([this] { return FDoc->Redo(); });
}

void TfmTable::NewInstalments()
{
    if (!FDoc || FDoc->Table().Count() == 0)
        return;
    const TQelTable& table = FDoc->Table();
    const int selected = lvInstalments->FirstSelectedRow();
    // The dialog is preset from the first selected row, or from the last row when nothing is
    // selected.
    const std::size_t reference = selected >= 0 ? std::size_t(selected) : table.Count() - 1;
    TfmNewInstalment dialog(FPrompter, this);
    ConnectHelp(&dialog);
    dialog.Preset(table.GetDate(reference), MoneyToUnits(table.GetAmount(reference)),
                  table.GetNominalRate(reference), table.StartDate());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The selection is taken before the edit, while the intervals still point at the rows the user
    // chose.
    const auto selection = lvInstalments->SelectedIntervals();
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        StoreNotePane();
        const TRowEditResult result = FDoc->NewInstalments(dialog.Model());
        // The selected instalments stay selected wherever the new rows pushed them.
        SelectAfterInsert(selection, result);
        // The view scrolls to the first new row, which may lie outside the kept selection.
        if (result.RowsAdded > 0)
            lvInstalments->scrollTo(lvInstalments->model()->index(int(result.FirstRow), 0));
        // Recomputes the commands and rebuilds the current page if it went stale.
        PageControlChange();
    });
}

void TfmTable::ModifyInstalments()
{
    // The double click reaches here even when the command is disabled.
    if (!FCanModify || !FDoc)
        return;
    const auto selection = lvInstalments->SelectedIntervals();
    if (selection.empty())
        return;
    // The dialog is preset from the first selected row, with the selected count.
    const auto first = std::size_t(selection.front().first);
    const TQelTable& table = FDoc->Table();
    TfmModifyInstalment dialog(FPrompter, this);
    ConnectHelp(&dialog);
    dialog.Preset(lvInstalments->SelectedCount(), table.GetDate(first),
                  MoneyToUnits(table.GetAmount(first)), table.GetNominalRate(first),
                  table.StartDate());
    if (dialog.exec() != QDialog::Accepted)
        return;
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        StoreNotePane();
        const auto result = FDoc->ModifyInstalments(dialog.Model(), selection);
        // No result means the document made no change, and the selection is left as it is.
        if (!result)
            return;
        // When the edit moved a row, the row is selected at its new position; otherwise the old
        // intervals are selected again.
        if (result->MovedTo)
            SelectScheduleRows({{int(*result->MovedTo), int(*result->MovedTo)}});
        else
            SelectScheduleRows(selection);
    });
}

void TfmTable::DeleteInstalments()
{
    if (!FCanDelete || !FDoc)
        return;
    const auto selection = lvInstalments->SelectedIntervals();
    if (selection.empty())
        return;
    // The question depends on how many rows are selected.
    const QString question = QString::fromStdString(DeleteQuestion(lvInstalments->SelectedCount()));
    if (Ask(FPrompter, TMessageType::Confirmation, question, TMessageButtons::YesNo) !=
        TMessageAnswer::Yes)
        return;
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        StoreNotePane();
        FDoc->DeleteInstalments(selection);
        // The pane's instalment went with the rows: bind it to none, and select nothing.
        FNoteRow = -1;
        // Rows after the deleted ones have moved, so the selection is cleared instead of kept.
        lvInstalments->selectionModel()->clearSelection();
        LoadNotePane();
        UpdateCommands();
    });
}

void TfmTable::BringBalanceTo()
{
    if (!FCanBringBalance || !FDoc)
        return;
    // UpdateCommands allows this only with exactly one row selected, so the first selected row is
    // that row.
    const int row = lvInstalments->FirstSelectedRow();
    if (row < 0)
        return;
    TfmSetBalance dialog(FPrompter, this);
    ConnectHelp(&dialog);
    // The dialog builds its model from the table and the row; the document then applies that
    // model.
    dialog.Preset(FDoc->Table(), std::size_t(row));
    if (dialog.exec() != QDialog::Accepted)
        return;
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        StoreNotePane();
        FDoc->BringBalanceTo(dialog.Model());
    });
}

void TfmTable::NewIntRate()
{
    if (!FDoc || FDoc->Table().Count() == 0)
        return;
    TfmNewIntRate dialog(FPrompter, this);
    ConnectHelp(&dialog);
    // Presets from the selected rate row, which is -1 when none is selected, and today's date.
    dialog.Preset(FDoc->Table(), lvIntRates->FirstSelectedRow(), FromQDate(QDate::currentDate()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto selection = lvInstalments->SelectedIntervals();
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        StoreNotePane();
        SelectAfterInsert(selection, FDoc->NewIntRate(dialog.Model()));
    });
}

void TfmTable::ShowBalanceAsOf()
{
    if (!FDoc || FDoc->Table().Count() == 0)
        return;
    // The dialog only shows values; nothing is written back to the document.
    TfmBalanceAsOf dialog(FPrompter, FDoc->Table(), FromQDate(QDate::currentDate()), this);
    ConnectHelp(&dialog);
    dialog.exec();
}

void TfmTable::EditPassword()
{
    if (!FDoc)
        return;
    // The dialog starts from the table's current password.
    TfmPassword dialog(FPrompter, FDoc->Table().GetPassword(), this);
    ConnectHelp(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Guarded(FPrompter, [&] { FDoc->EditPassword(dialog.Model()); });
}

void TfmTable::EditProperties()
{
    if (!FDoc || FDoc->Table().Count() == 0 || !FHost)
        return;
    // The host asks for the new properties; no answer means the user cancelled.
    const std::optional<TTableSetupOptionsModel> choice =
        FHost->AskTableProperties(this, FDoc->Table());
    if (!choice)
        return;
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        StoreNotePane();
        // Pages are rebuilt only when EditProperties reports a change.
        if (FDoc->EditProperties(*choice))
            PageControlChange();
    });
}

void TfmTable::Print(bool pdf)
{
    if (!FDoc || FDoc->Table().Count() == 0 || !FHost)
        return;
    TPrintRequest request;
    request.FileName = Q(FDoc->FileName());
    request.Table = &FDoc->Table();
    // Personal notes are never printed.
    const TQelDocument& doc = FDoc->Document();
    // Four of the five notes are sent, leaving out the personal notes.
    request.Notes = {doc.Text(TNoteText::Lender), doc.Text(TNoteText::Borrower),
                     doc.Text(TNoteText::Printable), doc.Text(TNoteText::Disclaimer)};
    // Taken from the controls, which StoreCumulSettings keeps in step with the document.
    request.CumulSettings = CollectCumulSettings();
    request.Comparison = BaselineTexts();
    request.Pdf = pdf;
    FHost->ShowPrintDialog(this, request);
}

void TfmTable::Export()
{
    if (!FDoc || !FHost)
        return;
    const std::optional<TExportChoice> request =
        FHost->AskExport(this, Q(FDoc->FullFileName()), lvInstalments->SelectedCount());
    if (!request)
        return;
    const TExportModel& choice = request->Choice;
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        TExportInput input;
        input.Table = &FDoc->Table();
        // Captions by the columns' identity, whatever order they are shown in.
        for (std::size_t tag = 0; tag < input.Captions.size(); ++tag)
            input.Captions[tag] = lvInstalments->ListModel()->Caption(int(tag)).toStdString();
        input.Sections = choice.Sections();
        input.AllRows = choice.AllRows();
        input.Format = choice.Format();
        // Each selected interval is passed as a pair of first and last row.
        for (const auto& [first, last] : lvInstalments->SelectedIntervals())
            input.SelectedRanges.emplace_back(std::size_t(first), std::size_t(last));
        for (std::size_t i = 0; i < input.Notes.size(); ++i)
            input.Notes[i] = FDoc->Document().Texts[i];
        // Accounting data comes only from the host's export request.
        if (request->Accounting)
            input.Accounting = *request->Accounting;
        // A journal is written only when the choice names one and accounting data is present;
        // every other export goes through the ordinary export with the chosen Xml flag.
        if (const auto journal = choice.Journal(); journal && input.Accounting)
            ExportToFile(choice.OutputFileName(),
                         [&](TOutputBuffer& out) { WriteJournal(out, input, *journal); });
        else
            ExportToFile(choice.OutputFileName(), choice.Xml(), input);
    });
}
