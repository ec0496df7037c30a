/*
 * Builds a five-page wizard that collects the accounting entries for an amortization CSV export
 * and keeps a TCSVOptionsModel in step with it. Each edit, spin box and radio button writes into
 * FModel.Entries through a signal connection. The form only reads values back for the description
 * text and for the payee fields' enabled state. Back, Next and OK ask the model to move or to
 * check the entries. A refusal shows its message and focuses the field it names; otherwise
 * ShowPage copies the model's page, title and button visibility onto the widgets. FieldWidget maps
 * the model's field names to widgets, both to move focus after a page change and after a refusal.
 */
#include "export/CSVOptionsForm.h"

#include "engine/Utilities.h"
#include "models/EditFieldModel.h"
#include "widgets/AppPrompter.h"
#include "widgets/QtText.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// A plain text field. The object name and What's This text are given by the caller, and a minimum
// width keeps the form readable.
QLineEdit* Edit(QWidget* parent, const char* name, const char* help)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setWhatsThis(QString::fromLatin1(help));
    edit->setMinimumWidth(260);
    return edit;
}

// Captions a field. It also sets the buddy's accessible name to the same caption, so a screen
// reader names the field even though the label is a separate widget. Bold marks a required field,
// as the PI page's note "Fields in bold are required" tells the user.
QLabel* Label(QWidget* parent, const char* caption, QWidget* buddy, bool required = false)
{
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setBuddy(buddy);
    buddy->setAccessibleName(QString::fromLatin1(caption));
    if (required) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    return label;
}

// A radio button with its object name and What's This text. Buttons made with the same parent are
// mutually exclusive, which is how each Loan / Mortgage or Account / Category pair works.
QRadioButton* Radio(QWidget* parent, const char* name, const char* caption, const char* help)
{
    auto* button = new QRadioButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setWhatsThis(QString::fromLatin1(help));
    return button;
}

// An amount paid with every instalment: ",0.00" with two decimals.
QDoubleSpinBox* AmountEdit(QWidget* parent, const char* name, const char* help)
{
    // Has no step buttons and is limited to 0 .. 999999999.99 with two decimals, so a negative
    // amount cannot be entered.
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setWhatsThis(QString::fromLatin1(help));
    edit->setDecimals(2);
    edit->setRange(0, 999999999.99);
    edit->setGroupSeparatorShown(true);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(130);
    return edit;
}

// The spin box holds a double: the amount becomes money here, at the widget's edge.
TMoney AmountValue(double value)
{
    // Rounds the double to two decimals using the ties-to-even rule of RoundDecimals, and only
    // then converts it to money. The model therefore never receives the double's binary tail
    // beyond cents.
    return MoneyFromUnits(RoundDecimals(2, static_cast<long double>(value)));
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    // With auto-default off, Enter goes only to the button ShowPage makes the default: Next or OK.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfmCSVOptions::TfmCSVOptions(TPrompter& prompter, QWidget* parent)
    : TEditDialog(prompter, parent, QStringLiteral("export.html"))
{
    setObjectName(QStringLiteral("fmCSVOptions"));
    setWindowTitle(QStringLiteral("Amortization CSV Export Options"));

    // The title band uses the Base palette role, so it stands out from the dialog's window colour.
    auto* paHeader = new QWidget(this);
    paHeader->setObjectName(QStringLiteral("paHeader"));
    paHeader->setAutoFillBackground(true);
    paHeader->setBackgroundRole(QPalette::Base);
    laTitle = new QLabel(paHeader);
    laTitle->setObjectName(QStringLiteral("laTitle"));
    QFont titleFont = laTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    laTitle->setFont(titleFont);
    auto* header = new QHBoxLayout(paHeader);
    header->addWidget(laTitle);

    // The page order is fixed by the loop below: PI, PMI, Tax, Insurance, Confirmation. ShowPage
    // selects a page by int(TCsvOptionsPage), so this order must match that enum's order.
    paPages = new QStackedWidget(this);
    paPages->setObjectName(QStringLiteral("paPages"));
    BuildPIPage();
    BuildPMIPage();
    // The tax, insurance and confirmation pages start without a parent. addWidget on the stack
    // below makes them its children.
    paTax = new QWidget;
    paTax->setObjectName(QStringLiteral("paTax"));
    // BuildChargePage fills the member pointers passed by reference. Its prefix also forms object
    // names that match those members, such as neTaxAmount and laTaxPayee.
    BuildChargePage(paTax, neTaxAmount, rbTaxAccount, rbTaxCategory, edTaxName, laTaxPayee,
                    edTaxPayee, "Tax", FModel.Entries.Tax);
    paInsurance = new QWidget;
    paInsurance->setObjectName(QStringLiteral("paInsurance"));
    BuildChargePage(paInsurance, neInsAmount, rbInsAccount, rbInsCategory, edInsName, laInsPayee,
                    edInsPayee, "Ins", FModel.Entries.Insurance);
    paConfirmation = new QWidget;
    paConfirmation->setObjectName(QStringLiteral("paConfirmation"));
    reDetails = new QTextEdit(paConfirmation);
    reDetails->setObjectName(QStringLiteral("reDetails"));
    reDetails->setAccessibleName(QStringLiteral("Details"));
    reDetails->setWhatsThis(QStringLiteral("The accounts and categories the payments go to."));
    reDetails->setReadOnly(true);
    reDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The labels in the details end with a tab, so this tab stop lines up every value in one
    // column.
    reDetails->setTabStopDistance(120);
    reDetails->setLineWrapMode(QTextEdit::NoWrap);
    (new QVBoxLayout(paConfirmation))->addWidget(reDetails);
    // Insertion order sets each page's index in the stack, which ShowPage relies on.
    for (QWidget* page : {paPI, paPMI, paTax, paInsurance, paConfirmation})
        paPages->addWidget(page);

    buBack = Button(this, "buBack", "<- Back");
    buNext = Button(this, "buNext", "Next ->");
    buOK = Button(this, "buOK", "OK");
    buCancel = Button(this, "buCancel", "Cancel");
    buHelp = Button(this, "buHelp", "Help");
    buBack->setWhatsThis(QStringLiteral("Goes back to the previous page."));
    buNext->setWhatsThis(QStringLiteral("Checks this page and goes on to the next one."));
    buOK->setWhatsThis(QStringLiteral("Accepts the details and goes on with the export."));
    buCancel->setWhatsThis(QStringLiteral("Closes the wizard; nothing is exported."));
    buHelp->setWhatsThis(QStringLiteral("Shows the help page of the export."));
    auto* footer = new QHBoxLayout;
    footer->addStretch();
    for (QPushButton* button : {buBack, buNext, buOK, buCancel, buHelp})
        footer->addWidget(button);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(paHeader);
    outer->addWidget(paPages);
    outer->addLayout(footer);
    FixSize();

    // toggled fires on both buttons of the pair when the choice changes. Reacting only to the
    // button being turned on runs exactly one handler per switch.
    connect(rbLoan, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            rbLoanClick();
    });
    connect(rbMortgage, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            rbMortgageClick();
    });
    connect(buBack, &QPushButton::clicked, this, &TfmCSVOptions::buBackClick);
    connect(buNext, &QPushButton::clicked, this, &TfmCSVOptions::buNextClick);
    connect(buOK, &QPushButton::clicked, this, &TfmCSVOptions::buOKClick);
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buHelp, &QPushButton::clicked, this, [this] { emit HelpRequested(HelpPage()); });
    // These connections are made after BuildChargePage connected the Account button to
    // entries.ToAccount. Qt calls slots in connection order, so the model is already updated when
    // the payee state is read. Both buttons of the pair trigger the refresh, which only reads the
    // model, so a second call changes nothing.
    for (QRadioButton* button : {rbTaxAccount, rbTaxCategory})
        connect(button, &QAbstractButton::toggled, this, &TfmCSVOptions::rbTaxAccountClick);
    for (QRadioButton* button : {rbInsAccount, rbInsCategory})
        connect(button, &QAbstractButton::toggled, this, &TfmCSVOptions::rbInsAccountClick);

    // Before the first showing: page 0, with OK as for a loan.
    laTitle->setText(QString::fromLatin1(TCSVOptionsModel::PageTitle(TCsvOptionsPage{})));
    ShowPage(TCsvOptionsField::Loan);
}

void TfmCSVOptions::BuildPIPage()
{
    TAccountingOptions& e = FModel.Entries;
    paPI = new QWidget;
    paPI->setObjectName(QStringLiteral("paPI"));
    rbLoan = Radio(paPI, "rbLoan", "Loan", "A loan: principal and interest only.");
    rbMortgage = Radio(paPI, "rbMortgage", "Mortgage",
                       "A mortgage: also PMI / MIP, property tax and property insurance.");
    // Checked before any connection exists, so this neither calls rbLoanClick nor writes to the
    // model.
    rbLoan->setChecked(true);
    auto* kind = new QHBoxLayout;
    kind->addWidget(rbLoan);
    kind->addWidget(new QLabel(QStringLiteral(" / "), paPI));
    kind->addWidget(rbMortgage);
    kind->addStretch();

    edPayingAccount = Edit(paPI, "edPayingAccount", "The account every payment is made from.");
    edPrincipalAccount = Edit(paPI, "edPrincipalAccount",
                              "The loan's account, which the principal part is transferred to.");
    edInterestCategory =
        Edit(paPI, "edInterestCategory", "The expense category of the interest part.");
    edInterestPayee = Edit(paPI, "edInterestPayee", "Who receives the interest.");
    edPaymentCategory =
        Edit(paPI, "edPaymentCategory", "A category given to the whole payment (optional).");
    edDescription = Edit(paPI, "edDescription",
                         "The description of each payment: [pmtNo] stands for the payment's "
                         "number, [pmtCnt] for the number of payments.");
    // Loaded before any connection to edDescription is made, so it reaches neither the model nor
    // DescriptionEdited.
    edDescription->setText(Q(e.Description));

    auto* form = new QFormLayout;
    form->addRow(Label(paPI, "Paying account", edPayingAccount, true), edPayingAccount);
    form->addRow(Label(paPI, "Principal account", edPrincipalAccount, true), edPrincipalAccount);
    form->addRow(Label(paPI, "Interest category", edInterestCategory, true), edInterestCategory);
    form->addRow(Label(paPI, "Interest payee", edInterestPayee), edInterestPayee);
    form->addRow(Label(paPI, "Payment category", edPaymentCategory), edPaymentCategory);
    form->addRow(Label(paPI, "Description", edDescription), edDescription);
    auto* layout = new QVBoxLayout(paPI);
    layout->addLayout(kind);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Fields in bold are required"), paPI));
    layout->addStretch();

    // Each lambda holds a reference into FModel.Entries. The connection context is this dialog, so
    // the connection ends together with the dialog and the model it owns.
    const auto bind = [this](QLineEdit* edit, std::string& entry) {
        connect(edit, &QLineEdit::textChanged, this,
                [&entry](const QString& text) { entry = text.toStdString(); });
    };
    bind(edPayingAccount, e.PayingAccount);
    bind(edPrincipalAccount, e.PrincipalAccount);
    bind(edInterestCategory, e.InterestCategory);
    bind(edInterestPayee, e.InterestPayee);
    bind(edPaymentCategory, e.PaymentCategory);
    // Only the user's edits stop the description from following the Loan / Mortgage choice.
    connect(edDescription, &QLineEdit::textEdited, this,
            [this](const QString& text) { FModel.DescriptionEdited(text.toStdString()); });
}

void TfmCSVOptions::BuildPMIPage()
{
    TAccountingOptions& e = FModel.Entries;
    paPMI = new QWidget;
    paPMI->setObjectName(QStringLiteral("paPMI"));
    nePMIAmount = AmountEdit(paPMI, "nePMIAmount",
                             "The mortgage insurance premium paid with each payment; 0 for none.");
    nePMILastPmtNo = new QSpinBox(paPMI);
    nePMILastPmtNo->setObjectName(QStringLiteral("nePMILastPmtNo"));
    nePMILastPmtNo->setWhatsThis(
        QStringLiteral("The number of the last payment that includes the premium."));
    // An upper limit of 9999999 payments; 0 is the lowest value accepted.
    nePMILastPmtNo->setRange(0, 9999999);
    nePMILastPmtNo->setButtonSymbols(QAbstractSpinBox::NoButtons);
    nePMILastPmtNo->setAlignment(Qt::AlignRight);
    nePMILastPmtNo->setFixedWidth(130);
    edPMICategory = Edit(paPMI, "edPMICategory", "The expense category of the premium.");
    edPMIPayee = Edit(paPMI, "edPMIPayee", "Who receives the premium.");
    auto* form = new QFormLayout(paPMI);
    form->addRow(Label(paPMI, "Amount", nePMIAmount), nePMIAmount);
    form->addRow(Label(paPMI, "Last payment #", nePMILastPmtNo), nePMILastPmtNo);
    form->addRow(Label(paPMI, "Category", edPMICategory), edPMICategory);
    form->addRow(Label(paPMI, "Payee", edPMIPayee), edPMIPayee);
    // The premium is stored as money through AmountValue at each change, and the payment number is
    // stored as typed.
    connect(nePMIAmount, &QDoubleSpinBox::valueChanged, this,
            [&e](double value) { e.PMIAmount = AmountValue(value); });
    connect(nePMILastPmtNo, &QSpinBox::valueChanged, this,
            [&e](int value) { e.PMILastPmtNo = value; });
    connect(edPMICategory, &QLineEdit::textChanged, this,
            [&e](const QString& text) { e.PMICategory = text.toStdString(); });
    connect(edPMIPayee, &QLineEdit::textChanged, this,
            [&e](const QString& text) { e.PMIPayee = text.toStdString(); });
}

// Shared by the tax and insurance pages: the widgets it makes are returned through the reference
// parameters, and their changes are written into the given charge entry.
void TfmCSVOptions::BuildChargePage(QWidget* page, QDoubleSpinBox*& amount, QRadioButton*& account,
                                    QRadioButton*& category, QLineEdit*& name, QLabel*& payeeLabel,
                                    QLineEdit*& payee, const char* prefix,
                                    TAccountingCharge& entries)
{
    const QString p = QString::fromLatin1(prefix);
    // toLatin1() gives a temporary that lives until the end of the full expression. The helper
    // copies the name through fromLatin1 before that, so the pointer stays valid for the call.
    amount = AmountEdit(
        page, (QStringLiteral("ne") + p + QStringLiteral("Amount")).toLatin1().constData(),
        "The amount paid with each payment; 0 for none.");
    account =
        Radio(page, (QStringLiteral("rb") + p + QStringLiteral("Account")).toLatin1().constData(),
              "Account", "The amount is transferred into an account (an escrow account).");
    category =
        Radio(page, (QStringLiteral("rb") + p + QStringLiteral("Category")).toLatin1().constData(),
              "Category", "The amount is an expense in a category, paid to a payee.");
    // Account is the preselected kind, so the payee starts disabled below. This happens before the
    // connect, so it does not write ToAccount.
    account->setChecked(true);
    name = Edit(page, (QStringLiteral("ed") + p + QStringLiteral("Name")).toLatin1().constData(),
                "The name of the account or the category.");
    payee = Edit(page, (QStringLiteral("ed") + p + QStringLiteral("Payee")).toLatin1().constData(),
                 "Who receives the amount (with a category only).");
    auto* kind = new QHBoxLayout;
    kind->addWidget(account);
    kind->addWidget(new QLabel(QStringLiteral(" / "), page));
    kind->addWidget(category);
    kind->addStretch();
    auto* form = new QFormLayout(page);
    form->addRow(Label(page, "Amount", amount), amount);
    form->addRow(kind);
    form->addRow(Label(page, "Name", name), name);
    payeeLabel = Label(page, "Payee", payee);
    payeeLabel->setObjectName(QStringLiteral("la") + p + QStringLiteral("Payee"));
    form->addRow(payeeLabel, payee);
    payeeLabel->setEnabled(false);
    payee->setEnabled(false);
    connect(amount, &QDoubleSpinBox::valueChanged, this,
            [&entries](double value) { entries.Amount = AmountValue(value); });
    connect(account, &QRadioButton::toggled, this,
            [&entries](bool checked) { entries.ToAccount = checked; });
    connect(name, &QLineEdit::textChanged, this,
            [&entries](const QString& text) { entries.Name = text.toStdString(); });
    connect(payee, &QLineEdit::textChanged, this,
            [&entries](const QString& text) { entries.Payee = text.toStdString(); });
}

void TfmCSVOptions::showEvent(QShowEvent* event)
{
    TEditDialog::showEvent(event);
    // The model chooses the page and the field to focus each time the dialog is shown. That is
    // after the base class has handled the event.
    ShowPage(FModel.Show());
}

void TfmCSVOptions::rbLoanClick()
{
    // SetMortgage's result decides whether the edit is refreshed from the model's description.
    // setText emits textChanged but not textEdited, so this does not count as a user edit.
    if (FModel.SetMortgage(false))
        edDescription->setText(Q(FModel.Entries.Description));
    // ShowPage also re-reads the button visibility from the model after the kind changes.
    ShowPage(TCsvOptionsField::Loan);
}

void TfmCSVOptions::rbMortgageClick()
{
    if (FModel.SetMortgage(true))
        edDescription->setText(Q(FModel.Entries.Description));
    ShowPage(TCsvOptionsField::Loan);
}

void TfmCSVOptions::buBackClick()
{
    FModel.Back();
    ShowPage(FModel.PageFocus());
}

void TfmCSVOptions::buNextClick()
{
    // A refusal leaves the page unchanged and only reports the problem; the model is not asked for
    // a new page.
    if (const auto refusal = FModel.Next()) {
        RefuseCheck(*refusal);
        return;
    }
    // The summary is rebuilt each time Next reaches the confirmation page, so it shows the entries
    // as they are at that moment.
    if (FModel.CurrentPage() == TCsvOptionsPage::Confirmation)
        FillDetails();
    ShowPage(FModel.PageFocus());
}

void TfmCSVOptions::buOKClick()
{
    // OK runs the model's own checks. The dialog closes with acceptance only when the model raises
    // no refusal.
    if (const auto refusal = FModel.Ok()) {
        RefuseCheck(*refusal);
        return;
    }
    accept();
}

void TfmCSVOptions::rbTaxAccountClick()
{
    laTaxPayee->setEnabled(FModel.TaxPayeeEnabled());
    edTaxPayee->setEnabled(FModel.TaxPayeeEnabled());
}

void TfmCSVOptions::rbInsAccountClick()
{
    laInsPayee->setEnabled(FModel.InsPayeeEnabled());
    edInsPayee->setEnabled(FModel.InsPayeeEnabled());
}

void TfmCSVOptions::ShowPage(TCsvOptionsField field)
{
    // With no current page, the value-initialized enum is used, which is page 0.
    const TCsvOptionsPage page = FModel.CurrentPage().value_or(TCsvOptionsPage{});
    laTitle->setText(QString::fromLatin1(TCSVOptionsModel::PageTitle(page)));
    paPages->setCurrentIndex(int(page));
    buBack->setVisible(FModel.BackVisible());
    buNext->setVisible(FModel.NextVisible());
    buOK->setVisible(FModel.OkVisible());
    // The visible one of Next and OK answers Enter.
    buNext->setDefault(FModel.NextVisible());
    // Exactly one of Next and OK is the default, so Enter always triggers the visible one.
    buOK->setDefault(!FModel.NextVisible());
    // A field with no widget moves no focus.
    if (QWidget* widget = FieldWidget(field))
        widget->setFocus();
}

void TfmCSVOptions::FillDetails()
{
    reDetails->clear();
    QTextCursor cursor(reDetails->document());
    QTextCharFormat labelFormat;
    // Labels are drawn in the palette's Dark colour and values in WindowText, so the values stand
    // out.
    labelFormat.setForeground(palette().color(QPalette::Dark));
    QTextCharFormat valueFormat;
    valueFormat.setForeground(palette().color(QPalette::WindowText));
    for (const auto& [label, value] : FModel.Confirmation()) {
        // The tab after each label puts the value at the column set by the tab stop distance.
        cursor.insertText(QString::fromLatin1(label) + QStringLiteral(":\t"), labelFormat);
        cursor.insertText(Q(value), valueFormat);
        cursor.insertBlock();
    }
    // An empty line after the description, the last entry.
    cursor.insertBlock();
    // Moves back to the start so the summary is shown from its first line, not scrolled to the
    // end.
    reDetails->moveCursor(QTextCursor::Start);
}

void TfmCSVOptions::RefuseCheck(const TCsvOptionsRefusal& refusal)
{
    // Informational, with OK only; focus moves to the refused field once the message is closed.
    Ask(Prompter(), TMessageType::Information, Q(refusal.Message), TMessageButtons::OK);
    if (QWidget* widget = FieldWidget(refusal.Field))
        widget->setFocus();
}

QWidget* TfmCSVOptions::FieldWidget(TCsvOptionsField field) const
{
    switch (field) {
    case TCsvOptionsField::Loan:
        // The Loan field stands for the choice, so focus goes to whichever button is checked.
        return rbLoan->isChecked() ? rbLoan : rbMortgage;
    case TCsvOptionsField::PayingAccount:
        return edPayingAccount;
    case TCsvOptionsField::PrincipalAccount:
        return edPrincipalAccount;
    case TCsvOptionsField::InterestCategory:
        return edInterestCategory;
    case TCsvOptionsField::PMIAmount:
        return nePMIAmount;
    case TCsvOptionsField::PMILastPmtNo:
        return nePMILastPmtNo;
    case TCsvOptionsField::PMICategory:
        return edPMICategory;
    case TCsvOptionsField::TaxAmount:
        return neTaxAmount;
    case TCsvOptionsField::TaxName:
        return edTaxName;
    case TCsvOptionsField::InsAmount:
        return neInsAmount;
    case TCsvOptionsField::InsName:
        return edInsName;
    case TCsvOptionsField::Details:
        return reDetails;
    }
    // Reached for fields without a case here; callers then move no focus.
    return nullptr;
}
