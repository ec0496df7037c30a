/*
 * Builds two password dialogs that share the masked line edits made by PasswordEdit. TfmPassword
 * forwards each edit of either field to its model. OK is enabled only when the model allows it
 * after an edit of the new password, and OK then asks the model to validate. TfmPwdRequired shows
 * the model's prompt for the file being opened. On OK, its model checks the typed password and
 * answers with one of three outcomes: accepted, retry or give up.
 */
#include "table/PasswordForm.h"

#include "widgets/AppPrompter.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* PasswordEdit(QWidget* parent, const char* name, const QString& accessibleName)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setAccessibleName(accessibleName);
    edit->setMinimumWidth(180);
    return edit;
}

} // namespace

TfmPassword::TfmPassword(TPrompter& prompter, const std::string& current, QWidget* parent)
    : TEditDialog(prompter, parent, QStringLiteral("files.html")), FModel(current)
{
    setObjectName(QStringLiteral("fmPassword"));
    setWindowTitle(QStringLiteral("Password"));
    edPassword = PasswordEdit(this, "edPassword", QStringLiteral("New password"));
    edPassword->setWhatsThis(QStringLiteral(
        "The table's password: up to 8 characters are kept, letter case counts. Leave it empty "
        "to remove the password. It keeps the table from being opened without it; it is not "
        "encryption."));
    edRepeatPwd = PasswordEdit(this, "edRepeatPwd", QStringLiteral("Verify new password"));
    edRepeatPwd->setWhatsThis(QStringLiteral("The new password once more, exactly."));
    auto* form = new QFormLayout;
    auto* laNew = new QLabel(QStringLiteral("New password"), this);
    laNew->setBuddy(edPassword);
    auto* laVerify = new QLabel(QStringLiteral("Verify new password"), this);
    laVerify->setBuddy(edRepeatPwd);
    form->addRow(laNew, edPassword);
    form->addRow(laVerify, edRepeatPwd);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(DialogButtons(this, bbOK, bbCancel, bbHelp));
    FixSize();
    // The current password goes in before the change notification is connected.
    edPassword->setText(QString::fromStdString(current));
    // OK starts disabled. Only an edit of the new password re-evaluates it, since the verify
    // field's handler does not touch the button.
    bbOK->setEnabled(false);
    connect(edPassword, &QLineEdit::textChanged, this, [this](const QString& text) {
        FModel.NewPasswordEdited(text.toStdString());
        bbOK->setEnabled(FModel.OkEnabled());
    });
    connect(edRepeatPwd, &QLineEdit::textChanged, this,
            [this](const QString& text) { FModel.VerifyEdited(text.toStdString()); });
    connect(bbOK, &QPushButton::clicked, this, &TfmPassword::bbOKClick);
}

void TfmPassword::bbOKClick()
{
    // A refusal is reported against the new password field, and the dialog stays open.
    if (const auto refusal = FModel.Validate()) {
        Refuse(*refusal, edPassword);
        return;
    }
    accept();
}

TfmPwdRequired::TfmPwdRequired(TPrompter& prompter, const std::string& expected,
                               const std::string& fileName, QWidget* parent)
    : TEditDialog(prompter, parent, QStringLiteral("files.html")), FModel(expected, fileName)
{
    setObjectName(QStringLiteral("fmPwdRequired"));
    setWindowTitle(QStringLiteral("Password required..."));
    laTableName = new QLabel(QString::fromStdString(FModel.Prompt()), this);
    laTableName->setObjectName(QStringLiteral("laTableName"));
    laTableName->setWordWrap(true);
    laTableName->setFixedWidth(300);
    edPassword = PasswordEdit(this, "edPassword", QStringLiteral("Table password"));
    edPassword->setWhatsThis(
        QStringLiteral("The table's password, exactly as it was set (letter case counts)."));
    auto* form = new QFormLayout;
    auto* laPassword = new QLabel(QStringLiteral("Table password"), this);
    laPassword->setBuddy(edPassword);
    form->addRow(laPassword, edPassword);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(laTableName);
    outer->addLayout(form);
    outer->addLayout(DialogButtons(this, bbOK, bbCancel, bbHelp));
    FixSize();
    connect(bbOK, &QPushButton::clicked, this, &TfmPwdRequired::bbOKClick);
}

void TfmPwdRequired::bbOKClick()
{
    // Check alone decides which of the three outcomes follows; the dialog keeps no attempt count
    // of its own.
    switch (FModel.Check(edPassword->text().toStdString())) {
    case TPwdCheck::Accepted:
        accept();
        return;
    case TPwdCheck::Retry:
        Ask(Prompter(), TMessageType::Warning,
            QString::fromLatin1(TPwdRequiredModel::kIncorrectMessage), TMessageButtons::OK);
        // Focus and selection go back to the field, so the next attempt replaces the wrong text as
        // soon as typing starts.
        edPassword->setFocus();
        edPassword->selectAll();
        return;
    case TPwdCheck::GiveUp:
        // A wrong last attempt first gets the same warning as the earlier ones, then the error
        // that no more attempts are allowed, and the dialog is rejected.
        Ask(Prompter(), TMessageType::Warning,
            QString::fromLatin1(TPwdRequiredModel::kIncorrectMessage), TMessageButtons::OK);
        Ask(Prompter(), TMessageType::Error,
            QString::fromLatin1(TPwdRequiredModel::kMaxAttemptsMessage), TMessageButtons::OK);
        reject();
        return;
    }
}
