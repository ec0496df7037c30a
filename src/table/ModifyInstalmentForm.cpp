/*
 * Runs the modify-installment dialog as a thin view over TModifyInstalmentModel. Preset must run
 * before the dialog is shown. It loads the model, then the editors under signal blockers so
 * loading is not taken as an edit, and sets the date's enabled state and the tick boxes'
 * visibility from the model. Each edit goes into the model first, then ShowState copies the
 * model's ticks and the OK button's state back. OK asks the model to validate and only accepts
 * when it reports no refusal.
 */
#include "table/ModifyInstalmentForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfmModifyInstalment::TfmModifyInstalment(TPrompter& prompter, QWidget* parent)
    : TEditDialog(prompter, parent, QStringLiteral("editing.html#modify"))
{
    setObjectName(QStringLiteral("fmModifyInstalment"));
    dpInstalDate = new TDatePicker(this);
    dpInstalDate->setObjectName(QStringLiteral("dpInstalDate"));
    dpInstalDate->setAccessibleName(QStringLiteral("Date"));
    dpInstalDate->setWhatsThis(QStringLiteral(
        "The installment's date. Changing it moves the installment to its place in date order; "
        "only one installment at a time can change its date."));
    laInstalDate = new QLabel(QStringLiteral("Date"), this);
    laInstalDate->setObjectName(QStringLiteral("laInstalDate"));
    laInstalDate->setBuddy(dpInstalDate);
    neInstalAmt = new TMoneyEdit(this);
    neInstalAmt->setObjectName(QStringLiteral("neInstalAmt"));
    neInstalAmt->setAccessibleName(QStringLiteral("Amount"));
    neInstalAmt->setWhatsThis(QStringLiteral("The amount of the selected installments."));
    auto* laAmount = new QLabel(QStringLiteral("Amount"), this);
    laAmount->setBuddy(neInstalAmt);
    ckChangeAmount = new QCheckBox(this);
    ckChangeAmount->setObjectName(QStringLiteral("ckChangeAmount"));
    ckChangeAmount->setAccessibleName(QStringLiteral("Change the amount"));
    ckChangeAmount->setToolTip(QStringLiteral("Change the amount of the selected installments"));
    seNominalRate = new TRateSpinEdit(this);
    seNominalRate->setObjectName(QStringLiteral("seNominalRate"));
    seNominalRate->setAccessibleName(QStringLiteral("Nominal rate"));
    seNominalRate->setWhatsThis(
        QStringLiteral("The nominal annual rate, in percent, of the selected installments."));
    auto* laRate = new QLabel(QStringLiteral("Nominal rate"), this);
    laRate->setBuddy(seNominalRate);
    ckChangeRate = new QCheckBox(this);
    ckChangeRate->setObjectName(QStringLiteral("ckChangeRate"));
    ckChangeRate->setAccessibleName(QStringLiteral("Change the nominal rate"));
    ckChangeRate->setToolTip(QStringLiteral("Change the rate of the selected installments"));

    auto* grid = new QGridLayout;
    grid->addWidget(laInstalDate, 0, 0);
    grid->addWidget(dpInstalDate, 0, 1);
    grid->addWidget(laAmount, 1, 0);
    grid->addWidget(neInstalAmt, 1, 1);
    grid->addWidget(ckChangeAmount, 1, 2);
    grid->addWidget(laRate, 2, 0);
    grid->addWidget(seNominalRate, 2, 1);
    grid->addWidget(ckChangeRate, 2, 2);
    grid->setColumnMinimumWidth(1, 160);
    // The boxes keep their room while hidden so the dialog keeps its shape.
    for (QCheckBox* box : {ckChangeAmount, ckChangeRate}) {
        QSizePolicy policy = box->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        box->setSizePolicy(policy);
    }
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(DialogButtons(this, bbOK, bbCancel, bbHelp));
    FixSize();

    // Every edit handler updates the model before ShowState, since the model may tick a box in
    // answer to the edit.
    connect(dpInstalDate, &QDateEdit::dateChanged, this, [this] {
        FModel.DateChanged(dpInstalDate->Value());
        ShowState();
    });
    connect(neInstalAmt, &TMoneyEdit::ValueEdited, this, [this](long double units) {
        FModel.AmountChanged(units);
        ShowState();
    });
    connect(seNominalRate, &QDoubleSpinBox::valueChanged, this, [this](double rate) {
        // The model also gets whether the spin box had focus when the value changed; what it does
        // with that is the model's rule.
        FModel.RateChanged(rate, seNominalRate->hasFocus());
        ShowState();
    });
    connect(ckChangeAmount, &QCheckBox::toggled, this, [this](bool on) {
        FModel.SetChangeAmount(on);
        ShowState();
    });
    connect(ckChangeRate, &QCheckBox::toggled, this, [this](bool on) {
        FModel.SetChangeRate(on);
        ShowState();
    });
    connect(bbOK, &QPushButton::clicked, this, &TfmModifyInstalment::bbOKClick);
}

void TfmModifyInstalment::Preset(int selCount, TDate date, long double amount, long double rate,
                                 TDate loanDate)
{
    FModel.Preset(selCount, date, amount, rate, loanDate);
    setWindowTitle(QString::fromStdString(FModel.Caption()));
    {
        // Blocked so the preset values do not reach the edit handlers and tick the change boxes.
        const QSignalBlocker b1(dpInstalDate), b2(neInstalAmt), b3(seNominalRate);
        dpInstalDate->SetValue(date);
        neInstalAmt->SetValue(amount);
        // The rate is read back from the model, not taken from the argument, so the editor shows
        // whatever the model kept.
        seNominalRate->setValue(double(FModel.Rate()));
    }
    laInstalDate->setEnabled(FModel.DateEnabled());
    dpInstalDate->setEnabled(FModel.DateEnabled());
    ckChangeAmount->setVisible(FModel.BoxesVisible());
    ckChangeRate->setVisible(FModel.BoxesVisible());
    ShowState();
}

void TfmModifyInstalment::ShowState()
{
    // Blocked so setting the ticks does not call SetChangeAmount or SetChangeRate and feed back
    // into the model.
    const QSignalBlocker b1(ckChangeAmount), b2(ckChangeRate);
    ckChangeAmount->setChecked(FModel.ChangeAmount());
    ckChangeRate->setChecked(FModel.ChangeRate());
    bbOK->setEnabled(FModel.OkEnabled());
}

void TfmModifyInstalment::bbOKClick()
{
    // Validate returns a refusal only when the input is not acceptable. Refuse is passed the date
    // picker along with the refusal.
    if (const auto refusal = FModel.Validate()) {
        Refuse(*refusal, dpInstalDate);
        return;
    }
    accept();
}
