/*
 * Builds the Table Properties dialog and keeps its controls in step with FModel. Fill loads a
 * table's settings into the model and then into the controls. Each control's signal handler passes
 * the user's change to the model. The handlers for settings that shape other controls then call
 * ShowModel, which rewrites those controls from the model with their signals blocked, so the
 * writes do not loop back into the model. On OK, text still being typed in the spin boxes is
 * committed and the model validates. The dialog then either accepts or is refused with a message
 * tied to one control.
 */
#include "setup/TableSetupOptionsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Every day spin box is built the same way. A typed value outside low..high is corrected to the
// nearer bound instead of being reverted: 35 typed in the month-end box (28 to 31) becomes 31.
QSpinBox* DaySpin(QWidget* parent, const char* name, int low, int high)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(low, high);
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    spin->setAlignment(Qt::AlignRight);
    return spin;
}

} // namespace

// Builds every control, lays them out and connects them last, so nothing done here reaches the
// model; the values arrive later through Fill.
TfmTableSetupOptions::TfmTableSetupOptions(TPrompter& prompter, QWidget* parent)
    : TEditDialog(prompter, parent, QStringLiteral("properties.html"))
{
    setObjectName(QStringLiteral("fmTableSetupOptions"));
    setWindowTitle(QStringLiteral("Table Properties"));

    cbAmortType = new QComboBox(this);
    cbAmortType->setObjectName(QStringLiteral("cbAmortType"));
    // The handlers cast a combo index straight to the enum, so each names array must list its
    // entries in the enum's order.
    for (const char* name : AmortTypeNames)
        cbAmortType->addItem(QString::fromLatin1(name));
    cbAmortType->setWhatsThis(QStringLiteral(
        "The kind of loan. The mortgage kinds restrict the compounding: an American mortgage "
        "compounds monthly or at the installment frequency, a Canadian one semi-annually."));
    cbCompoundFreq = new QComboBox(this);
    cbCompoundFreq->setObjectName(QStringLiteral("cbCompoundFreq"));
    for (const char* name : FreqNames)
        cbCompoundFreq->addItem(QString::fromLatin1(name));
    // This box starts empty; ShowModel fills it from the model's list on every refresh.
    cbCompoundFreq2 = new QComboBox(this);
    cbCompoundFreq2->setObjectName(QStringLiteral("cbCompoundFreq2"));
    for (QComboBox* box : {cbCompoundFreq, cbCompoundFreq2}) {
        box->setAccessibleName(QStringLiteral("Compounding"));
        box->setWhatsThis(QStringLiteral("How often interest is compounded."));
    }
    cbDaysInYr = new QComboBox(this);
    cbDaysInYr->setObjectName(QStringLiteral("cbDaysInYr"));
    for (const char* name : DaysInYearNames)
        cbDaysInYr->addItem(QString::fromLatin1(name));
    cbDaysInYr->setWhatsThis(QStringLiteral("The day-count convention of the interest."));
    nePresentValue = new TMoneyEdit(this);
    nePresentValue->SetAllowNegative(false);
    nePresentValue->setObjectName(QStringLiteral("nePresentValue"));
    nePresentValue->setToolTip(QStringLiteral("Initial Amount"));
    nePresentValue->setWhatsThis(QStringLiteral("The amount lent at the start of the loan."));
    dpStartDate = new TDatePicker(this);
    dpStartDate->setObjectName(QStringLiteral("dpStartDate"));
    dpStartDate->setWhatsThis(
        QStringLiteral("The date of the loan. It cannot be later than the first installment."));
    ckIntRounding = new QCheckBox(QStringLiteral("Interest rounding"), this);
    ckIntRounding->setObjectName(QStringLiteral("ckIntRounding"));
    ckIntRounding->setWhatsThis(QStringLiteral("Rounds each period's interest to whole cents."));
    ckConstantInt = new QCheckBox(QStringLiteral("Constant interest factor"), this);
    ckConstantInt->setObjectName(QStringLiteral("ckConstantInt"));
    ckConstantInt->setWhatsThis(QStringLiteral(
        "Charges every whole month (and every half month of the semi-monthly days) the same "
        "share of the yearly rate, whatever its number of days."));
    // These ranges are only the starting ones; ShowModel narrows Day 2 to the range the model
    // gives for the current Day 1.
    seMonthEndDay = DaySpin(this, "seMonthEndDay", 28, 31);
    seMonthEndDay->setWhatsThis(QStringLiteral(
        "The day from which a date counts as its month's end (with the constant factor)."));
    seSMDay1 = DaySpin(this, "seSMDay1", 1, 16);
    seSMDay2 = DaySpin(this, "seSMDay2", 14, 17);
    for (QSpinBox* spin : {seSMDay1, seSMDay2})
        spin->setWhatsThis(QStringLiteral(
            "The two days of the month that split it into halves (with the constant factor): a "
            "day from 1 to 15 and one 13 to 16 days later, or 16 and the month's end (31)."));

    auto* laAmortType = new QLabel(QStringLiteral("&Kind of amortization"), this);
    laAmortType->setBuddy(cbAmortType);
    auto* laCompound = new QLabel(QStringLiteral("Compounding"), this);
    // Both compounding boxes share one form row. The stack shows one of them at a time, chosen in
    // ShowModel, and the row's label is made the buddy of whichever is visible.
    auto* compound = new QStackedLayout;
    FCompoundStack = compound;
    FCompoundLabel = laCompound;
    compound->addWidget(cbCompoundFreq);
    compound->addWidget(cbCompoundFreq2);
    auto* laDays = new QLabel(QStringLiteral("Days in a year"), this);
    laDays->setBuddy(cbDaysInYr);
    auto* laPV = new QLabel(QStringLiteral("&Present Value"), this);
    laPV->setBuddy(nePresentValue);
    laPV->setToolTip(QStringLiteral("Initial Amount"));
    auto* laStart = new QLabel(QStringLiteral("Start date"), this);
    laStart->setBuddy(dpStartDate);
    auto* form = new QFormLayout;
    form->addRow(laAmortType, cbAmortType);
    form->addRow(laCompound, compound);
    form->addRow(laDays, cbDaysInYr);
    form->addRow(laPV, nePresentValue);
    form->addRow(laStart, dpStartDate);
    form->addRow(QString(), ckIntRounding);
    form->addRow(QString(), ckConstantInt);
    // The month-end label and the semi-monthly group are kept as members so that ShowModel can
    // enable or disable them together with the day boxes.
    FMonthEndLabel = new QLabel(QStringLiteral("Default month-end day"), this);
    FMonthEndLabel->setBuddy(seMonthEndDay);
    form->addRow(FMonthEndLabel, seMonthEndDay);
    gbSemiMonthly = new QGroupBox(QStringLiteral("Semi-monthly installment days"), this);
    gbSemiMonthly->setObjectName(QStringLiteral("gbSemiMonthly"));
    FDay1Label = new QLabel(QStringLiteral("Day 1"), gbSemiMonthly);
    FDay1Label->setBuddy(seSMDay1);
    FDay2Label = new QLabel(QStringLiteral("Day 2"), gbSemiMonthly);
    FDay2Label->setBuddy(seSMDay2);
    auto* days = new QHBoxLayout(gbSemiMonthly);
    days->addWidget(FDay1Label);
    days->addWidget(seSMDay1);
    days->addSpacing(12);
    days->addWidget(FDay2Label);
    days->addWidget(seSMDay2);
    days->addStretch();
    form->addRow(gbSemiMonthly);
    cbAmortType->setAccessibleName(QStringLiteral("Kind of amortization"));
    cbDaysInYr->setAccessibleName(QStringLiteral("Days in a year"));
    nePresentValue->setAccessibleName(QStringLiteral("Present Value"));
    dpStartDate->setAccessibleName(QStringLiteral("Start date"));
    seMonthEndDay->setAccessibleName(QStringLiteral("Default month-end day"));
    seSMDay1->setAccessibleName(QStringLiteral("Semi-monthly installment days, Day 1"));
    seSMDay2->setAccessibleName(QStringLiteral("Semi-monthly installment days, Day 2"));

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(DialogButtons(this, bbOK, bbCancel, bbHelp));
    FixSize();

    // Changes of kind, compounding, constant factor and Day 1 are followed by ShowModel, so the
    // dependent controls are rewritten from whatever the model holds after the change. The other
    // handlers only store their value.
    connect(cbAmortType, &QComboBox::currentIndexChanged, this, [this](int i) {
        FModel.SetAmortType(TAmortType(i));
        ShowModel();
    });
    connect(cbCompoundFreq, &QComboBox::currentIndexChanged, this, [this](int i) {
        FModel.SetCompoundFreq(TCompoundFreq(i));
        ShowModel();
    });
    connect(cbCompoundFreq2, &QComboBox::currentIndexChanged, this, [this](int i) {
        FModel.SetCompound2Index(i);
        ShowModel();
    });
    connect(cbDaysInYr, &QComboBox::currentIndexChanged, this,
            [this](int i) { FModel.SetDaysInYr(TDaysInYear(i)); });
    connect(nePresentValue, &TMoneyEdit::ValueEdited, this,
            [this](long double units) { FModel.SetPresentValue(units); });
    // The handler ignores the date the signal carries and reads the picker's own Value instead.
    connect(dpStartDate, &QDateEdit::dateChanged, this,
            [this] { FModel.SetStartDate(dpStartDate->Value()); });
    connect(ckIntRounding, &QCheckBox::toggled, this,
            [this](bool on) { FModel.SetIntRounding(on); });
    connect(ckConstantInt, &QCheckBox::toggled, this, [this](bool on) {
        FModel.SetConstantInt(on);
        ShowModel();
    });
    connect(seMonthEndDay, &QSpinBox::valueChanged, this,
            [this](int day) { FModel.SetMonthEndDay(day); });
    connect(seSMDay1, &QSpinBox::valueChanged, this, [this](int day) {
        FModel.SetSemiMonthDay1(day);
        ShowModel();
    });
    connect(seSMDay2, &QSpinBox::valueChanged, this,
            [this](int day) { FModel.SetSemiMonthDay2(day); });
    // OK is not wired to accept directly, because bbOKClick has to validate first.
    connect(bbOK, &QPushButton::clicked, this, &TfmTableSetupOptions::bbOKClick);
}

// Row 1's date is passed as the first instalment only when the table has more than one row;
// otherwise the model receives no date.
void TfmTableSetupOptions::Fill(const TQelTable& table)
{
    std::optional<TDate> first;
    if (table.Count() > 1)
        first = table.GetDate(1);
    FModel.Fill(TTableSetupOptionsModel::FromTable(table), first);
    const TTableOptions& values = FModel.Values();
    {
        // These four controls are written with their signals blocked, so the writes do not run
        // their handlers and re-enter the model; ShowModel writes the remaining controls.
        const QSignalBlocker b1(nePresentValue), b2(dpStartDate), b3(ckIntRounding), b4(cbDaysInYr);
        nePresentValue->SetValue(values.PresentValue);
        dpStartDate->SetValue(values.StartDate);
        ckIntRounding->setChecked(values.IntRounding);
        cbDaysInYr->setCurrentIndex(int(values.DaysInYr));
    }
    ShowModel();
}

// Rewrites the controls whose values or options depend on other settings. Every control written
// here stays blocked until the function returns.
void TfmTableSetupOptions::ShowModel()
{
    const TTableOptions& values = FModel.Values();
    const QSignalBlocker b1(cbAmortType), b2(cbCompoundFreq), b3(cbCompoundFreq2),
        b4(ckConstantInt), b5(seMonthEndDay), b6(seSMDay1), b7(seSMDay2);
    cbAmortType->setCurrentIndex(int(values.AmortType));
    cbCompoundFreq->setCurrentIndex(int(values.CompoundFreq));
    // The second compounding list is cleared and refilled on every call because its items come
    // from the model. Its index is set only after the refill, since clearing the box discards the
    // old selection.
    cbCompoundFreq2->clear();
    for (const std::string& item : FModel.Compound2Items())
        cbCompoundFreq2->addItem(QString::fromStdString(item));
    cbCompoundFreq2->setCurrentIndex(FModel.Compound2Index());
    QComboBox* shown = FModel.Compound2Shown() ? cbCompoundFreq2 : cbCompoundFreq;
    FCompoundStack->setCurrentWidget(shown);
    FCompoundLabel->setBuddy(shown);
    ckConstantInt->setChecked(values.ConstantInt);
    seMonthEndDay->setValue(values.MonthEndDay);
    seSMDay1->setValue(values.SemiMonthDay1);
    // The range is set before the value because QSpinBox clamps to its current range. With an old
    // range of 14 to 17, setting 31 first would leave 17.
    seSMDay2->setRange(FModel.Day2Min(), FModel.Day2Max());
    seSMDay2->setValue(values.SemiMonthDay2);
    // The month-end day and both semi-monthly days are enabled or disabled as one group by the
    // model's flag.
    const bool enabled = FModel.DaysEnabled();
    for (QWidget* w : {static_cast<QWidget*>(FMonthEndLabel), static_cast<QWidget*>(seMonthEndDay),
                       static_cast<QWidget*>(gbSemiMonthly)})
        w->setEnabled(enabled);
}

// interpretText commits any text still being typed in a spin box, which fires its valueChanged
// handler. The model therefore holds that value before Validate runs.
void TfmTableSetupOptions::bbOKClick()
{
    seMonthEndDay->interpretText();
    seSMDay1->interpretText();
    seSMDay2->interpretText();
    // A refusal keeps the dialog open. The present-value edit goes with the refusal when that
    // value is negative; otherwise the start date does.
    if (const auto refusal = FModel.Validate()) {
        if (FModel.Values().PresentValue < 0)
            Refuse(*refusal, nePresentValue);
        else
            Refuse(*refusal, dpStartDate);
        return;
    }
    accept();
}
