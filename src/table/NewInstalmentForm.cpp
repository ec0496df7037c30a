/*
 * Runs the new-installments dialog over TNewInstalmentModel, which holds every value and the
 * repeat rules. Each editor's handler writes into the model. Most then call ShowModel, which
 * rewrites all editors from the model under signal blockers, so the model's rules show at once:
 * ticking Repeat, enabling For or Until fields and offering month-end. The amount, rate and Repeat
 * handlers only write into the model. Preset must run before showing and keeps the loan date for
 * validation; OK commits typed text, then validates.
 */
#include "table/NewInstalmentForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfmNewInstalment::TfmNewInstalment(TPrompter& prompter, QWidget* parent)
    : TEditDialog(prompter, parent, QStringLiteral("editing.html#newinstalments"))
{
    setObjectName(QStringLiteral("fmNewInstalment"));
    setWindowTitle(QStringLiteral("New Installments"));

    dpInstalDate = new TDatePicker(this);
    dpInstalDate->setObjectName(QStringLiteral("dpInstalDate"));
    dpInstalDate->setAccessibleName(QStringLiteral("Date"));
    dpInstalDate->setWhatsThis(QStringLiteral("The date of the (first) new installment."));
    neInstalAmt = new TMoneyEdit(this);
    neInstalAmt->setObjectName(QStringLiteral("neInstalAmt"));
    neInstalAmt->setAccessibleName(QStringLiteral("Amount"));
    neInstalAmt->setWhatsThis(QStringLiteral("The amount of each new installment."));
    seNominalRate = new TRateSpinEdit(this);
    seNominalRate->setObjectName(QStringLiteral("seNominalRate"));
    seNominalRate->setAccessibleName(QStringLiteral("Nominal rate"));
    seNominalRate->setWhatsThis(
        QStringLiteral("The nominal annual rate, in percent, of each new installment."));

    auto* values = new QFormLayout;
    auto* laDate = new QLabel(QStringLiteral("Date"), this);
    laDate->setBuddy(dpInstalDate);
    auto* laAmount = new QLabel(QStringLiteral("Amount"), this);
    laAmount->setBuddy(neInstalAmt);
    auto* laRate = new QLabel(QStringLiteral("Nominal rate"), this);
    laRate->setBuddy(seNominalRate);
    values->addRow(laDate, dpInstalDate);
    values->addRow(laAmount, neInstalAmt);
    values->addRow(laRate, seNominalRate);

    ckRepeat = new QCheckBox(QStringLiteral("&Repeat every"), this);
    ckRepeat->setObjectName(QStringLiteral("ckRepeat"));
    // ClickFocus keeps the box out of the Tab order while still letting a click focus it.
    ckRepeat->setFocusPolicy(Qt::ClickFocus);
    ckRepeat->setWhatsThis(
        QStringLiteral("Repeats the installment. Changing any of the repeat settings ticks it."));
    seEveryCount = new TCountSpinEdit(this);
    seEveryCount->setObjectName(QStringLiteral("seEveryCount"));
    seEveryCount->setAccessibleName(QStringLiteral("Repeat every count"));
    cbEveryType = new QComboBox(this);
    cbEveryType->setObjectName(QStringLiteral("cbEveryType"));
    cbEveryType->setAccessibleName(QStringLiteral("Repeat every unit"));
    // The item order must match TRepeatUnit, because the index is cast straight to it when the
    // selection changes and back when shown.
    cbEveryType->addItems({QStringLiteral("Day(s)"), QStringLiteral("Week(s)"),
                           QStringLiteral("Month(s)"), QStringLiteral("Year(s)")});
    rbFor = new QRadioButton(QStringLiteral("For"), this);
    rbFor->setObjectName(QStringLiteral("rbFor"));
    rbFor->setWhatsThis(QStringLiteral("Repeats for a duration."));
    seDurationCount = new TCountSpinEdit(this);
    seDurationCount->setObjectName(QStringLiteral("seDurationCount"));
    seDurationCount->setAccessibleName(QStringLiteral("Duration count"));
    cbDurationType = new QComboBox(this);
    cbDurationType->setObjectName(QStringLiteral("cbDurationType"));
    cbDurationType->setAccessibleName(QStringLiteral("Duration unit"));
    // The same holds here for TDurationUnit, which has a fifth item for occurrences.
    cbDurationType->addItems({QStringLiteral("Day(s)"), QStringLiteral("Week(s)"),
                              QStringLiteral("Month(s)"), QStringLiteral("Year(s)"),
                              QStringLiteral("Occurrence(s)")});
    auto* laOr = new QLabel(QStringLiteral("OR"), this);
    rbUntil = new QRadioButton(QStringLiteral("Until"), this);
    rbUntil->setObjectName(QStringLiteral("rbUntil"));
    rbUntil->setWhatsThis(QStringLiteral("Repeats up to a last possible date."));
    dpUntilDate = new TDatePicker(this);
    dpUntilDate->setObjectName(QStringLiteral("dpUntilDate"));
    dpUntilDate->setAccessibleName(QStringLiteral("Until date"));
    ckMonthEnd = new QCheckBox(QStringLiteral("Month-end installments"), this);
    ckMonthEnd->setObjectName(QStringLiteral("ckMonthEnd"));
    ckMonthEnd->setWhatsThis(QStringLiteral(
        "Keeps monthly installments on the last day of each month. Available when the date is "
        "a month's last day and the installment repeats by months."));

    auto* repeat = new QGroupBox(this);
    auto* grid = new QGridLayout(repeat);
    grid->addWidget(ckRepeat, 0, 0);
    grid->addWidget(seEveryCount, 0, 1);
    grid->addWidget(cbEveryType, 0, 2);
    grid->addWidget(rbFor, 1, 0);
    grid->addWidget(seDurationCount, 1, 1);
    grid->addWidget(cbDurationType, 1, 2);
    grid->addWidget(laOr, 2, 0, Qt::AlignCenter);
    grid->addWidget(rbUntil, 3, 0);
    grid->addWidget(dpUntilDate, 3, 1, 1, 2);
    grid->addWidget(ckMonthEnd, 4, 0, 1, 3);
    // The shared help text only fills in where none is set. rbFor and rbUntil keep their own, so
    // only the duration count, duration unit and until-date editors get it.
    for (QWidget* w : {static_cast<QWidget*>(rbFor), static_cast<QWidget*>(seDurationCount),
                       static_cast<QWidget*>(cbDurationType), static_cast<QWidget*>(rbUntil),
                       static_cast<QWidget*>(dpUntilDate)})
        w->setWhatsThis(w->whatsThis().isEmpty()
                            ? QStringLiteral("How long the installment repeats: for a duration, "
                                             "or until a last possible date.")
                            : w->whatsThis());

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(values);
    outer->addWidget(repeat);
    outer->addLayout(DialogButtons(this, bbOK, bbCancel, bbHelp));
    FixSize();

    connect(dpInstalDate, &QDateEdit::dateChanged, this, [this] {
        FModel.SetDate(dpInstalDate->Value());
        ShowModel();
    });
    // The amount is never written back by ShowModel, so only Preset loads it into the editor.
    connect(neInstalAmt, &TMoneyEdit::ValueEdited, this,
            [this](long double units) { FModel.SetAmount(units); });
    connect(seNominalRate, &QDoubleSpinBox::valueChanged, this,
            [this](double rate) { FModel.SetRate(rate); });
    connect(ckRepeat, &QCheckBox::toggled, this, [this](bool on) { FModel.SetRepeat(on); });
    connect(seEveryCount, &QSpinBox::valueChanged, this, [this](int n) {
        FModel.SetEveryCount(n);
        ShowModel();
    });
    connect(cbEveryType, &QComboBox::currentIndexChanged, this, [this](int i) {
        FModel.SetEveryType(TRepeatUnit(i));
        ShowModel();
    });
    connect(seDurationCount, &QSpinBox::valueChanged, this, [this](int n) {
        FModel.SetDurationCount(n);
        ShowModel();
    });
    connect(cbDurationType, &QComboBox::currentIndexChanged, this, [this](int i) {
        FModel.SetDurationType(TDurationUnit(i));
        ShowModel();
    });
    // Only For is connected. The two radio buttons share the group box, so choosing Until unchecks
    // For and its false toggle tells the model.
    connect(rbFor, &QRadioButton::toggled, this, [this](bool on) {
        FModel.SetUseFor(on);
        ShowModel();
    });
    connect(dpUntilDate, &QDateEdit::dateChanged, this, [this] {
        FModel.SetUntilDate(dpUntilDate->Value());
        ShowModel();
    });
    connect(ckMonthEnd, &QCheckBox::toggled, this, [this](bool on) {
        FModel.SetMonthEnd(on);
        ShowModel();
    });
    connect(bbOK, &QPushButton::clicked, this, &TfmNewInstalment::bbOKClick);
}

void TfmNewInstalment::Preset(TDate date, long double amount, long double rate, TDate loanDate)
{
    // Kept only for Validate at OK time.
    FLoanDate = loanDate;
    FModel.Preset(date, amount, rate);
    neInstalAmt->SetValue(FModel.Amount());
    ShowModel();
}

void TfmNewInstalment::ShowModel()
{
    // Every editor ShowModel writes is blocked, so writing them does not re-enter their handlers
    // and overwrite the model.
    const QSignalBlocker b1(dpInstalDate), b2(seNominalRate), b3(ckRepeat), b4(seEveryCount),
        b5(cbEveryType), b6(rbFor), b7(rbUntil), b8(seDurationCount), b9(cbDurationType),
        b10(dpUntilDate), b11(ckMonthEnd);
    dpInstalDate->SetValue(FModel.Date());
    seNominalRate->setValue(double(FModel.Rate()));
    ckRepeat->setChecked(FModel.Repeat());
    seEveryCount->setValue(FModel.EveryCount());
    cbEveryType->setCurrentIndex(int(FModel.EveryType()));
    rbFor->setChecked(FModel.UseFor());
    // Both buttons are set from the one flag so the display matches the model whichever one was
    // last clicked.
    rbUntil->setChecked(!FModel.UseFor());
    seDurationCount->setValue(FModel.DurationCount());
    cbDurationType->setCurrentIndex(int(FModel.DurationType()));
    // Duration fields are enabled only for For, and the until date only for Until.
    seDurationCount->setEnabled(FModel.UseFor());
    cbDurationType->setEnabled(FModel.UseFor());
    dpUntilDate->setEnabled(!FModel.UseFor());
    dpUntilDate->SetValue(FModel.UntilDate());
    ckMonthEnd->setChecked(FModel.MonthEnd());
    // Whether month-end is offered is the model's rule; the help text ties it to a month's last
    // day and repeating by months.
    ckMonthEnd->setEnabled(FModel.MonthEndEnabled());
}

void TfmNewInstalment::bbOKClick()
{
    // Values typed but not yet confirmed count as entered.
    seEveryCount->interpretText();
    seDurationCount->interpretText();
    seNominalRate->interpretText();
    // Each interpretText above emits valueChanged when its text gives a new value, so the handlers
    // put it into the model before this check.
    if (const auto refusal = FModel.Validate(FLoanDate)) {
        Refuse(*refusal, dpInstalDate);
        return;
    }
    accept();
}
