/*
 * Builds the New Interest Rate dialog: a rate spin box and an effective-date picker above the
 * shared OK, Cancel and Help buttons. Each edit of either control goes straight into the model, so
 * the model holds what the dialog shows. Preset fills the model from the table first, then copies
 * the model's rate and date into the controls. OK asks the model to validate and accepts only when
 * it returns no refusal.
 */
#include "table/NewIntRateForm.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfmNewIntRate::TfmNewIntRate(TPrompter& prompter, QWidget* parent)
    : TEditDialog(prompter, parent, QStringLiteral("editing.html#newrate"))
{
    setObjectName(QStringLiteral("fmNewIntRate"));
    setWindowTitle(QStringLiteral("New Interest Rate"));
    seNominalRate = new TRateSpinEdit(this);
    seNominalRate->setObjectName(QStringLiteral("seNominalRate"));
    seNominalRate->setAccessibleName(QStringLiteral("Nominal rate"));
    seNominalRate->setWhatsThis(QStringLiteral("The new nominal annual rate, in percent."));
    dpStartDate = new TDatePicker(this);
    dpStartDate->setObjectName(QStringLiteral("dpStartDate"));
    dpStartDate->setAccessibleName(QStringLiteral("Effective date"));
    dpStartDate->setWhatsThis(QStringLiteral(
        "The date from which the new rate applies: from the loan's start to the day before its "
        "last installment. The installments after it that shared the old rate take the new one, "
        "up to the next rate change."));
    auto* form = new QFormLayout;
    auto* laRate = new QLabel(QStringLiteral("Nominal rate"), this);
    laRate->setBuddy(seNominalRate);
    auto* laDate = new QLabel(QStringLiteral("Effective date"), this);
    laDate->setBuddy(dpStartDate);
    form->addRow(laRate, seNominalRate);
    form->addRow(laDate, dpStartDate);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(DialogButtons(this, bbOK, bbCancel, bbHelp));
    FixSize();
    connect(seNominalRate, &QDoubleSpinBox::valueChanged, this,
            [this](double rate) { FModel.SetRate(rate); });
    connect(dpStartDate, &QDateEdit::dateChanged, this,
            [this] { FModel.SetDate(dpStartDate->Value()); });
    connect(bbOK, &QPushButton::clicked, this, &TfmNewIntRate::bbOKClick);
}

void TfmNewIntRate::Preset(const TQelTable& table, int selectedRate, TDate today)
{
    FModel.Preset(table, selectedRate, today);
    // Signals are blocked while the controls take the model's values, so the change handlers do
    // not write those same values back into the model during presetting.
    const QSignalBlocker b1(seNominalRate), b2(dpStartDate);
    seNominalRate->setValue(double(FModel.Rate()));
    dpStartDate->SetValue(FModel.Date());
}

void TfmNewIntRate::bbOKClick()
{
    // Commits any half-typed rate text first, so that its valueChanged reaches the model before
    // the model validates.
    seNominalRate->interpretText();
    if (const auto refusal = FModel.Validate()) {
        Refuse(*refusal, dpStartDate);
        return;
    }
    accept();
}
