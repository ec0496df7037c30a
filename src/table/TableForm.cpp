#include "table/TableForm.h"
#include "widgets/AppSettings.h"

#include "engine/CumulativeClass.h"
#include "engine/Utilities.h"
#include "models/EditFieldModel.h"
#include "persistence/Cp1252.h"
#include "table/BalanceForm.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const std::array<const char*, 5> kNoteCaptions = {"Lender", "Borrower", "Personal Notes",
                                                  "Printable Notes", "Disclaimer"};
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
constexpr int kPartyNoteLimit = 255;

} // namespace

TfmTable::TfmTable(TPrompter& prompter, TTableFileStore& store, TTableHost* host, QWidget* parent)
    : QWidget(parent), FPrompter(prompter), FStore(store), FHost(host)
{
    setObjectName(QStringLiteral("fmTable"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Amortization Table"));
    setMinimumSize(kMinWidth - 20, kMinHeight - 40);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setAccessibleName(QStringLiteral("Pages"));
    BuildActions();
    BuildSummaryPage();
    BuildSchedulePage();
    BuildCumulativesPage();
    BuildIntRatesPage();
    BuildNotesPage();
    PageControl->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));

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
    gsPassword = new QLabel(QStringLiteral("\U0001F512"), this);
    gsPassword->setObjectName(QStringLiteral("gsPassword"));
    gsPassword->setAccessibleName(QStringLiteral("Password protected"));
    gsPassword->setVisible(false);
    RzStatusBar1->addWidget(spFileName, 1);
    RzStatusBar1->addPermanentWidget(spFileStatus);
    RzStatusBar1->addPermanentWidget(gsPassword);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControl, 1);
    layout->addWidget(RzStatusBar1);

    PageControl->setCurrentWidget(tsInstalments);
    FActiveMemo = Memos[0];
    miMemoPaste->setEnabled(!QApplication::clipboard()->text().isEmpty());
    resize(760, 460);
}

TfmTable::~TfmTable() = default;

void TfmTable::BuildActions()
{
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
    connect(acSaveListLayoutAsDefault, &QAction::triggered, this,
            [this] { ActiveList()->SaveLayoutToRegistry(); });
    connect(acRestoreListLayoutToDefault, &QAction::triggered, this, [this] {
        RestoreListLayout(ActiveList());
        SetModified(true);
    });
    connect(acSetColumnProperties, &QAction::triggered, this, &TfmTable::SetColumnProperties);
    connect(acSaveNoteAsDefault, &QAction::triggered, this, [this] {
        const int index = FActiveMemo->property("noteIndex").toInt();
        SaveNotesAsDefault(index, index);
    });
    connect(acSaveAllNotesAsDefault, &QAction::triggered, this,
            [this] { SaveNotesAsDefault(0, 4); });
    connect(acResetNoteToDefault, &QAction::triggered, this, [this] {
        const int index = FActiveMemo->property("noteIndex").toInt();
        ResetNotesToDefault(index, index);
    });
    connect(acResetAllNotesToDefault, &QAction::triggered, this,
            [this] { ResetNotesToDefault(0, 4); });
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
    connect(miMemoSelectAll, &QAction::triggered, this, [this] {
        FActiveMemo->selectAll();
        miMemoSelectAll->setEnabled(false);
        miMemoCut->setEnabled(true);
        miMemoCopy->setEnabled(true);
        miMemoDelete->setEnabled(true);
    });

    auto addListMenus = [this](QMenu* menu) {
        QMenu* copy = menu->addMenu(QStringLiteral("Copy selection"));
        copy->addAction(acCopyDataToClipboard);
        copy->addAction(acCopyAllToClipboard);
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
    edShortDesc->setMaxLength(static_cast<int>(kMaxDescriptionLength));
    edShortDesc->setMinimumWidth(320);
    edShortDesc->setWhatsThis(
        QStringLiteral("A short description of the table, in capitals, of at most 80 characters."));
    auto* laShortDesc = new QLabel(QStringLiteral("Short &description:"), gbSummary);
    laShortDesc->setBuddy(edShortDesc);
    edShortDesc->setAccessibleName(QStringLiteral("Short description"));
    form->addRow(laShortDesc, edShortDesc);
    for (std::size_t i = 0; i < kSummaryCaptions.size(); ++i) {
        auto* value = new QLabel(gbSummary);
        value->setObjectName(QStringLiteral("laValue%1").arg(i));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAccessibleName(QString::fromLatin1(kSummaryCaptions[i]));
        FSummaryValues[i] = value;
        QString caption = QString::fromLatin1(kSummaryCaptions[i]) + QLatin1Char(':');
        if (i == 6)
            caption = QStringLiteral("Default semi-monthly installment days: Day 1:");
        auto* label = new QLabel(caption, gbSummary);
        label->setBuddy(value);
        if (i == 8)
            label->setToolTip(QStringLiteral("Initial Amount"));
        form->addRow(label, value);
    }
    auto* grid = new QGridLayout(tsSummary);
    grid->addWidget(gbSummary, 1, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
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
    lvInstalments->RegKey = QStringLiteral("MainListView");
    lvInstalments->SaveFormSize = true;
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
    connect(lvInstalments, &QAbstractItemView::doubleClicked, this, &TfmTable::ModifyInstalments);
    connect(lvInstalments, &TnvrzListView::ColumnDragged, this, [this] { SetModified(true); });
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
    moInstalmentNote->setReadOnly(true);
    moInstalmentNote->setWhatsThis(QStringLiteral(
        "A note kept with the selected installment. Select exactly one row to write it."));
    noteLabel->setBuddy(moInstalmentNote);
    noteLayout->addWidget(noteLabel);
    noteLayout->addWidget(moInstalmentNote);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({330, 70});
    auto* layout = new QVBoxLayout(tsInstalments);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    connect(moInstalmentNote, &QPlainTextEdit::textChanged, this, [this] {
        if (!FLoading && FTable)
            SetModified(true);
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
    for (std::size_t i = 0; i < ControlBreakNames.size(); ++i) {
        auto* item =
            new QListWidgetItem(QString::fromLatin1(ControlBreakNames[i]), clControlBreaks);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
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
    connect(lvCumulatives, &TnvrzListView::ColumnDragged, this, [this] { SetModified(true); });
    auto* layout = new QHBoxLayout(tsCumulatives);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left);
    layout->addWidget(lvCumulatives, 1);
    connect(cbStartMonth, &QComboBox::currentIndexChanged, this, &TfmTable::cbStartMonthChange);
    connect(clControlBreaks, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { clControlBreaksChange(clControlBreaks->row(item)); });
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
    connect(lvIntRates, &TnvrzListView::ColumnDragged, this, [this] { SetModified(true); });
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
        memo->setProperty("noteIndex", int(i));
        memo->setAccessibleName(QString::fromLatin1(kNoteCaptions[i]));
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
    subWindow->installEventFilter(this);
}

bool TfmTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FSubWindow && event->type() == QEvent::Resize && !FSubWindow->isMaximized() &&
        !FSubWindow->isMinimized() && !FSubWindow->isShaded())
        FNormalSize = FSubWindow->size();
    return QWidget::eventFilter(watched, event);
}

void TfmTable::ApplyFormSize(QSize size)
{
    // A size below the window's minimum comes from a damaged or foreign layout: ignore it.
    if (size.width() < kMinWidth || size.height() < kMinHeight)
        return;
    FNormalSize = size;
    if (FSubWindow && !FSubWindow->isMaximized() && !FSubWindow->isMinimized())
        FSubWindow->resize(size);
}

void TfmTable::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!FPageSignalConnected) {
        FPageSignalConnected = true;
        connect(PageControl, &QTabWidget::currentChanged, this, &TfmTable::PageControlChange);
    }
}

void TfmTable::SetTable(std::unique_ptr<TQelTable> table)
{
    FTable = std::move(table);
    FScheduleModel->SetTable(FTable.get());
    FIntRatesModel->SetTable(FTable.get());
    setWindowTitle(QFileInfo(Q(FTable->FileName())).fileName() + QStringLiteral("[*]"));
    RefreshIntRates();
    if (FTable->IsNew()) {
        ApplyFactoryLayouts();
        ResetNotesToDefault(0, 4);
        SetNew(true);
        SetModified(true);
    }
    ShowFileName();
    RefreshSchedule(0);
    RefreshCumulatives();
    FSummaryStale = true;
    if (PageControl->currentWidget() == tsSummary)
        RefreshSummary();
    ConnectMemos();
    gsPassword->setVisible(FTable->HasPassword());
    gsPassword->setToolTip(FTable->HasPassword() ? QStringLiteral("Password protected")
                                                 : QString());
    if (!FTable->IsNew())
        SetModified(FTable->Modified());
    connect(edShortDesc, &QLineEdit::textEdited, this, &TfmTable::edShortDescChange);
    UpdateCommands();
}

void TfmTable::ShowFileName()
{
    spFileName->setText(Q(FTable->FileName()));
}

void TfmTable::ApplyFactoryLayout(TnvrzListView* list)
{
    TListLayout layout;
    QStringList captions;
    std::vector<int> widths;
    std::vector<int> alignments;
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
    for (int tag = 0; tag < captions.size(); ++tag)
        layout.Columns.push_back(TLayoutColumn{tag, captions.at(tag).toStdString(),
                                               int(widths[std::size_t(tag)] * scale + 0.5),
                                               TColumnAlignment(alignments[std::size_t(tag)])});
    list->ApplyLayout(layout);
}

void TfmTable::RestoreListLayout(TnvrzListView* list)
{
    if (!list->LoadLayoutFromRegistry())
        ApplyFactoryLayout(list);
}

void TfmTable::ApplyFactoryLayouts()
{
    for (TnvrzListView* list : {lvInstalments, lvIntRates, lvCumulatives})
        RestoreListLayout(list);
}

void TfmTable::ReadExtras(const TQelDocument& document)
{
    if (!document.HasWindowData)
        return;
    FLoading = true;
    for (std::size_t i = 0; i < 5; ++i)
        Memos[i]->SetStoredText(Q(document.Texts[i]));
    lvInstalments->ApplyLayout(document.Layout(TListKind::Schedule));
    lvCumulatives->ApplyLayout(document.Layout(TListKind::Accumulations));
    lvIntRates->ApplyLayout(document.Layout(TListKind::IntRates));
    ApplyCumulSettings(document.CumulSettings);
    FLoading = false;
}

void TfmTable::CollectExtras(TQelDocument& document) const
{
    for (std::size_t i = 0; i < 5; ++i)
        document.Texts[i] = Memos[i]->StoredText().toStdString();
    document.Layouts[0] = lvInstalments->Layout();
    document.Layouts[1] = lvCumulatives->Layout();
    document.Layouts[2] = lvIntRates->Layout();
    // The schedule list fills its window, so its block always carries the window's size.
    document.Layouts[0].FormHeight = FNormalSize.height();
    document.Layouts[0].FormWidth = FNormalSize.width();
    document.Layouts[1].FormHeight = document.Layouts[1].FormWidth = 0;
    document.Layouts[2].FormHeight = document.Layouts[2].FormWidth = 0;
    document.HasWindowData = true;
    document.CumulSettings = CollectCumulSettings();
}

void TfmTable::CopyExtrasFrom(const TfmTable& other)
{
    FLoading = true;
    lvInstalments->CopyLayoutFrom(*other.lvInstalments);
    lvCumulatives->CopyLayoutFrom(*other.lvCumulatives);
    lvIntRates->CopyLayoutFrom(*other.lvIntRates);
    ApplyCumulSettings(other.CollectCumulSettings());
    for (std::size_t i = 0; i < 5; ++i)
        Memos[i]->setPlainText(other.Memos[i]->toPlainText());
    FLoading = false;
}

TCumulSettings TfmTable::CollectCumulSettings() const
{
    TCumulSettings settings;
    settings.StartMonth = std::uint8_t(std::max(0, cbStartMonth->currentIndex()));
    for (int i = 0; i < 5; ++i)
        settings.Breaks[std::size_t(i)] = clControlBreaks->item(i)->checkState() == Qt::Checked;
    return settings;
}

void TfmTable::ApplyCumulSettings(const TCumulSettings& settings)
{
    const bool wasLoading = FLoading;
    FLoading = true;
    cbStartMonth->setCurrentIndex(std::min<int>(settings.StartMonth, 11));
    for (int i = 0; i < 5; ++i)
        clControlBreaks->item(i)->setCheckState(settings.Breaks[std::size_t(i)] ? Qt::Checked
                                                                                : Qt::Unchecked);
    FLoading = wasLoading;
}

void TfmTable::ConnectMemos()
{
    if (FMemosConnected)
        return;
    FMemosConnected = true;
    for (TNoteMemo* memo : Memos)
        connect(memo, &QPlainTextEdit::textChanged, this, [this] {
            if (FLoading)
                return;
            miMemoUndo->setEnabled(FActiveMemo->document()->isUndoAvailable());
            SetModified(true);
        });
}

void TfmTable::MemoEnter(TNoteMemo* memo)
{
    FActiveMemo = memo;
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
    const int length = int(FActiveMemo->document()->characterCount()) - 1;
    miMemoSelectAll->setEnabled(cursor.selectionEnd() - cursor.selectionStart() != length);
}

void TfmTable::SaveNotesAsDefault(int first, int last)
{
    QSettings settings = AppSettings();
    for (int i = first; i <= last; ++i)
        DefaultNoteSetting(NoteNames[std::size_t(i)])
            .Set(settings, Memos[std::size_t(i)]->StoredText());
}

void TfmTable::ResetNotesToDefault(int first, int last)
{
    const QSettings settings = AppSettings();
    for (int i = first; i <= last; ++i) {
        QString text = DefaultNoteSetting(NoteNames[std::size_t(i)]).Value(settings);
        // A default written by hand may hold what a table file cannot; keep only what fits.
        if (!IsCp1252Text(text.toStdString()))
            text = Q(Cp1252ToUtf8(Utf8ToCp1252(text.toStdString())));
        TNoteMemo* memo = Memos[std::size_t(i)];
        if (memo->MaxLength > 0 && TNoteMemo::StoredLength(text) > memo->MaxLength)
            text = text.left(memo->MaxLength);
        memo->SetStoredText(text);
    }
}

void TfmTable::RefreshSchedule(int first)
{
    FScheduleModel->RefreshFrom(first);
}

void TfmTable::RefreshIntRates()
{
    FIntRatesModel->RefreshFrom(0);
}

void TfmTable::RefreshCumulatives()
{
    if (!FTable)
        return;
    TBusyCursor busy;
    std::vector<TCumulative> rows;
    if (FTable->Count() > 0)
        rows = TCumulList(*FTable, 0, FTable->Count() - 1, CollectCumulSettings()).List();
    FCumulModel->SetRows(std::move(rows));
    FCumulativesStale = false;
}

void TfmTable::RefreshSummary()
{
    if (!FTable)
        return;
    const TQelTable& t = *FTable;
    const bool blocked = edShortDesc->blockSignals(true);
    edShortDesc->setText(Q(t.ShortDesc()));
    edShortDesc->blockSignals(blocked);
    const auto yesNo = [](bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); };
    const std::size_t n = t.Count();
    const TInstalment* first = n > 0 ? &t.Rows().front() : nullptr;
    const TInstalment* last = n > 0 ? &t.Rows().back() : nullptr;
    const std::array<QString, 18> values = {
        QString::fromLatin1(AmortTypeNames[std::size_t(t.AmortType())]),
        QString::fromLatin1(FreqNames[std::size_t(t.CompoundFreq())]),
        QString::fromLatin1(DaysInYearNames[std::size_t(t.DaysInYr())]),
        yesNo(t.ConstantInt()),
        yesNo(t.IntRounding()),
        QString::number(t.MonthEndDay()),
        QString::number(t.SemiMonthDay1()),
        QString::number(t.SemiMonthDay2()),
        first ? Q(first->BalanceText()) : QString(),
        last ? Q(last->BalanceText()) : QString(),
        last ? Q(last->PrincToDateText()) : QString(),
        last ? Q(last->IntToDateText()) : QString(),
        last ? Q(last->TotalToDateText()) : QString(),
        first ? Q(first->DateText()) : QString(),
        n >= 2 ? Q(t.Rows()[1].DateText()) : QStringLiteral("N/A"),
        n >= 2 ? Q(last->DateText()) : QStringLiteral("N/A"),
        QString::number(n > 0 ? n - 1 : 0),
        Q(t.DurationText())};
    for (std::size_t i = 0; i < values.size(); ++i)
        FSummaryValues[i]->setText(values[i]);
    FSummaryStale = false;
}

QString TfmTable::SummaryValue(const QString& caption) const
{
    if (caption == QStringLiteral("Short description"))
        return edShortDesc->text();
    for (std::size_t i = 0; i < kSummaryCaptions.size(); ++i)
        if (caption == QString::fromLatin1(kSummaryCaptions[i]))
            return FSummaryValues[i]->text();
    return {};
}

void TfmTable::PageControlChange()
{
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
    }
}

void TfmTable::UpdateCommands()
{
    FCanModify = FCanDelete = FCanBringBalance = false;
    if (PageControl->currentWidget() == tsInstalments) {
        const int count = lvInstalments->SelectedCount();
        const int first = lvInstalments->FirstSelectedRow();
        FCanModify = FCanDelete = count >= 1 && first != 0;
        FCanBringBalance = count == 1;
    }
    acModifyInstalments->setEnabled(FCanModify);
    acDeleteInstalments->setEnabled(FCanDelete);
    acSetBalance->setEnabled(FCanBringBalance);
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
    StoreNotePane();
    UpdateCommands();
    LoadNotePane();
}

void TfmTable::StoreNotePane()
{
    if (!FTable || FNoteRow < 0 || std::size_t(FNoteRow) >= FTable->Count())
        return;
    const std::string text = moInstalmentNote->StoredText().toStdString();
    if (text != FTable->GetNote(std::size_t(FNoteRow)))
        FTable->SetNote(std::size_t(FNoteRow), text);
}

void TfmTable::LoadNotePane()
{
    FLoading = true;
    if (FTable && lvInstalments->SelectedCount() == 1) {
        FNoteRow = lvInstalments->FirstSelectedRow();
        moInstalmentNote->SetStoredText(Q(FTable->GetNote(std::size_t(FNoteRow))));
        moInstalmentNote->setReadOnly(false);
    } else {
        FNoteRow = -1;
        moInstalmentNote->clear();
        moInstalmentNote->setReadOnly(true);
    }
    FLoading = false;
}

void TfmTable::edShortDescChange(const QString& text)
{
    if (!FTable)
        return;
    // Keep only what a table file can hold, in capitals, at most 80 characters.
    std::string value = text.toStdString();
    if (!IsCp1252Text(value))
        value = Cp1252ToUtf8(Utf8ToCp1252(value));
    value = Utf8Prefix(UpperCaseCp1252(value), kMaxDescriptionLength);
    const QString shown = Q(value);
    if (shown != text) {
        const int cursor = edShortDesc->cursorPosition();
        const bool blocked = edShortDesc->blockSignals(true);
        edShortDesc->setText(shown);
        edShortDesc->setCursorPosition(std::min<int>(cursor, int(shown.size())));
        edShortDesc->blockSignals(blocked);
    }
    TTableSettings settings = FTable->Settings();
    settings.ShortDesc = value;
    FTable->SetSettings(settings);
    SetModified(true);
}

void TfmTable::cbStartMonthChange()
{
    if (FLoading || !FTable)
        return;
    RefreshCumulatives();
    SetModified(true);
}

void TfmTable::clControlBreaksChange(int row)
{
    if (FLoading || !FTable || row < 0)
        return;
    if (clControlBreaks->item(row)->checkState() == Qt::Checked)
        RefreshCumulatives();
    else
        FCumulModel->RemoveKind(TControlBreak(row + 1));
    SetModified(true);
}

TnvrzListView* TfmTable::ActiveList() const
{
    QWidget* page = PageControl->currentWidget();
    if (page == tsInstalments)
        return lvInstalments;
    if (page == tsIntRates)
        return lvIntRates;
    return lvCumulatives;
}

void TfmTable::CopyToClipboard(bool withHeaders)
{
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
    if (text.isEmpty())
        return;
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(text);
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
    dialog.exec();
    if (dialog.Changed())
        SetModified(true);
}

void TfmTable::SetModified(bool flag)
{
    if (!FTable || flag == FTable->Modified())
        return;
    if (!flag)
        spFileStatus->clear();
    else if (!FTable->IsNew())
        spFileStatus->setText(QStringLiteral("Modified"));
    FTable->SetModified(flag);
    setWindowModified(flag);
}

void TfmTable::SetNew(bool flag)
{
    if (!FTable)
        return;
    FTable->SetIsNew(flag);
    if (flag)
        spFileStatus->setText(QStringLiteral("New"));
}

bool TfmTable::Save()
{
    if (!FTable)
        return false;
    bool saveAs = FTable->IsNew();
    if (!saveAs && FTable->Version() < kQelVersion) {
        const QString name = Q(FTable->FileName());
        const TMessageAnswer answer = Ask(
            FPrompter, TMessageType::Confirmation,
            QStringLiteral("Table \"%1\" was created with an older version of Tallyrate. Once this "
                           "table is saved with the current version, the original version will "
                           "not be able to open it again. You can save it under a different name "
                           "or in a different location to preserve its original format.\r\n\n"
                           "Save \"%1\" under its current name?")
                .arg(name),
            TMessageButtons::YesNoCancel);
        if (answer == TMessageAnswer::Cancel)
            return false;
        saveAs = answer == TMessageAnswer::No;
    }
    return saveAs ? SaveAs() : WriteTableFile();
}

bool TfmTable::SaveAs()
{
    if (!FTable)
        return false;
    const QString current = Q(FTable->FileName());
    TFileDialogOptions options;
    options.Title = "Save As";
    options.Filter = "Tallyrate files (*.qel)|*.qel|All files (*.*)|*.*";
    options.DefaultExt = "qel";
    options.FileName = FullFileName().toStdString();
    const std::optional<std::string> chosen = FPrompter.AskSaveFileName(options);
    if (!chosen)
        return false;
    const QString full = QFileInfo(Q(*chosen)).absoluteFilePath();
    FTable->SetFileName(full.toStdString());
    if (!WriteTableFile()) {
        // A failed save keeps the name the table had, so the next Save does not silently aim
        // at the path that just failed.
        FTable->SetFileName(current.toStdString());
        return false;
    }
    setWindowTitle(QFileInfo(full).fileName() + QStringLiteral("[*]"));
    if (FHost)
        FHost->AddRecentFile(full);
    ShowFileName();
    return true;
}

bool TfmTable::WriteTableFile()
{
    bool written = false;
    const bool ok = Guarded(FPrompter, [this, &written] {
        TBusyCursor busy;
        StoreNotePane();
        // The document borrows the table for the write and always gives it back.
        const bool confirmed = [this] {
            TQelDocument document;
            CollectExtras(document);
            document.Table = std::move(*FTable);
            struct TGiveBack
            {
                TQelDocument& Document;
                TQelTable& Table;
                ~TGiveBack() { Table = std::move(Document.Table); }
            } giveBack{document, *FTable};
            const std::vector<std::string> warnings = SaveWarnings(document);
            if (!warnings.empty()) {
                QStringList lines;
                for (const std::string& warning : warnings)
                    lines << Q(warning);
                if (Ask(FPrompter, TMessageType::Warning,
                        lines.join(QLatin1Char('\n')) +
                            QStringLiteral("\n\nSave the table anyway?"),
                        TMessageButtons::YesNo) != TMessageAnswer::Yes)
                    return false;
            }
            FStore.Write(document, document.Table.FileName());
            return true;
        }();
        if (!confirmed)
            return;
        // The file now holds the current format; the older-version question is answered.
        FTable->SetVersion(kQelVersion);
        SetModified(false);
        SetNew(false);
        written = true;
    });
    return ok && written;
}

bool TfmTable::FormCloseQuery()
{
    if (!FTable || !FTable->Modified() || FDiscarding)
        return true;
    StoreNotePane();
    const TMessageAnswer answer =
        Ask(FPrompter, TMessageType::Confirmation,
            QStringLiteral("Table \"%1\" has changed!\r\nSave it before closing?")
                .arg(Q(FTable->FileName())),
            TMessageButtons::YesNoCancel);
    if (answer == TMessageAnswer::Cancel)
        return false;
    if (answer == TMessageAnswer::Yes)
        return Save();
    return true;
}

void TfmTable::Discard()
{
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
    disconnect(lvInstalments->selectionModel(), nullptr, this, nullptr);
    event->accept();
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

void TfmTable::FollowUp(std::size_t from)
{
    FTable->Recalculate(from);
    RefreshSchedule(int(from));
    RefreshIntRates();
    SetModified(true);
    FCumulativesStale = true;
    FSummaryStale = true;
}

void TfmTable::SelectScheduleRows(const std::vector<std::pair<int, int>>& rows)
{
    // The rows moved under the pane's binding: what it held was stored before the edit.
    FNoteRow = -1;
    QAbstractItemModel* model = lvInstalments->model();
    const int last = model->rowCount() - 1;
    QItemSelection selection;
    for (const auto& [first, end] : rows)
        if (first <= last)
            selection.select(model->index(first, 0),
                             model->index(std::min(end, last), model->columnCount() - 1));
    QItemSelectionModel* select = lvInstalments->selectionModel();
    select->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!selection.isEmpty()) {
        const QModelIndex current = model->index(selection.front().top(), 0);
        select->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        lvInstalments->scrollTo(current);
    }
    UpdateCommands();
    LoadNotePane();
}

void TfmTable::InsertRows(const std::function<std::size_t()>& apply,
                          const std::function<void(std::size_t first, int added)>& after)
{
    const auto selection = lvInstalments->SelectedIntervals();
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        StoreNotePane();
        const std::size_t before = FTable->Count();
        const std::size_t first = apply();
        const int added = int(FTable->Count() - before);
        FollowUp(first);
        // The selected instalments stay selected wherever the new rows pushed them.
        SelectScheduleRows(ShiftRows(selection, int(first), added));
        if (after)
            after(first, added);
    });
}

void TfmTable::NewInstalments()
{
    if (!FTable || FTable->Count() == 0)
        return;
    const int selected = lvInstalments->FirstSelectedRow();
    const std::size_t reference = selected >= 0 ? std::size_t(selected) : FTable->Count() - 1;
    TfmNewInstalment dialog(FPrompter, this);
    ConnectHelp(&dialog);
    dialog.Preset(FTable->GetDate(reference), MoneyToUnits(FTable->GetAmount(reference)),
                  FTable->GetNominalRate(reference), FTable->StartDate());
    if (dialog.exec() != QDialog::Accepted)
        return;
    InsertRows([&] { return dialog.Model().Apply(*FTable); },
               [this](std::size_t first, int added) {
                   if (added > 0)
                       lvInstalments->scrollTo(lvInstalments->model()->index(int(first), 0));
                   PageControlChange();
               });
}

void TfmTable::ModifyInstalments()
{
    // The double click reaches here even when the command is disabled.
    if (!FCanModify || !FTable)
        return;
    const auto selection = lvInstalments->SelectedIntervals();
    if (selection.empty())
        return;
    const auto first = std::size_t(selection.front().first);
    TfmModifyInstalment dialog(FPrompter, this);
    ConnectHelp(&dialog);
    dialog.Preset(lvInstalments->SelectedCount(), FTable->GetDate(first),
                  MoneyToUnits(FTable->GetAmount(first)), FTable->GetNominalRate(first),
                  FTable->StartDate());
    if (dialog.exec() != QDialog::Accepted)
        return;
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        StoreNotePane();
        const auto result = dialog.Model().Apply(*FTable, selection);
        if (!result)
            return;
        FollowUp(result->RecalcFrom);
        if (result->MovedTo)
            SelectScheduleRows({{int(*result->MovedTo), int(*result->MovedTo)}});
        else
            SelectScheduleRows(selection);
    });
}

void TfmTable::DeleteInstalments()
{
    if (!FCanDelete || !FTable)
        return;
    const auto selection = lvInstalments->SelectedIntervals();
    if (selection.empty())
        return;
    const QString question = QString::fromStdString(DeleteQuestion(lvInstalments->SelectedCount()));
    if (Ask(FPrompter, TMessageType::Confirmation, question, TMessageButtons::YesNo) !=
        TMessageAnswer::Yes)
        return;
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        // The pane's instalment goes with the rows: bind it to none, then select nothing.
        FNoteRow = -1;
        lvInstalments->selectionModel()->clearSelection();
        LoadNotePane();
        FollowUp(DeleteSelectedRows(*FTable, selection));
        UpdateCommands();
    });
}

void TfmTable::BringBalanceTo()
{
    if (!FCanBringBalance || !FTable)
        return;
    const int row = lvInstalments->FirstSelectedRow();
    if (row < 0)
        return;
    TfmSetBalance dialog(FPrompter, this);
    ConnectHelp(&dialog);
    dialog.Preset(*FTable, std::size_t(row));
    if (dialog.exec() != QDialog::Accepted)
        return;
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        StoreNotePane();
        dialog.Model().Apply(*FTable);
        RefreshSchedule(row);
        // Rates do not change, but recalculating the last row rebuilds the rate list's tail.
        RefreshIntRates();
        SetModified(true);
        FCumulativesStale = true;
        FSummaryStale = true;
    });
}

void TfmTable::NewIntRate()
{
    if (!FTable || FTable->Count() == 0)
        return;
    TfmNewIntRate dialog(FPrompter, this);
    ConnectHelp(&dialog);
    dialog.Preset(*FTable, lvIntRates->FirstSelectedRow(), FromQDate(QDate::currentDate()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    InsertRows([&] { return dialog.Model().Apply(*FTable); });
}

void TfmTable::ShowBalanceAsOf()
{
    if (!FTable || FTable->Count() == 0)
        return;
    TfmBalanceAsOf dialog(FPrompter, *FTable, FromQDate(QDate::currentDate()), this);
    ConnectHelp(&dialog);
    dialog.exec();
}

void TfmTable::EditPassword()
{
    if (!FTable)
        return;
    TfmPassword dialog(FPrompter, FTable->GetPassword(), this);
    ConnectHelp(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!dialog.Model().Apply(*FTable))
        return;
    gsPassword->setVisible(FTable->HasPassword());
    gsPassword->setToolTip(FTable->HasPassword() ? QStringLiteral("Password protected")
                                                 : QString());
    SetModified(true);
}

void TfmTable::EditProperties()
{
    if (!FTable || FTable->Count() == 0)
        return;
    if (!FHost)
        return;
    const std::optional<TTableSetupOptionsModel> choice = FHost->AskTableProperties(this, *FTable);
    if (!choice)
        return;
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        const auto result = choice->Apply(*FTable);
        if (result.Modified)
            SetModified(true);
        // Settings that change no figure (the kind, or the days while the constant factor is
        // off) still show on the summary.
        FSummaryStale = true;
        if (result.NeedsRecalc) {
            StoreNotePane();
            FTable->Recalculate(1);
            RefreshSchedule(0);
            RefreshIntRates();
            FCumulativesStale = true;
            PageControlChange();
        } else if (PageControl->currentWidget() == tsSummary) {
            RefreshSummary();
        }
    });
}

void TfmTable::Print()
{
    if (!FTable || FTable->Count() == 0 || !FHost)
        return;
    TPrintRequest request;
    request.FileName = Q(FTable->FileName());
    request.Table = FTable.get();
    // Personal notes are never printed.
    request.Memos = {Memos[0], Memos[1], Memos[3], Memos[4]};
    request.CumulSettings = CollectCumulSettings();
    FHost->ShowPrintDialog(this, request);
}

QString TfmTable::FullFileName() const
{
    // A new table's provisional name lives in the default table folder.
    const QString name = Q(FTable->FileName());
    if (QFileInfo(name).isRelative())
        return QDir(FHost ? FHost->DefaultFolder() : QString()).filePath(name);
    return name;
}

void TfmTable::Export()
{
    if (!FTable || !FHost)
        return;
    const std::optional<TExportChoice> request =
        FHost->AskExport(this, FullFileName(), lvInstalments->SelectedCount());
    if (!request)
        return;
    const TExportModel& choice = request->Choice;
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        if (FSummaryStale)
            RefreshSummary();
        TExportInput input;
        input.Table = FTable.get();
        input.ShortDesc = edShortDesc->text().toStdString();
        // Captions by the columns' identity, whatever order they are shown in.
        for (std::size_t tag = 0; tag < input.Captions.size(); ++tag)
            input.Captions[tag] = lvInstalments->ListModel()->Caption(int(tag)).toStdString();
        input.Sections = choice.Sections();
        input.AllRows = choice.AllRows();
        input.Format = choice.Format();
        for (const auto& [first, last] : lvInstalments->SelectedIntervals())
            input.SelectedRanges.emplace_back(std::size_t(first), std::size_t(last));
        for (std::size_t i = 0; i < input.Notes.size(); ++i)
            input.Notes[i] = Memos[i]->StoredText().toStdString();
        if (request->Accounting)
            input.Accounting = *request->Accounting;
        ExportToFile(choice.OutputFileName(), choice.Xml(), input);
    });
}
