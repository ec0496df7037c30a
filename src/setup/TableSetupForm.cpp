/*
 * Runs the table setup wizard: four tabbed pages over a setup model (FModel) and a comparisons
 * list (FComparisons). Every user change goes through Change, which calls the model under Guarded
 * and then UpdateControls rewrites each control from the model. FUpdating is set during that
 * rewrite so the signals it causes do not feed back into the model. Changing page asks the model
 * to approve leaving the old page, and EnterPage then sets the buttons and focus for the new one.
 * The model is first opened in FormShow, on the first show, with the saved default setup and
 * today's date.
 */
#include "setup/TableSetupForm.h"
#include "widgets/AppSettings.h"
#include "widgets/QtText.h"

#include "engine/Utilities.h"
#include "setup/ComparisonsList.h"
#include "setup/SetupEdits.h"
#include "widgets/ActionSupport.h"
#include "widgets/AppPrompter.h"
#include "widgets/ColumnPropsForm.h"
#include "widgets/HelpForm.h"
#include "widgets/nvrzListView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The general help page; the comparisons page uses its own anchor, chosen by HelpPage().
const QString kHelpPage = QStringLiteral("setupwizard.html");
const QString kComparisonsHelpPage = QStringLiteral("setupwizard.html#comparisons");

/// Gives a control its help topic (the number the context help is keyed by), its "What's this"
/// text and, for controls without a caption of their own, the name screen readers announce.
void Help(QWidget* widget, int topic, const QString& text, const QString& name = {})
{
    widget->setProperty("HelpContext", topic);
    widget->setWhatsThis(text);
    // An empty name leaves the accessible name alone, so the one Caption sets is kept.
    if (!name.isEmpty())
        widget->setAccessibleName(name);
}

/// A caption beside a control; the control takes the caption (without its accelerator mark)
/// as its accessible name.
QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    // Example: the caption "&Kind of amortization" gives the list the name "Kind of amortization".
    buddy->setAccessibleName(PlainCaption(text));
    return label;
}

QComboBox* List(const char* name, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // The lists fill their column, so that the fields of a page line up.
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

template <typename Names> void AddItems(QComboBox* combo, const Names& names, int count)
{
    // Reads the first count entries of names, so count must not be more than the array holds.
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::fromLatin1(names[static_cast<std::size_t>(i)]));
}

QPushButton* Button(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(PlainCaption(caption));
    // Buttons never become the default by getting the focus; only Next or Finish is the default,
    // as EnterPage sets.
    button->setAutoDefault(false);
    return button;
}

QLabel* ValueLabel(const char* name, const QString& accessibleName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(accessibleName);
    // The value can be selected for copying but not edited.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(120);
    return label;
}

} // namespace

// ---- The default setup's file -----------------------------------------------------------------

std::optional<std::string> TSettingsSetupPreference::TableSetup() const
{
    // Gives none when the setting holds no stored value at all.
    const std::optional<QString> stored = TableSetupSetting().Stored();
    if (!stored)
        return std::nullopt;
    return stored->toStdString();
}

void TSettingsSetupPreference::SetTableSetup(const std::string& path)
{
    TableSetupSetting().Set(QString::fromStdString(path));
}

void TSettingsSetupPreference::RemoveTableSetup()
{
    // After removal TableSetup reads none again.
    TableSetupSetting().Remove();
}

// ---- Building ----------------------------------------------------------------------------------

TfmTableSetup::TfmTableSetup(TPrompter& prompter, QWidget* parent)
    : QDialog(parent), FPrompter(prompter), FModel(prompter)
{
    setObjectName(QStringLiteral("fmTableSetup"));
    setWindowTitle(QStringLiteral("Table Setup"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setAccessibleName(QStringLiteral("Setup pages"));
    BuildActions();
    // The pages are added in TSetupPage order, because the page values double as tab indices (Next
    // uses int(FPage) + 1).
    BuildComparisonsPage();
    BuildAmortDetailsPage();
    BuildScheduleDetailsPage();
    BuildConfirmationPage();

    bbBack = Button("bbBack", QStringLiteral("&Back"), this);
    Help(bbBack, 1030, QStringLiteral("Goes to the previous page."));
    bbNext = Button("bbNext", QStringLiteral("Ne&xt"), this);
    Help(bbNext, 1031, QStringLiteral("Goes to the next page (Enter)."));
    // Next is the first default; EnterPage sets the default again for each page.
    bbNext->setDefault(true);
    bbCancel = Button("bbCancel", QStringLiteral("Ca&ncel"), this);
    Help(bbCancel, 1032, QStringLiteral("Closes the wizard without making a table (Esc)."));
    bbFinish = Button("bbFinish", QStringLiteral("&Finish"), this);
    Help(bbFinish, 1033, QStringLiteral("Makes the table from this setup."));
    bbHelp = Button("bbHelp", QStringLiteral("&Help"), this);
    Help(bbHelp, 1035, QStringLiteral("Opens the help on the table setup."));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbHelp);
    buttons->addStretch();
    buttons->addWidget(bbBack);
    buttons->addWidget(bbNext);
    buttons->addWidget(bbFinish);
    buttons->addWidget(bbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);

    // Tab order: the pages' controls as the pages list them, then the buttons.
    const std::vector<QWidget*> order = {PageControl,
                                         lvComparisons,
                                         bbSetAsCurrent,
                                         bbDeleteComparison,
                                         bbMoveComparisonUp,
                                         bbMoveComparisonDown,
                                         edShortDesc,
                                         cbAmortType,
                                         cbInstalFreq,
                                         cbCompoundFreq,
                                         cbCompoundFreq2,
                                         cbDaysInYr,
                                         nePresentValue,
                                         neFutureValue,
                                         neInstalAmt,
                                         seNominalRate,
                                         seDuration,
                                         cbDurationType,
                                         cbUnknownValue,
                                         bbCompute,
                                         bbAddToComparisons,
                                         dpStartDate,
                                         dpFirstDueDate,
                                         dpSecondDueDate,
                                         ckMonthEnd,
                                         ckConstantInt,
                                         ckIntRounding,
                                         ckAdjustLast,
                                         bbBack,
                                         bbNext,
                                         bbFinish,
                                         bbCancel,
                                         bbHelp};
    // Each control is set to follow the one before it, so every control listed must already be
    // built.
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The wiring comes last, since it connects signals of every control built above.
    Wire();
    // The dialog is at least 780 pixels wide, with the height of its size hint.
    resize(sizeHint().expandedTo(QSize(780, 0)));
}

TfmTableSetup::~TfmTableSetup()
{
    // Tearing the controls down still emits signals (selection, focus): none may reach this form
    // any more.
    for (QObject* child : findChildren<QObject*>()) {
        disconnect(child, nullptr, this, nullptr);
        // Event filters are installed on the start date caption and the amount fields; removing
        // them stops events from reaching eventFilter during teardown.
        child->removeEventFilter(this);
    }
    // The list's rows read the comparisons: the widgets go first, while the rows still exist.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TfmTableSetup::BuildActions()
{
    acSaveAsDefault =
        MakeAction(this, "acSaveAsDefault", QStringLiteral("Save current setup as &default"));
    acResetToDefault =
        MakeAction(this, "acResetToDefault", QStringLiteral("&Reset current setup to default"));
    acSaveSetup = MakeAction(this, "acSaveSetup", QStringLiteral("Save current setup &as..."));
    acRerieveSetup = MakeAction(this, "acRerieveSetup", QStringLiteral("&Retrieve setup..."));
    acAddToCompareList = MakeAction(this, "acAddToCompareList",
                                    QStringLiteral("Add current setup to comparisons list"));
    // Shown by contextMenuEvent when the dialog itself is right-clicked.
    pmSetup = new QMenu(this);
    pmSetup->setObjectName(QStringLiteral("pmSetup"));
    pmSetup->addAction(acSaveAsDefault);
    pmSetup->addAction(acResetToDefault);
    pmSetup->addSeparator();
    pmSetup->addAction(acSaveSetup);
    pmSetup->addAction(acRerieveSetup);
    pmSetup->addSeparator();
    pmSetup->addAction(acAddToCompareList);

    acCopyData = MakeAction(this, "acCopyData", QStringLiteral("Data only"));
    acCopyAll = MakeAction(this, "acCopyAll", QStringLiteral("Data and headers"));
    acSaveLayoutAsDefault =
        MakeAction(this, "acSaveLayoutAsDefault", QStringLiteral("Save as default"));
    acRestoreLayoutToDefault =
        MakeAction(this, "acRestoreLayoutToDefault", QStringLiteral("Restore to default"));
    acSetColumnProperties =
        MakeAction(this, "acSetColumnProperties", QStringLiteral("&Column properties..."));
    // Shown on the list's custom context menu request, connected in Wire.
    pmComparisons = new QMenu(this);
    pmComparisons->setObjectName(QStringLiteral("pmComparisons"));
    QMenu* copy = pmComparisons->addMenu(QStringLiteral("Copy selection"));
    copy->addAction(acCopyData);
    copy->addAction(acCopyAll);
    pmComparisons->addSeparator();
    QMenu* layout = pmComparisons->addMenu(QStringLiteral("Layout"));
    layout->addAction(acSaveLayoutAsDefault);
    layout->addAction(acRestoreLayoutToDefault);
    layout->addSeparator();
    layout->addAction(acSetColumnProperties);
}

void TfmTableSetup::BuildComparisonsPage()
{
    tsComparisons = new QWidget(this);
    tsComparisons->setObjectName(QStringLiteral("tsComparisons"));
    lvComparisons = new TnvrzListView(tsComparisons);
    lvComparisons->setObjectName(QStringLiteral("lvComparisons"));
    lvComparisons->RegKey = QStringLiteral("ComparisonsView");
    lvComparisons->SaveFormSize = false;
    // The list emits customContextMenuRequested instead of showing a default menu, so the
    // comparisons menu can open.
    lvComparisons->setContextMenuPolicy(Qt::CustomContextMenu);
    Help(lvComparisons, 1034,
         QStringLiteral("Setups kept side by side while the wizard is open. Select one and press "
                        "Set as current to continue with it."),
         QStringLiteral("Comparisons"));
    // The item model holds references to FComparisons and FModel and is a child of the list, so it
    // is deleted with the list.
    FComparisonsItems = new TComparisonsItemModel(FComparisons, FModel, lvComparisons);
    // These widths apply until RestoreComparisonsLayout loads the saved layout or the built-in one
    // when the form is first shown.
    std::vector<int> widths;
    for (const TComparisonColumn& column : kComparisonLayout)
        widths.push_back(column.Width);
    lvComparisons->SetListModel(FComparisonsItems, widths);

    bbSetAsCurrent = Button("bbSetAsCurrent", QStringLiteral("Set as current"), tsComparisons);
    Help(bbSetAsCurrent, 1001,
         QStringLiteral("Makes the selected setup the current one and computes its unknown."));
    bbDeleteComparison = Button("bbDeleteComparison", QStringLiteral("Delete"), tsComparisons);
    Help(bbDeleteComparison, 1002, QStringLiteral("Removes the selected setups from the list."));
    bbMoveComparisonUp = Button("bbMoveComparisonUp", QStringLiteral("Move Up"), tsComparisons);
    Help(bbMoveComparisonUp, 1003, QStringLiteral("Moves the selected setups up one place."));
    bbMoveComparisonDown =
        Button("bbMoveComparisonDown", QStringLiteral("Move Down"), tsComparisons);
    Help(bbMoveComparisonDown, 1004, QStringLiteral("Moves the selected setups down one place."));

    auto* side = new QVBoxLayout;
    side->addWidget(bbSetAsCurrent);
    side->addWidget(bbDeleteComparison);
    side->addSpacing(12);
    side->addWidget(bbMoveComparisonUp);
    side->addWidget(bbMoveComparisonDown);
    side->addStretch();
    auto* layout = new QHBoxLayout(tsComparisons);
    layout->addWidget(lvComparisons, 1);
    layout->addLayout(side);
    PageControl->addTab(tsComparisons, QStringLiteral("&Comparisons"));
}

void TfmTableSetup::BuildAmortDetailsPage()
{
    QWidget* page = tsAmortDetails = new QWidget(this);
    page->setObjectName(QStringLiteral("tsAmortDetails"));

    edShortDesc = new QLineEdit(page);
    edShortDesc->setObjectName(QStringLiteral("edShortDesc"));
    edShortDesc->setMaxLength(static_cast<int>(kMaxDescriptionLength));
    Help(edShortDesc, 1005,
         QStringLiteral("A name for the loan, in capitals, at most 80 characters."));
    cbAmortType = List("cbAmortType", page);
    AddItems(cbAmortType, AmortTypeNames, kAmortTypeCount);
    Help(cbAmortType, 1006,
         QStringLiteral("The kind of loan. Mortgages impose their compounding: an American "
                        "mortgage compounds monthly or with the installments, a Canadian one "
                        "semi-annually."));
    cbInstalFreq = List("cbInstalFreq", page);
    AddItems(cbInstalFreq, FreqNames, kInstalFreqCount);
    Help(cbInstalFreq, 1007, QStringLiteral("How often an installment falls due."));
    cbCompoundFreq = List("cbCompoundFreq", page);
    AddItems(cbCompoundFreq, FreqNames, kCompoundFreqCount);
    // At most 9 compounding choices show at once before the list scrolls.
    cbCompoundFreq->setMaxVisibleItems(9);
    Help(cbCompoundFreq, 1008, QStringLiteral("How often interest is compounded."));
    cbCompoundFreq2 = List("cbCompoundFreq2", page);
    // This list gets its items in UpdateControls, because they depend on the model's amortization
    // type.
    Help(cbCompoundFreq2, 1008, QStringLiteral("The compounding a mortgage allows."),
         QStringLiteral("Compounding"));
    cbDaysInYr = List("cbDaysInYr", page);
    AddItems(cbDaysInYr, DaysInYearNames, kDaysInYearCount);
    Help(cbDaysInYr, 1009, QStringLiteral("The days a year is counted with."));

    // Present and future values refuse a minus sign; the installment amount below accepts one.
    nePresentValue = new TNumericEdit(false, page);
    nePresentValue->setObjectName(QStringLiteral("nePresentValue"));
    nePresentValue->setToolTip(QStringLiteral("Initial Amount"));
    Help(nePresentValue, 1010, QStringLiteral("The amount lent (Initial Amount)."));
    neFutureValue = new TNumericEdit(false, page);
    neFutureValue->setObjectName(QStringLiteral("neFutureValue"));
    neFutureValue->setToolTip(QStringLiteral("Final Amount"));
    Help(neFutureValue, 1011,
         QStringLiteral("The balance left after the last installment (Final Amount)."));
    neInstalAmt = new TNumericEdit(true, page);
    neInstalAmt->setObjectName(QStringLiteral("neInstalAmt"));
    Help(neInstalAmt, 1012, QStringLiteral("The amount of each regular installment."));
    // Rate from 0 to 999 with 4 decimals; the arrows move 0.25 and Page Up and Page Down move 1,
    // so 5 goes to 5.25 by arrow and to 6.25 after a further Page Up.
    seNominalRate = new TSpinEdit(0, 999, 4, 0.25L, 1, true, page);
    seNominalRate->setObjectName(QStringLiteral("seNominalRate"));
    Help(seNominalRate, 1013,
         QStringLiteral("The nominal annual rate in percent, 0 to 999; empty counts as 0."));
    // Duration from 1 to 10000 with 2 decimals, arrows by 1, pages by 10; it may not be left
    // empty.
    seDuration = new TSpinEdit(1, 10000, 2, 1, 10, false, page);
    seDuration->setObjectName(QStringLiteral("seDuration"));
    Help(seDuration, 1014, QStringLiteral("The duration of the loan, 1 to 10000."));
    cbDurationType = List("cbDurationType", page);
    AddItems(cbDurationType, DurationTypeNames, kDurationTypeCount);
    Help(cbDurationType, 1014, QStringLiteral("The unit of the duration."),
         QStringLiteral("Duration unit"));

    cbUnknownValue = List("cbUnknownValue", page);
    AddItems(cbUnknownValue, UnknownValueNames, kUnknownValueCount);
    Help(cbUnknownValue, 1020, QStringLiteral("The value Compute unknown solves for."));
    bbCompute = Button("bbCompute", QStringLiteral("Co&mpute unknown"), page);
    Help(bbCompute, 1020,
         QStringLiteral("Computes the unknown value from the others and the summary."));
    laEffectiveRate = ValueLabel("laEffectiveRate", QStringLiteral("Effective rate"), page);
    laIntFactor = ValueLabel("laIntFactor", QStringLiteral("Interest factor"), page);
    laPrincValue = ValueLabel("laPrincValue", QStringLiteral("Principal"), page);
    laIntValue = ValueLabel("laIntValue", QStringLiteral("Interest"), page);
    laTotalValue = ValueLabel("laTotalValue", QStringLiteral("Total"), page);
    bbAddToComparisons = Button("bbAddToComparisons", QStringLiteral("&Add to Comparisons"), page);
    Help(bbAddToComparisons, 1034,
         QStringLiteral("Adds this computed setup to the comparisons list."));

    auto* loan = new QGroupBox(QStringLiteral("Loan"), page);
    auto* loanForm = new QFormLayout(loan);
    loanForm->addRow(Caption(QStringLiteral("Short description"), edShortDesc, loan), edShortDesc);
    loanForm->addRow(Caption(QStringLiteral("&Kind of amortization"), cbAmortType, loan),
                     cbAmortType);
    loanForm->addRow(Caption(QStringLiteral("Installment frequency"), cbInstalFreq, loan),
                     cbInstalFreq);
    // Both compounding lists share one place; the kind decides which one shows.
    auto* compounding = new QHBoxLayout;
    compounding->setContentsMargins(0, 0, 0, 0);
    compounding->addWidget(cbCompoundFreq);
    compounding->addWidget(cbCompoundFreq2);
    // The caption is kept because UpdateControls points it at whichever compounding list is
    // visible.
    laCompoundFreq = Caption(QStringLiteral("Compounding"), cbCompoundFreq, loan);
    loanForm->addRow(laCompoundFreq, compounding);
    loanForm->addRow(Caption(QStringLiteral("Days in a year"), cbDaysInYr, loan), cbDaysInYr);

    auto* amounts = new QGroupBox(QStringLiteral("Amounts"), page);
    auto* amountsForm = new QFormLayout(amounts);
    amountsForm->addRow(Caption(QStringLiteral("&Present Value"), nePresentValue, amounts),
                        nePresentValue);
    amountsForm->addRow(Caption(QStringLiteral("Future Value"), neFutureValue, amounts),
                        neFutureValue);
    amountsForm->addRow(Caption(QStringLiteral("Installment amount"), neInstalAmt, amounts),
                        neInstalAmt);
    amountsForm->addRow(Caption(QStringLiteral("Nominal rate (%)"), seNominalRate, amounts),
                        seNominalRate);
    auto* duration = new QHBoxLayout;
    duration->setContentsMargins(0, 0, 0, 0);
    duration->addWidget(seDuration, 1);
    duration->addWidget(cbDurationType);
    amountsForm->addRow(Caption(QStringLiteral("Duration"), seDuration, amounts), duration);

    auto* results = new QGroupBox(QStringLiteral("Unknown value and summary"), page);
    auto* grid = new QGridLayout(results);
    // Kept as a member so that UpdateControls can disable it together with the compute controls.
    laUnknownValue = Caption(QStringLiteral("&Unknown Value"), cbUnknownValue, results);
    laUnknownValue->setObjectName(QStringLiteral("laUnknownValue"));
    grid->addWidget(laUnknownValue, 0, 0);
    grid->addWidget(cbUnknownValue, 0, 1);
    grid->addWidget(bbCompute, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Effective rate"), results), 1, 0);
    grid->addWidget(laEffectiveRate, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Interest factor"), results), 2, 0);
    grid->addWidget(laIntFactor, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Principal"), results), 1, 3);
    grid->addWidget(laPrincValue, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Interest"), results), 2, 3);
    grid->addWidget(laIntValue, 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("Total"), results), 3, 3);
    grid->addWidget(laTotalValue, 3, 4);
    // The add button spans the first two columns of the bottom row, aligned left.
    grid->addWidget(bbAddToComparisons, 3, 0, 1, 2, Qt::AlignLeft);
    grid->setColumnMinimumWidth(2, 12);
    // The empty column 5 takes the spare width, so the values stay close to their captions.
    grid->setColumnStretch(5, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(loan, 1);
    top->addWidget(amounts, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(results);
    layout->addStretch();
    PageControl->addTab(page, QStringLiteral("&Amortization details"));
}

void TfmTableSetup::BuildScheduleDetailsPage()
{
    QWidget* page = tsScheduleDetails = new QWidget(this);
    page->setObjectName(QStringLiteral("tsScheduleDetails"));
    gbDates = new QGroupBox(page);
    gbDates->setObjectName(QStringLiteral("gbDates"));
    dpStartDate = new TDatePicker(gbDates);
    dpStartDate->setObjectName(QStringLiteral("dpStartDate"));
    Help(dpStartDate, 1023,
         QStringLiteral("The date the loan starts. Click the caption \"Loan date\" to derive "
                        "the installment dates from it again."));
    dpFirstDueDate = new TDatePicker(gbDates);
    dpFirstDueDate->setObjectName(QStringLiteral("dpFirstDueDate"));
    Help(dpFirstDueDate, 1024, QStringLiteral("The date the first installment falls due."));
    dpSecondDueDate = new TDatePicker(gbDates);
    dpSecondDueDate->setObjectName(QStringLiteral("dpSecondDueDate"));
    Help(dpSecondDueDate, 1025,
         QStringLiteral("The date the second installment falls due; chosen for semi-monthly "
                        "installments only."));
    ckMonthEnd = new QCheckBox(QStringLiteral("Month-end installments"), page);
    ckMonthEnd->setObjectName(QStringLiteral("ckMonthEnd"));
    Help(ckMonthEnd, 1026, QStringLiteral("Installments fall on the last day of each month."),
         QStringLiteral("Month-end installments"));
    ckConstantInt = new QCheckBox(QStringLiteral("Constant interest factor"), page);
    ckConstantInt->setObjectName(QStringLiteral("ckConstantInt"));
    Help(ckConstantInt, 1027,
         QStringLiteral("Every installment period has the same interest factor, whatever its "
                        "number of days. Not offered for daily, weekly and bi-weekly "
                        "installments."),
         QStringLiteral("Constant interest factor"));
    ckIntRounding = new QCheckBox(QStringLiteral("Interest rounding"), page);
    ckIntRounding->setObjectName(QStringLiteral("ckIntRounding"));
    Help(ckIntRounding, 1028,
         QStringLiteral("The interest of each installment is rounded to cents."),
         QStringLiteral("Interest rounding"));
    ckAdjustLast = new QCheckBox(QStringLiteral("Adjust last installment to FV"), page);
    ckAdjustLast->setObjectName(QStringLiteral("ckAdjustLast"));
    Help(ckAdjustLast, 1029,
         QStringLiteral("The last installment is changed so that the balance ends at the "
                        "future value."),
         QStringLiteral("Adjust last installment to FV"));

    laStartDate = Caption(QStringLiteral("Loan date"), dpStartDate, gbDates);
    laStartDate->setObjectName(QStringLiteral("laStartDate"));
    laStartDate->setCursor(Qt::PointingHandCursor);
    laStartDate->setToolTip(QStringLiteral("Click to derive the installment dates again"));
    // The caption's clicks are caught in eventFilter to derive the installment dates again.
    laStartDate->installEventFilter(this);
    auto* dates = new QFormLayout(gbDates);
    dates->addRow(laStartDate, dpStartDate);
    dates->addRow(Caption(QStringLiteral("First installment date"), dpFirstDueDate, gbDates),
                  dpFirstDueDate);
    dates->addRow(Caption(QStringLiteral("Second installment date"), dpSecondDueDate, gbDates),
                  dpSecondDueDate);

    auto* options = new QGroupBox(QStringLiteral("Options"), page);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(ckMonthEnd);
    optionsLayout->addWidget(ckConstantInt);
    optionsLayout->addWidget(ckIntRounding);
    optionsLayout->addWidget(ckAdjustLast);

    auto* top = new QHBoxLayout;
    top->addWidget(gbDates, 1, Qt::AlignTop);
    top->addWidget(options, 1, Qt::AlignTop);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addStretch();
    PageControl->addTab(page, QStringLiteral("&Schedule details"));
}

void TfmTableSetup::BuildConfirmationPage()
{
    QWidget* page = tsConfirmation = new QWidget(this);
    page->setObjectName(QStringLiteral("tsConfirmation"));
    // The lines are read here only for their captions and their count; ShowConfirmation fills in
    // the values.
    const std::vector<TConfirmationLine> lines = FModel.ConfirmationLines();
    // The loan on the left, dates, options and results on the right.
    const int leftRows = 11;
    auto* grid = new QGridLayout(page);
    for (int i = 0; i < int(lines.size()); ++i) {
        const QString caption = QString::fromStdString(lines[std::size_t(i)].Caption);
        auto* label = new QLabel(caption + QLatin1Char(':'), page);
        auto* value = new QLabel(page);
        value->setObjectName(QStringLiteral("laConfirm%1").arg(i));
        value->setAccessibleName(caption);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        laConfirmation.push_back(value);
        const int row = i < leftRows ? i : i - leftRows;
        const int column = i < leftRows ? 0 : 3;
        grid->addWidget(label, row, column);
        grid->addWidget(value, row, column + 1);
    }
    // Column 2 is an empty gap of at least 24 pixels between the two halves.
    grid->setColumnMinimumWidth(2, 24);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    // The stretch below the last left row keeps all rows at the top of the page.
    grid->setRowStretch(leftRows, 1);
    PageControl->addTab(page, QStringLiteral("Setup con&firmation"));
}

// ---- Wiring -------------------------------------------------------------------------------------

template <typename F> void TfmTableSetup::Change(F&& change)
{
    // UpdateControls sets FUpdating while it writes to controls; toggled and dateChanged also fire
    // on those writes and would otherwise send the model's own values back to it.
    if (FUpdating)
        return;
    // An error is reported by the prompter; the controls are still rewritten, so they show what
    // the model holds after the failed change.
    Guarded(FPrompter, [&] { change(); });
    UpdateControls();
}

void TfmTableSetup::Wire()
{
    connect(PageControl, &QTabWidget::currentChanged, this,
            [this](int index) { PageControlChange(index); });
    connect(bbNext, &QPushButton::clicked, this, [this] {
        // Next on the last page does nothing; changing the index runs PageControlChange, which
        // asks the model before leaving.
        if (FPage != TSetupPage::Confirmation)
            PageControl->setCurrentIndex(int(FPage) + 1);
    });
    connect(bbBack, &QPushButton::clicked, this, [this] {
        if (FPage != TSetupPage::Comparisons)
            PageControl->setCurrentIndex(int(FPage) - 1);
    });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbFinish, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbHelp, &QPushButton::clicked, this, [this] { ShowHelp(HelpPage()); });
    connect(bbCompute, &QPushButton::clicked, this, [this] { bbComputeClick(); });
    connect(bbAddToComparisons, &QPushButton::clicked, this,
            [this] { acAddToCompareListExecute(); });

    connect(edShortDesc, &QLineEdit::textEdited, this, [this](const QString& text) {
        Change([&] { FModel.ChangeShortDesc(text.toStdString()); });
    });
    // activated fires only on a user choice; the index is cast straight to the enum, so the items
    // must stay in enum order.
    connect(cbAmortType, &QComboBox::activated, this, [this](int index) {
        Change([&] { FModel.ChangeAmortType(static_cast<TAmortType>(index)); });
    });
    connect(cbInstalFreq, &QComboBox::activated, this, [this](int index) {
        Change([&] { FModel.ChangeInstalFreq(static_cast<TInstalFreq>(index)); });
    });
    connect(cbCompoundFreq, &QComboBox::activated, this, [this](int index) {
        Change([&] { FModel.ChangeCompoundFreq(static_cast<TCompoundFreq>(index)); });
    });
    connect(cbCompoundFreq2, &QComboBox::activated, this,
            [this](int index) { Change([&] { FModel.ChangeMortgageCompounding(index); }); });
    connect(cbDaysInYr, &QComboBox::activated, this, [this](int index) {
        Change([&] { FModel.ChangeDaysInYr(static_cast<TDaysInYear>(index)); });
    });
    connect(cbDurationType, &QComboBox::activated, this, [this](int index) {
        Change([&] { FModel.ChangeDurationType(static_cast<TDurationType>(index)); });
    });
    connect(cbUnknownValue, &QComboBox::activated, this, [this](int index) {
        Change([&] { FModel.ChangeUnknownValue(static_cast<TUnknownValue>(index)); });
    });

    // Amounts go to the model as they are typed; the field shows its display format again when
    // it loses the focus.
    connect(nePresentValue, &QLineEdit::textEdited, this,
            [this] { Change([&] { FModel.ChangePV(nePresentValue->Value()); }); });
    connect(neFutureValue, &QLineEdit::textEdited, this,
            [this] { Change([&] { FModel.ChangeFV(neFutureValue->Value()); }); });
    connect(neInstalAmt, &QLineEdit::textEdited, this,
            [this] { Change([&] { FModel.ChangeInstalAmt(neInstalAmt->Value()); }); });
    // ValueEdited comes from typing and from stepping alike, so both reach the model the same way.
    connect(seNominalRate, &TSpinEdit::ValueEdited, this,
            [this](long double value) { Change([&] { FModel.ChangeNominalRate(value); }); });
    connect(seDuration, &TSpinEdit::ValueEdited, this,
            [this](long double value) { Change([&] { FModel.ChangeDuration(value); }); });
    // The filter catches each field's FocusOut, after which eventFilter shows the field's value in
    // its display format.
    for (QWidget* field : std::initializer_list<QWidget*>{nePresentValue, neFutureValue,
                                                          neInstalAmt, seNominalRate, seDuration})
        field->installEventFilter(this);

    // dateChanged also fires when UpdateControls sets a date; Change ignores it then because
    // FUpdating is set.
    connect(dpStartDate, &QDateEdit::dateChanged, this,
            [this] { Change([&] { FModel.ChangeStartDate(dpStartDate->Value()); }); });
    connect(dpFirstDueDate, &QDateEdit::dateChanged, this,
            [this] { Change([&] { FModel.ChangeFirstDueDate(dpFirstDueDate->Value()); }); });
    connect(dpSecondDueDate, &QDateEdit::dateChanged, this,
            [this] { Change([&] { FModel.ChangeSecondDueDate(dpSecondDueDate->Value()); }); });
    connect(ckMonthEnd, &QCheckBox::toggled, this,
            [this](bool checked) { Change([&] { FModel.ClickMonthEnd(checked); }); });
    connect(ckConstantInt, &QCheckBox::toggled, this,
            [this](bool checked) { Change([&] { FModel.ChangeConstantInt(checked); }); });
    connect(ckIntRounding, &QCheckBox::toggled, this,
            [this](bool checked) { Change([&] { FModel.ChangeIntRounding(checked); }); });
    connect(ckAdjustLast, &QCheckBox::toggled, this,
            [this](bool checked) { Change([&] { FModel.ChangeAdjustLast(checked); }); });

    // A valid FToday takes the place of the system date wherever these actions need today.
    const auto today = [this] {
        return FromQDate(FToday.isValid() ? FToday : QDate::currentDate());
    };
    // The result of the call is not used; Change rewrites the controls either way.
    connect(acSaveSetup, &QAction::triggered, this,
            [this] { Change([&] { static_cast<void>(FModel.SaveSetupAs()); }); });
    connect(acRerieveSetup, &QAction::triggered, this,
            [this, today] { Change([&] { static_cast<void>(FModel.RetrieveSetup(today())); }); });
    connect(acSaveAsDefault, &QAction::triggered, this,
            [this] { Change([&] { static_cast<void>(FModel.SaveAsDefault(FPreference)); }); });
    connect(acResetToDefault, &QAction::triggered, this,
            [this, today] { Change([&] { FModel.ResetToDefault(FPreference, today()); }); });
    connect(acAddToCompareList, &QAction::triggered, this, [this] { acAddToCompareListExecute(); });

    // The buttons beside the list follow the selection as it changes.
    connect(lvComparisons->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateComparisonButtons(); });
    connect(lvComparisons, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        pmComparisons->exec(lvComparisons->viewport()->mapToGlobal(pos));
    });
    // Only records which header position was right-clicked.
    connect(lvComparisons, &TnvrzListView::ColumnRightClicked, this,
            [this](int position) { FColumnPropsPosition = position; });
    connect(bbSetAsCurrent, &QPushButton::clicked, this, [this] { bbSetAsCurrentClick(); });
    connect(bbDeleteComparison, &QPushButton::clicked, this, [this] { bbDeleteComparisonClick(); });
    connect(bbMoveComparisonUp, &QPushButton::clicked, this, [this] { bbMoveComparisonUpClick(); });
    connect(bbMoveComparisonDown, &QPushButton::clicked, this,
            [this] { bbMoveComparisonDownClick(); });
    connect(acCopyData, &QAction::triggered, this, [this] { CopyComparisons(false); });
    connect(acCopyAll, &QAction::triggered, this, [this] { CopyComparisons(true); });
    // A failure to save the layout is reported by the prompter.
    connect(acSaveLayoutAsDefault, &QAction::triggered, this,
            [this] { Guarded(FPrompter, [&] { lvComparisons->SaveLayoutToRegistry(); }); });
    connect(acRestoreLayoutToDefault, &QAction::triggered, this,
            [this] { RestoreComparisonsLayout(); });
    connect(acSetColumnProperties, &QAction::triggered, this, [this] {
        TfmColumnProperties dialog(this);
        connect(&dialog, &TfmColumnProperties::HelpRequested, this,
                [this](const QString& page) { ShowHelp(page); });
        dialog.SetList(lvComparisons);
        // The list's menu opens the dialog on the first column.
        dialog.ShowColumn(0);
        dialog.exec();
    });
    // Sets the buttons for the empty selection the list starts with.
    UpdateComparisonButtons();
}

bool TfmTableSetup::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the "Loan date" caption is handled and consumed here.
    if (watched == laStartDate && event->type() == QEvent::MouseButtonRelease) {
        Change([&] { FModel.ClickStartDateCaption(); });
        return true;
    }
    // A field that loses the focus shows its value in the display format, clamped to its range.
    if (event->type() == QEvent::FocusOut && !FUpdating &&
        (watched == nePresentValue || watched == neFutureValue || watched == neInstalAmt ||
         watched == seNominalRate || watched == seDuration))
        UpdateControls();
    // Focus-out events also go on to the base class, so the field still loses the focus normally.
    return QDialog::eventFilter(watched, event);
}

// ---- Showing the model --------------------------------------------------------------------------

void TfmTableSetup::UpdateControls()
{
    FUpdating = true;
    // The interest saved by each comparison depends on the current setup, so that column is
    // redrawn on every update.
    if (FComparisonsItems)
        FComparisonsItems->CurrentSetupChanged();
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };

    // The text is written only when the model changed it, and the cursor keeps its place instead
    // of jumping to the end.
    if (edShortDesc->text() != text(FModel.ShortDesc())) {
        const int cursor = edShortDesc->cursorPosition();
        edShortDesc->setText(text(FModel.ShortDesc()));
        edShortDesc->setCursorPosition(cursor);
    }
    cbAmortType->setCurrentIndex(int(FModel.AmortType()));
    cbInstalFreq->setCurrentIndex(int(FModel.InstalFreq()));
    cbCompoundFreq->setCurrentIndex(int(FModel.CompoundFreq()));
    // The mortgage compounding choices depend on the model, so the list is refilled on every
    // update.
    cbCompoundFreq2->clear();
    for (const TCompoundFreq freq : FModel.MortgageCompoundingItems())
        cbCompoundFreq2->addItem(QString::fromLatin1(CompoundFreqName(freq)));
    cbCompoundFreq2->setCurrentIndex(FModel.MortgageCompoundingIndex());
    const bool mortgage = FModel.MortgageCompounding();
    // The focus is noted before hiding a list, so it can move to the list that stays visible.
    const bool compoundFocus = cbCompoundFreq->hasFocus() || cbCompoundFreq2->hasFocus();
    cbCompoundFreq->setVisible(!mortgage);
    cbCompoundFreq2->setVisible(mortgage);
    // The caption's accelerator goes to whichever compounding list is visible.
    laCompoundFreq->setBuddy(mortgage ? cbCompoundFreq2 : cbCompoundFreq);
    if (compoundFocus)
        (mortgage ? cbCompoundFreq2 : cbCompoundFreq)->setFocus();
    cbDaysInYr->setCurrentIndex(int(FModel.DaysInYr()));
    cbDurationType->setCurrentIndex(int(FModel.DurationType()));
    cbUnknownValue->setCurrentIndex(int(FModel.UnknownValue()));

    // A field being typed in keeps the user's text while it still reads as the model's value.
    const auto money = [](TNumericEdit* edit, const std::string& shown, long double value) {
        if (edit->hasFocus()) {
            // Example: the user's "1234.567" rounds to 1234.57; if the model holds 1234.57 the
            // text stays, otherwise it is replaced by the model's value with 2 decimals.
            if (RoundDecimals(2, edit->Value()) != value)
                edit->setText(QString::fromStdString(FixedText(value, 2)));
            return;
        }
        edit->setText(QString::fromStdString(shown));
    };
    money(nePresentValue, FModel.PVText(), FModel.PV());
    money(neFutureValue, FModel.FVText(), FModel.FV());
    money(neInstalAmt, FModel.InstalAmtText(), FModel.InstalAmt());
    // A spin field with the focus is left as typed; its value is formatted when it loses the
    // focus.
    const auto spin = [](TSpinEdit* edit, const std::string& shown, long double value) {
        if (edit->hasFocus())
            return;
        // An empty rate field stays empty: it counts as 0.
        if (edit->AllowBlank() && edit->IsBlank() && value == 0)
            return;
        edit->SetText(QString::fromStdString(shown));
    };
    spin(seNominalRate, FModel.NominalRateText(), FModel.NominalRate());
    spin(seDuration, FModel.DurationText(), FModel.Duration());

    ShowValue(laEffectiveRate, text(FModel.EffectiveRateText()));
    ShowValue(laIntFactor, text(FModel.IntFactorText()));
    ShowValue(laPrincValue, text(FModel.PrincipalText()));
    ShowValue(laIntValue, text(FModel.InterestText()));
    ShowValue(laTotalValue, text(FModel.TotalText()));
    // The unknown value caption, list and Compute button are enabled or disabled together.
    laUnknownValue->setEnabled(FModel.ComputeEnabled());
    cbUnknownValue->setEnabled(FModel.ComputeEnabled());
    bbCompute->setEnabled(FModel.ComputeEnabled());
    // The same model check decides all four ways of saving or adding the setup.
    acAddToCompareList->setEnabled(FModel.SaveEnabled());
    bbAddToComparisons->setEnabled(FModel.SaveEnabled());
    acSaveAsDefault->setEnabled(FModel.SaveEnabled());
    acSaveSetup->setEnabled(FModel.SaveEnabled());

    // A date is set only when it differs, so a picker that already shows the model's date is left
    // alone.
    if (dpStartDate->Value() != FModel.StartDate())
        dpStartDate->SetValue(FModel.StartDate());
    if (dpFirstDueDate->Value() != FModel.FirstDueDate())
        dpFirstDueDate->SetValue(FModel.FirstDueDate());
    if (dpSecondDueDate->Value() != FModel.SecondDueDate())
        dpSecondDueDate->SetValue(FModel.SecondDueDate());
    dpSecondDueDate->setEnabled(FModel.SecondDueDateEnabled());
    ckMonthEnd->setChecked(FModel.MonthEnd());
    ckMonthEnd->setEnabled(FModel.MonthEndEnabled());
    ckConstantInt->setChecked(FModel.ConstantInt());
    ckConstantInt->setEnabled(FModel.ConstantIntEnabled());
    ckIntRounding->setChecked(FModel.IntRounding());
    ckAdjustLast->setChecked(FModel.AdjustLast());
    gbDates->setTitle(text(FModel.ScheduleCaption()));
    // The confirmation values are refreshed only while that page is showing; EnterPage fills them
    // on entry.
    if (FPage == TSetupPage::Confirmation)
        ShowConfirmation();
    FUpdating = false;
}

void TfmTableSetup::ShowConfirmation()
{
    const std::vector<TConfirmationLine> lines = FModel.ConfirmationLines();
    // Stops at whichever is shorter, the lines or the labels built for them.
    for (std::size_t i = 0; i < lines.size() && i < laConfirmation.size(); ++i)
        ShowValue(laConfirmation[i], QString::fromStdString(lines[i].Text));
}

// ---- Pages --------------------------------------------------------------------------------------

void TfmTableSetup::PageControlChange(int index)
{
    // Index changes made by the form itself, with FUpdating set, skip the model's check.
    if (FUpdating)
        return;
    bool leave = true;
    Guarded(FPrompter, [&] { leave = FModel.LeavePage(FPage); });
    if (!leave) {
        // The page at fault stays, with the focus on the date to correct.
        FUpdating = true;
        // FUpdating stops this change of index from running the check again.
        PageControl->setCurrentIndex(int(FPage));
        FUpdating = false;
        dpSecondDueDate->setFocus();
        return;
    }
    // The tab index is taken as the page, since the tabs were added in page order.
    EnterPage(static_cast<TSetupPage>(index));
}

void TfmTableSetup::EnterPage(TSetupPage page)
{
    // FPage changes first, as HelpPage and the Next and Back handlers read it.
    FPage = page;
    const TPageButtons buttons = TSetupModel::PageButtons(page);
    bbBack->setVisible(buttons.Back);
    bbNext->setVisible(buttons.Next);
    bbFinish->setVisible(buttons.Finish);
    // Enter moves on: to the next page, and on the last page it finishes.
    bbNext->setDefault(buttons.Next);
    bbFinish->setDefault(!buttons.Next && buttons.Finish);
    switch (page) {
    case TSetupPage::Comparisons:
        lvComparisons->setFocus();
        break;
    case TSetupPage::AmortDetails:
        edShortDesc->setFocus();
        break;
    case TSetupPage::ScheduleDetails:
        // The dates group's title is taken from the model again on entry.
        gbDates->setTitle(QString::fromStdString(FModel.ScheduleCaption()));
        dpStartDate->setFocus();
        break;
    case TSetupPage::Confirmation:
        ShowConfirmation();
        bbFinish->setFocus();
        break;
    }
}

// ---- Opening ------------------------------------------------------------------------------------

void TfmTableSetup::SetSetupFileName(const QString& path)
{
    FModel.SetSetupFileName(path.toStdString());
}

void TfmTableSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show; FOpened limits the opening of the model to the first one.
    if (!FOpened) {
        FOpened = true;
        FormShow();
    }
}

void TfmTableSetup::FormShow()
{
    const QDate today = FToday.isValid() ? FToday : QDate::currentDate();
    // An error while opening is reported and the controls still show what the model holds.
    Guarded(FPrompter, [&] { FModel.Open(FPreference, FromQDate(today)); });
    UpdateControls();
    // Switching tabs with FUpdating set keeps PageControlChange from asking to leave the start
    // page before any page was entered.
    FUpdating = true;
    PageControl->setCurrentWidget(tsAmortDetails);
    FUpdating = false;
    // The page is entered directly, since the tab change above was ignored.
    EnterPage(TSetupPage::AmortDetails);
    RestoreComparisonsLayout();
}

void TfmTableSetup::GetSetup(TTableSetup& setup) const
{
    FModel.GetSetup(setup);
}

void TfmTableSetup::contextMenuEvent(QContextMenuEvent* event)
{
    // The setup menu opens at the point clicked, in screen coordinates.
    pmSetup->exec(event->globalPos());
}

void TfmTableSetup::ShowHelp(const QString& page)
{
    // A window of the dialog itself, so that the modal wizard does not block it.
    ShowHelpPage(this, page);
}

QString TfmTableSetup::HelpPage() const
{
    return FPage == TSetupPage::Comparisons ? kComparisonsHelpPage : kHelpPage;
}

// ---- The unknown value --------------------------------------------------------------------------

void TfmTableSetup::bbComputeClick()
{
    bool computed = false;
    // Guarded's result says whether Compute ran to its end, told apart from whether it found a
    // value.
    const bool completed = Guarded(FPrompter, [&] { computed = FModel.Compute(); });
    UpdateControls();
    if (computed) {
        bbNext->setFocus();
        return;
    }
    // The warning asks to correct the installment amount; a failed computation leaves the
    // choice of the unknown value to be reviewed.
    if (completed)
        neInstalAmt->setFocus();
    else
        cbUnknownValue->setFocus();
}

// ---- Comparisons --------------------------------------------------------------------------------

std::vector<int> TfmTableSetup::SelectedComparisons() const
{
    // The selected intervals are expanded into single rows, e.g. (0, 1) and (4, 4) give 0, 1 and
    // 4.
    std::vector<int> rows;
    for (const auto& [first, last] : lvComparisons->SelectedIntervals())
        for (int row = first; row <= last; ++row)
            rows.push_back(row);
    return rows;
}

void TfmTableSetup::SelectComparisons(const std::vector<int>& rows)
{
    QItemSelection selection;
    for (const int row : rows)
        selection.select(FComparisonsItems->index(row, 0),
                         FComparisonsItems->index(row, kComparisonListColumns - 1));
    // The rows replace the whole previous selection, and each is selected across all its columns.
    lvComparisons->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
    UpdateComparisonButtons();
}

void TfmTableSetup::UpdateComparisonButtons()
{
    const TComparisonButtons buttons = FComparisons.Buttons(SelectedComparisons());
    bbSetAsCurrent->setEnabled(buttons.SetAsCurrent);
    bbDeleteComparison->setEnabled(buttons.Delete);
    bbMoveComparisonUp->setEnabled(buttons.MoveUp);
    bbMoveComparisonDown->setEnabled(buttons.MoveDown);
}

void TfmTableSetup::acAddToCompareListExecute()
{
    // When the model does not add the setup, the list is left as it was.
    if (!FComparisons.Add(FModel))
        return;
    const std::vector<int> selected = SelectedComparisons();
    // The new setup is added as the last row, so only that row is refreshed.
    FComparisonsItems->RefreshFrom(FComparisons.Count() - 1);
    // The selection that was there before the refresh is put back.
    SelectComparisons(selected);
}

void TfmTableSetup::bbSetAsCurrentClick()
{
    const std::vector<int> selected = SelectedComparisons();
    // Nothing happens unless the selection allows Set as current.
    if (!FComparisons.Buttons(selected).SetAsCurrent)
        return;
    const TComparisonRow row = FComparisons.Rows()[static_cast<std::size_t>(selected.front())];
    bool computed = false;
    // The row's setup becomes the current one in FModel; the result says whether its unknown was
    // computed.
    Guarded(FPrompter, [&] { computed = TComparisonsModel::SetAsCurrent(row, FModel); });
    UpdateControls();
    if (computed)
        bbNext->setFocus();
}

void TfmTableSetup::bbDeleteComparisonClick()
{
    // Rows are removed by the model, then every row is reset, because the indices after them
    // shift.
    FComparisons.Delete(SelectedComparisons());
    FComparisonsItems->ResetRows();
    UpdateComparisonButtons();
}

void TfmTableSetup::bbMoveComparisonUpClick()
{
    // The model returns the places the moved rows now hold, so they stay selected for a further
    // move.
    const std::vector<int> moved = FComparisons.MoveUp(SelectedComparisons());
    // Every row is refreshed, since a move changes the order of the rows.
    FComparisonsItems->RefreshFrom(0);
    SelectComparisons(moved);
}

void TfmTableSetup::bbMoveComparisonDownClick()
{
    const std::vector<int> moved = FComparisons.MoveDown(SelectedComparisons());
    FComparisonsItems->RefreshFrom(0);
    SelectComparisons(moved);
}

void TfmTableSetup::RestoreComparisonsLayout()
{
    bool loaded = false;
    // A failure to load is reported, and then the built-in layout is used as when no layout was
    // saved.
    Guarded(FPrompter, [&] { loaded = lvComparisons->LoadLayoutFromRegistry(); });
    if (!loaded)
        ApplyBuiltInComparisonsLayout(*lvComparisons);
}

void TfmTableSetup::CopyComparisons(bool withHeaders)
{
    QString text;
    if (withHeaders)
        text = lvComparisons->HeaderText();
    text += lvComparisons->SelectionText();
    // With nothing selected and no headers asked for, the clipboard keeps its contents.
    if (text.isEmpty())
        return;
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(text);
}
