/*
 * Builds the "Bring balance to..." dialog for one schedule row. Preset creates a TSetBalanceModel
 * from the table and row, fills the number and date labels from that model and sets the money
 * field to zero. Each edit of the field is passed to the model's SetBalance, and OK accepts the
 * dialog so that the caller can read Model(). Preset has to run before the first edit, because the
 * edit handler dereferences the model that Preset creates.
 */
#include "table/SetBalanceForm.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmSetBalance::TfmSetBalance(TPrompter& prompter, QWidget* parent)
    : TEditDialog(prompter, parent, QStringLiteral("editing.html#setbalance"))
{
    setObjectName(QStringLiteral("fmSetBalance"));
    setWindowTitle(QStringLiteral("Bring balance to..."));
    laInstalNumber = new QLabel(this);
    laInstalNumber->setObjectName(QStringLiteral("laInstalNumber"));
    laInstalNumber->setAccessibleName(QStringLiteral("Installment number"));
    laInstalDate = new QLabel(this);
    laInstalDate->setObjectName(QStringLiteral("laInstalDate"));
    laInstalDate->setAccessibleName(QStringLiteral("Installment date"));
    neBalance = new TMoneyEdit(this);
    neBalance->setObjectName(QStringLiteral("neBalance"));
    neBalance->setAccessibleName(QStringLiteral("New balance"));
    neBalance->setMinimumWidth(140);
    neBalance->setWhatsThis(QStringLiteral(
        "The balance the installment brings the loan to: the installment's amount grows by "
        "what it takes. On the start row it is the present value."));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Installment number:"), laInstalNumber);
    form->addRow(QStringLiteral("Installment date:"), laInstalDate);
    auto* laBalance = new QLabel(QStringLiteral("New balance"), this);
    laBalance->setBuddy(neBalance);
    form->addRow(laBalance, neBalance);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    // The three button members are still null here and bbOK is connected after this call, so this
    // call is where they get their buttons.
    outer->addLayout(DialogButtons(this, bbOK, bbCancel, bbHelp));
    FixSize();
    connect(neBalance, &TMoneyEdit::ValueEdited, this,
            [this](long double units) { FModel->SetBalance(units); });
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmSetBalance::Preset(const TQelTable& table, std::size_t row)
{
    // Each Preset replaces the model, so a dialog shown again starts from the new row and not from
    // an earlier entry.
    FModel = std::make_unique<TSetBalanceModel>(table, row);
    laInstalNumber->setText(QString::fromStdString(FModel->NumberText()));
    laInstalDate->setText(QString::fromStdString(FModel->DateText()));
    // The field starts at zero for every row it is preset from, not at the row's current balance.
    neBalance->SetValue(0);
}
