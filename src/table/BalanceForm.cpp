/*
 * Shows a table's accumulated interest, principal and total, and its balance, as of a date the
 * user picks. FModel is built from the table and turns a date into four texts. ShowValues writes
 * those texts into the value labels each time the dialog is shown and each time the date changes.
 * Done accepts the dialog, and Help emits HelpRequested with the dialog's help page.
 */
#include "table/BalanceForm.h"

#include "widgets/AppPrompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmBalanceAsOf::TfmBalanceAsOf(TPrompter& prompter, const TQelTable& table, TDate today,
                               QWidget* parent)
    : TEditDialog(prompter, parent, QStringLiteral("editing.html#balanceasof")), FModel(table)
{
    setObjectName(QStringLiteral("fmBalanceAsOf"));
    setWindowTitle(QStringLiteral("Balance as of..."));
    dpBalanceDate = new TDatePicker(this);
    dpBalanceDate->setObjectName(QStringLiteral("dpBalanceDate"));
    dpBalanceDate->setAccessibleName(QStringLiteral("Date"));
    dpBalanceDate->setWhatsThis(QStringLiteral(
        "The date to show the loan on. Between installments, the interest accrued since the "
        "last one is added to the interest and to the balance."));
    auto* form = new QFormLayout;
    auto* laDate = new QLabel(QStringLiteral("Date"), this);
    laDate->setBuddy(dpBalanceDate);
    form->addRow(laDate, dpBalanceDate);
    // Each entry pairs the member that receives a value label with that label's caption. The names
    // array runs parallel to it and must keep the same order.
    const std::array<std::pair<QLabel**, const char*>, 4> values = {
        std::pair{&laInterest, "Accumulated interest"},
        std::pair{&laPrincipal, "Accumulated principal"}, std::pair{&laTotal, "Total accumulated"},
        std::pair{&laBalance, "Balance"}};
    const std::array<const char*, 4> names = {"laInterest", "laPrincipal", "laTotal", "laBalance"};
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto* value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(names[i]));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(140);
        value->setFrameShape(QFrame::StyledPanel);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAccessibleName(QString::fromLatin1(values[i].second));
        *values[i].first = value;
        form->addRow(QString::fromLatin1(values[i].second), value);
    }
    bbDone = new QPushButton(QStringLiteral("Do&ne"), this);
    bbDone->setObjectName(QStringLiteral("bbDone"));
    bbDone->setDefault(true);
    bbDone->setWhatsThis(QStringLiteral("Closes the dialog."));
    bbHelp = new QPushButton(QStringLiteral("&Help"), this);
    bbHelp->setObjectName(QStringLiteral("bbHelp"));
    // Help is not auto-default, so pressing Enter goes to the default Done button.
    bbHelp->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbDone);
    buttons->addWidget(bbHelp);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);
    FixSize();
    connect(bbDone, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbHelp, &QPushButton::clicked, this, [this] { emit HelpRequested(HelpPage()); });
    // The initial date is set before dateChanged is connected, so nothing is computed here;
    // showEvent shows the first values.
    dpBalanceDate->SetValue(today);
    connect(dpBalanceDate, &QDateEdit::dateChanged, this, &TfmBalanceAsOf::ShowValues);
}

void TfmBalanceAsOf::showEvent(QShowEvent* event)
{
    TEditDialog::showEvent(event);
    ShowValues();
}

void TfmBalanceAsOf::ShowValues()
{
    Guarded(Prompter(), [this] {
        TBusyCursor busy;
        // The four texts come back in the order interest, principal, total, balance, and the label
        // writes below rely on that order.
        const auto texts = FModel.Texts(dpBalanceDate->Value());
        laInterest->setText(QString::fromStdString(texts[0]));
        laPrincipal->setText(QString::fromStdString(texts[1]));
        laTotal->setText(QString::fromStdString(texts[2]));
        laBalance->setText(QString::fromStdString(texts[3]));
    });
}
