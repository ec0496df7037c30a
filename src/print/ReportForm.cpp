/*
 * The print-table dialog: it lets the user choose the report's sections, the fiscal-year month and
 * the periods for accumulations, the first and last row, and the paper, then previews, prints or
 * exports the report as PDF. Every control's state is read back into a fresh TReportModel by
 * Selection, and the model's rules decide which dependent controls are enabled and what report
 * request is built. SetTable feeds one table to two lazy row-date models behind the From and To
 * lists. Saved defaults live in QSettings under the report default group and are written by
 * miSaveAsDefaultClick and read back by miRestoreToDefaultClick.
 */
#include "print/ReportForm.h"
#include "widgets/AppSettings.h"

#include "engine/TableClass.h"
#include "print/MainReport.h"
#include "widgets/AppPrompter.h"

#include <QAbstractListModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

#include <filesystem>
#include <optional>

/// The dates of a table's rows, read when shown: a list of millions of rows costs nothing.
class TRowDateListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // Resetting around the swap makes attached views drop their rows and ask rowCount again; only
    // the pointer is kept, so the table has to stay alive while a list can show it, or be replaced
    // with nullptr first.
    void SetTable(const TQelTable* table)
    {
        beginResetModel();
        FTable = table;
        endResetModel();
    }
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: any valid parent has no children, and a null table gives an empty list.
        return parent.isValid() || !FTable ? 0 : int(FTable->Count());
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the display text is served; every other role gets an empty QVariant, so a row costs
        // one DateText call when it is drawn.
        if (!FTable || !index.isValid() || role != Qt::DisplayRole)
            return {};
        return QString::fromStdString(FTable->DateText(std::size_t(index.row())));
    }

private:
    const TQelTable* FTable = nullptr;
};

namespace {

// Index order is the fiscal-month index: cbFyMonth takes its items from this table, so index 0 is
// January, and FyMonth is stored and restored as that index.
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
// The five loops over clPeriods use index i both for the list item and for Periods[i], so this
// order and that count must stay in step.
const char* const kPeriods[] = {"Month", "Quarter", "Half-year", "Year", "Final"};

// Builds a From or To list over a row-date model with a fixed width of about twelve characters.
QComboBox* RangeList(QWidget* parent, const char* name, TRowDateListModel* model)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    // Sizing to the contents would read every row's date.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(12);
    // Uniform item sizes let the view measure one row and use it for all, so opening the popup
    // never asks every row for its date.
    auto* view = new QListView(list);
    view->setUniformItemSizes(true);
    list->setView(view);
    list->setModel(model);
    list->setMaxVisibleItems(12);
    return list;
}

} // namespace

// Builds every control, lays them out, connects the handlers, and last calls FormCreate, which
// needs all the controls to exist.
TfmReport::TfmReport(TPrompter& prompter, QWidget* parent)
    : TEditDialog(prompter, parent, QStringLiteral("printing.html"))
{
    setObjectName(QStringLiteral("TfmReport"));
    setWindowTitle(QStringLiteral("Print Table"));

    // Every box starts checked; the boxes that must not are unchecked right after they are made.
    const auto check = [this](const char* name, const char* caption, const char* help) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(true);
        box->setWhatsThis(QString::fromLatin1(help));
        return box;
    };
    ckTitlePage = check("ckTitlePage", "Title page",
                        "Prints a title page with the lender, the borrower, the printable notes "
                        "and the disclaimer.");
    ckSummary = check("ckSummary", "Summary",
                      "Prints the table summary with the history of interest rates.");
    ckAmortSched = check("ckAmortSched", "Amortization schedule",
                         "Prints the installments of the amortization period below.");
    rbSimpleAmortSched = new QRadioButton(QStringLiteral("Simple"), this);
    rbSimpleAmortSched->setObjectName(QStringLiteral("rbSimpleAmortSched"));
    rbSimpleAmortSched->setChecked(true);
    rbSimpleAmortSched->setWhatsThis(
        QStringLiteral("The schedule's main columns, on upright pages."));
    rbExtendedAmortSched = new QRadioButton(QStringLiteral("Extended"), this);
    rbExtendedAmortSched->setObjectName(QStringLiteral("rbExtendedAmortSched"));
    rbExtendedAmortSched->setWhatsThis(QStringLiteral(
        "Every column of the schedule, with days, rates and factors, on pages printed across."));
    ckAccumulations = check("ckAccumulations", "Accumulations",
                            "Prints the interest and principal summed by period over the "
                            "amortization period below.");
    laFyMonth = new QLabel(QStringLiteral("Fiscal year starts"), this);
    cbFyMonth = new QComboBox(this);
    cbFyMonth->setObjectName(QStringLiteral("cbFyMonth"));
    for (const char* month : kMonths)
        cbFyMonth->addItem(QString::fromLatin1(month));
    cbFyMonth->setMaxVisibleItems(12);
    cbFyMonth->setWhatsThis(QStringLiteral("The first month of the fiscal year."));
    laFyMonth->setBuddy(cbFyMonth);
    laPeriods = new QLabel(QStringLiteral("Periods"), this);
    clPeriods = new QListWidget(this);
    clPeriods->setObjectName(QStringLiteral("clPeriods"));
    for (const char* period : kPeriods) {
        auto* item = new QListWidgetItem(QString::fromLatin1(period), clPeriods);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    clPeriods->setWhatsThis(QStringLiteral("The periods to sum the installments by."));
    // Sizes the list to exactly five rows plus its frame, e.g. rows of 18 pixels and a 1-pixel
    // frame give 18 * 5 + 2 + 2 = 94 pixels, so all periods show without a scroll bar.
    clPeriods->setFixedHeight(clPeriods->sizeHintForRow(0) * 5 + 2 * clPeriods->frameWidth() + 2);
    laPeriods->setBuddy(clPeriods);
    // A list reads only its own name to a screen reader, never its label's.
    clPeriods->setAccessibleName(QStringLiteral("Periods"));
    ckCharts = check("ckCharts", "Charts",
                     "Prints the charts of the whole table: balance, interest and principal to "
                     "date, each installment, and the nominal rate, two to a page.");
    // Charts starts at the model's built-in default instead of the checked state the helper gives.
    ckCharts->setChecked(TReportModel().Charts);
    // Hidden, yet still read by Selection and set by ShowChoices, so its checked state still
    // travels through the model and the saved defaults.
    ckPrintInColor = check("ckPrintInColor", "Print in color", "");
    ckPrintInColor->setVisible(false);
    FFromDates = new TRowDateListModel(this);
    FToDates = new TRowDateListModel(this);
    laAmortPeriod = new QLabel(QStringLiteral("Amortization period"), this);
    laFrom = new QLabel(QStringLiteral("From"), this);
    cbFrom = RangeList(this, "cbFrom", FFromDates);
    cbFrom->setWhatsThis(QStringLiteral("The first row printed."));
    laFrom->setBuddy(cbFrom);
    laTo = new QLabel(QStringLiteral("To"), this);
    cbTo = RangeList(this, "cbTo", FToDates);
    cbTo->setWhatsThis(QStringLiteral("The last row printed."));
    laTo->setBuddy(cbTo);
    // The heading's mnemonic moves focus to the From list, the first control of the range.
    laAmortPeriod->setBuddy(cbFrom);
    ckPrintFileName = check("ckPrintFileName", "Include table name on page footer",
                            "Prints the table's file name at the foot of every page.");
    ckComparison = check("ckComparison", "Changes against the baseline",
                         "Prints, with the summary, what the changes since the baseline made: "
                         "total interest, total paid, installments and the last installment "
                         "date, before and now.");
    // Unchecked and disabled until SetComparison passes comparison texts.
    ckComparison->setChecked(false);
    ckComparison->setEnabled(false);
    laPaper = new QLabel(QStringLiteral("P&aper:"), this);
    cbPaper = new QComboBox(this);
    cbPaper->setObjectName(QStringLiteral("cbPaper"));
    // The item order must match the array in Paper, which maps index 0, 1, 2 to Letter, A4 and
    // Legal.
    for (const char* name : {"Letter", "A4", "Legal"})
        cbPaper->addItem(QString::fromLatin1(name));
    cbPaper->setWhatsThis(QStringLiteral(
        "The paper the report is laid out for in the preview and a PDF file; the print dialog "
        "starts with it and may choose another. The default is your country's: Letter in the "
        "United States and Canada, A4 elsewhere."));
    cbPaper->setAccessibleName(QStringLiteral("Paper"));
    laPaper->setBuddy(cbPaper);
    // Letter when the locale's country uses Letter, otherwise A4; Legal is never chosen by
    // default.
    cbPaper->setCurrentIndex(
        CountryPaper(QLocale::territoryToCode(QLocale().territory()).toStdString()) ==
                TPaper::Letter()
            ? 0
            : 1);

    // Auto-default is off so that a focused button does not take over Enter; Enter goes to the
    // default button, Preview, or PDF after ForPdf.
    const auto push = [this](const char* name, const char* caption, const char* help) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setWhatsThis(QString::fromLatin1(help));
        b->setAutoDefault(false);
        return b;
    };
    bbPreview = push("bbPreview", "Pre&view", "Shows the report on the screen.");
    bbPreview->setDefault(true);
    bbPrint = push("bbPrint", "&Print...", "Prints the report.");
    bbPdf =
        push("bbPdf", "Export P&DF...", "Writes the report as a PDF file, the pages as printed.");
    bbCancel = push("bbCancel", "&Close", "Closes the dialog.");
    bbHelp = push("bbHelp", "&Help", "Shows the help page of this dialog.");

    // The two actions form the dialog's right-click menu through the actions context-menu policy.
    miSaveAsDefault = new QAction(QStringLiteral("&Save report selections as default"), this);
    miSaveAsDefault->setObjectName(QStringLiteral("miSaveAsDefault"));
    miRestoreToDefault = new QAction(QStringLiteral("&Restore report selections to default"), this);
    miRestoreToDefault->setObjectName(QStringLiteral("miRestoreToDefault"));
    addAction(miSaveAsDefault);
    addAction(miRestoreToDefault);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Layout: sections on the left, the range on the right, the buttons at the far right.
    auto* sections = new QGroupBox(this);
    auto* sectionsLayout = new QGridLayout(sections);
    sectionsLayout->addWidget(ckTitlePage, 0, 0, 1, 3);
    sectionsLayout->addWidget(ckSummary, 1, 0, 1, 3);
    sectionsLayout->addWidget(ckAmortSched, 2, 0, 1, 3);
    auto* kinds = new QHBoxLayout;
    kinds->addSpacing(20);
    kinds->addWidget(rbSimpleAmortSched);
    kinds->addWidget(rbExtendedAmortSched);
    kinds->addStretch();
    sectionsLayout->addLayout(kinds, 3, 0, 1, 3);
    sectionsLayout->addWidget(ckAccumulations, 4, 0, 1, 3);
    sectionsLayout->setColumnMinimumWidth(0, 20);
    sectionsLayout->addWidget(laFyMonth, 5, 1);
    sectionsLayout->addWidget(cbFyMonth, 5, 2);
    sectionsLayout->addWidget(laPeriods, 6, 1, Qt::AlignTop);
    sectionsLayout->addWidget(clPeriods, 6, 2);
    sectionsLayout->addWidget(ckComparison, 7, 0, 1, 3);
    sectionsLayout->addWidget(ckCharts, 8, 0, 1, 3);

    auto* range = new QGroupBox(this);
    auto* rangeLayout = new QGridLayout(range);
    rangeLayout->addWidget(laAmortPeriod, 0, 0, 1, 2);
    rangeLayout->addWidget(laFrom, 1, 0);
    rangeLayout->addWidget(cbFrom, 1, 1);
    rangeLayout->addWidget(laTo, 2, 0);
    rangeLayout->addWidget(cbTo, 2, 1);
    rangeLayout->setRowStretch(3, 1);

    auto* left = new QVBoxLayout;
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(sections);
    boxes->addWidget(range);
    left->addLayout(boxes);
    left->addWidget(ckPrintFileName);
    auto* paper = new QHBoxLayout;
    paper->addWidget(laPaper);
    paper->addWidget(cbPaper);
    paper->addStretch();
    left->addLayout(paper);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(bbPreview);
    buttons->addWidget(bbPrint);
    buttons->addWidget(bbPdf);
    buttons->addWidget(bbCancel);
    buttons->addWidget(bbHelp);
    buttons->addStretch();
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left);
    outer->addLayout(buttons);
    FixSize();

    connect(ckAmortSched, &QCheckBox::toggled, this, &TfmReport::ckAmortSchedClick);
    connect(ckAccumulations, &QCheckBox::toggled, this, &TfmReport::ckAccumulationsClick);
    connect(bbPreview, &QPushButton::clicked, this, &TfmReport::bbPreviewClick);
    connect(bbPrint, &QPushButton::clicked, this, &TfmReport::bbPrintClick);
    connect(bbPdf, &QPushButton::clicked, this, &TfmReport::bbPdfClick);
    // Close rejects the dialog rather than accepting it.
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbHelp, &QPushButton::clicked, this, [this] { emit HelpRequested(HelpPage()); });
    connect(miSaveAsDefault, &QAction::triggered, this, &TfmReport::miSaveAsDefaultClick);
    connect(miRestoreToDefault, &QAction::triggered, this, &TfmReport::miRestoreToDefaultClick);
    // Must stay last: it runs Selection and the enabling rules, which read every control made
    // above.
    FormCreate();
}

TfmReport::~TfmReport() = default;

void TfmReport::FormCreate()
{
    // Order matters: the built-in fiscal month and periods are set first, saved defaults may then
    // override the check boxes, and the enabling rules run last on the final states.
    TReportModel initial;
    cbFyMonth->setCurrentIndex(initial.FyMonth);
    for (int i = 0; i < 5; ++i)
        clPeriods->item(i)->setCheckState(initial.Periods[std::size_t(i)] ? Qt::Checked
                                                                          : Qt::Unchecked);
    miRestoreToDefaultClick();
    ckAmortSchedClick();
    ckAccumulationsClick();
}

void TfmReport::SetFileName(const QString& fileName)
{
    // The name is cut to at most 255 characters before it is kept and used in the caption.
    FFileName = fileName.left(255);
    setWindowTitle(QString::fromStdString(TReportModel::Caption(FFileName.toStdString())));
}

void TfmReport::SetTable(const TQelTable* table)
{
    // A null table gives both lists zero rows and a range computed for zero rows.
    FTable = table;
    FFromDates->SetTable(table);
    FToDates->SetTable(table);
    // The model works out the starting range from the row count alone; the two lists then select
    // those rows.
    TReportModel range;
    range.SetRowCount(table ? table->Count() : 0);
    cbFrom->setCurrentIndex(range.From);
    cbTo->setCurrentIndex(range.To);
}

void TfmReport::SetNotes(const std::array<std::string, 4>& notes)
{
    FNotes = notes;
}

// Only the fiscal month and the checked periods come from the settings; all other choices stay as
// they are.
void TfmReport::SetCumulSettings(const TCumulSettings& settings)
{
    TReportModel model;
    model.SetCumulSettings(settings);
    cbFyMonth->setCurrentIndex(model.FyMonth);
    for (int i = 0; i < 5; ++i)
        clPeriods->item(i)->setCheckState(model.Periods[std::size_t(i)] ? Qt::Checked
                                                                        : Qt::Unchecked);
}

// Unchecking when no texts are given keeps Selection from asking for a comparison that cannot be
// printed.
void TfmReport::SetComparison(const std::optional<TComparisonTexts>& comparison)
{
    FComparison = comparison;
    ckComparison->setEnabled(FComparison.has_value());
    if (!FComparison)
        ckComparison->setChecked(false);
}

// Builds the model fresh from the controls each time, so it always reflects what is on screen.
TReportModel TfmReport::Selection() const
{
    TReportModel model;
    model.TitlePage = ckTitlePage->isChecked();
    model.Summary = ckSummary->isChecked();
    model.AmortSched = ckAmortSched->isChecked();
    model.Extended = rbExtendedAmortSched->isChecked();
    model.Accumulations = ckAccumulations->isChecked();
    model.PrintFileName = ckPrintFileName->isChecked();
    model.PrintInColor = ckPrintInColor->isChecked();
    model.Charts = ckCharts->isChecked();
    model.Comparison = ckComparison->isChecked();
    model.ComparisonAvailable = FComparison.has_value();
    // An empty month list reports -1, which is clamped to January; From and To are passed as they
    // are and are -1 while their lists are empty.
    model.FyMonth = std::max(0, cbFyMonth->currentIndex());
    for (int i = 0; i < 5; ++i)
        model.Periods[std::size_t(i)] = clPeriods->item(i)->checkState() == Qt::Checked;
    model.From = cbFrom->currentIndex();
    model.To = cbTo->currentIndex();
    return model;
}

// Shows only the check boxes and the schedule kind; the fiscal month, periods, range and
// comparison stay untouched. Toggling the schedule or accumulations box here fires its handler, so
// the enabling rules follow, but only when that box's state changes.
void TfmReport::ShowChoices(const TReportModel& model)
{
    ckTitlePage->setChecked(model.TitlePage);
    ckSummary->setChecked(model.Summary);
    ckAmortSched->setChecked(model.AmortSched);
    rbExtendedAmortSched->setChecked(model.Extended);
    // Both radio buttons are set explicitly so the unchecked one does not depend on the group's
    // exclusivity handling.
    rbSimpleAmortSched->setChecked(!model.Extended);
    ckAccumulations->setChecked(model.Accumulations);
    ckPrintFileName->setChecked(model.PrintFileName);
    ckPrintInColor->setChecked(model.PrintInColor);
    ckCharts->setChecked(model.Charts);
}

void TfmReport::ckAmortSchedClick()
{
    // Reads the selection after the toggle, so the rule sees the new state of the schedule box.
    const TReportModel model = Selection();
    rbSimpleAmortSched->setEnabled(model.ScheduleKindEnabled());
    rbExtendedAmortSched->setEnabled(model.ScheduleKindEnabled());
    RangeRule();
}

void TfmReport::ckAccumulationsClick()
{
    const TReportModel model = Selection();
    // The fiscal month, the period list and their labels are enabled or disabled together by the
    // model's rule.
    for (QWidget* control : {static_cast<QWidget*>(cbFyMonth), static_cast<QWidget*>(laFyMonth),
                             static_cast<QWidget*>(clPeriods), static_cast<QWidget*>(laPeriods)})
        control->setEnabled(model.PeriodsEnabled());
    RangeRule();
}

// Shared by both toggles, since whether a row range matters depends on the schedule and
// accumulations choices together.
void TfmReport::RangeRule()
{
    const bool enabled = Selection().RangeEnabled();
    for (QWidget* control :
         {static_cast<QWidget*>(cbFrom), static_cast<QWidget*>(cbTo), static_cast<QWidget*>(laFrom),
          static_cast<QWidget*>(laTo), static_cast<QWidget*>(laAmortPeriod)})
        control->setEnabled(enabled);
}

void TfmReport::miSaveAsDefaultClick()
{
    QSettings settings = AppSettings();
    // Each saved value is written as 1 or 0 under its own key.
    for (const auto& [key, value] : Selection().SavedValues())
        ReportDefaultSetting(QString::fromStdString(key)).Set(settings, value ? 1 : 0);
}

void TfmReport::miRestoreToDefaultClick()
{
    QSettings settings = AppSettings();
    settings.beginGroup(ReportDefaultGroup());
    // An empty group means no default was ever saved, so the built-in states set by FormCreate
    // stay.
    const bool saved = !settings.childKeys().isEmpty();
    settings.endGroup();
    if (!saved)
        return; // no saved default: the built-in states stay
    // Starting from the current selection means any key missing from the settings keeps its
    // current state.
    TReportModel model = Selection();
    std::map<std::string, bool> values;
    for (const char* key : TReportModel::kDefaultKeys) {
        // Only keys that are actually stored enter the map; a nonzero number reads as true.
        if (const auto number = ReportDefaultSetting(QString::fromLatin1(key)).Stored(settings))
            values[key] = *number != 0;
    }
    model.RestoreValues(values);
    ShowChoices(model);
}

void TfmReport::bbPreviewClick()
{
    Run(TRun::Preview);
}

void TfmReport::bbPrintClick()
{
    Run(TRun::Print);
}

void TfmReport::bbPdfClick()
{
    Run(TRun::Pdf);
}

void TfmReport::ForPdf()
{
    // Moves Enter from Preview to PDF, for when the dialog is opened to export.
    bbPreview->setDefault(false);
    bbPdf->setDefault(true);
}

TPaper TfmReport::Paper() const
{
    // The order matches cbPaper's items; an empty list (-1) is clamped to Letter, and at throws on
    // any index past the three.
    const std::array<TPaper, 3> papers = {TPaper::Letter(), TPaper::A4(), TPaper::Legal()};
    return papers.at(std::size_t(std::max(0, cbPaper->currentIndex())));
}

void TfmReport::Run(TRun run)
{
    // The model is taken once, so a later change to the controls cannot alter the running job.
    const TReportModel model = Selection();
    // Nothing selected warns and stops; a missing table stops silently after that check.
    if (model.NothingToPrint()) {
        Ask(Prompter(), TMessageType::Warning, QString::fromLatin1(TReportModel::kNothingToPrint),
            TMessageButtons::OK);
        return;
    }
    if (!FTable)
        return;
    // The whole job runs inside Guarded, so a failure in the save dialog, the build or the output
    // goes to the prompter.
    Guarded(Prompter(), [&] {
        std::optional<std::string> pdf;
        if (run == TRun::Pdf) {
            TFileDialogOptions options;
            options.Title = "PDF file";
            options.Filter = "PDF files (*.pdf)|*.pdf|All files (*.*)|*.*";
            options.DefaultExt = "pdf";
            // The suggested PDF name is the table's file name with its extension replaced, e.g.
            // "loan.dat" becomes "loan.pdf".
            if (!FFileName.isEmpty())
                options.FileName = std::filesystem::path(FFileName.toStdString())
                                       .replace_extension("pdf")
                                       .string();
            pdf = Prompter().AskSaveFileName(options);
            // Cancelling the save dialog leaves the lambda and builds no report.
            if (!pdf)
                return;
        }
        std::optional<TrbMainReport> report;
        {
            TBusyCursor busy;
            TReportRequest request =
                model.Request(*FTable, FNotes, FFileName.toStdString(), FComparison);
            request.Paper = Paper();
            // Built in an optional because the report is made inside the cursor's scope but used
            // after it.
            report.emplace(std::move(request));
        }
        if (run == TRun::Pdf) {
            TBusyCursor busy;
            report->ExportPdf(*pdf);
        } else if (run == TRun::Print) {
            report->Print(this, FPrintDialog);
        } else {
            report->Preview(this, Prompter(), FPrintDialog);
        }
    });
}
