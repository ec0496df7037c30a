#pragma once

#include "models/PasswordModel.h"
#include "widgets/EditControls.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

/// "Password": sets, changes or removes the table's password, typed twice.
class TfmPassword : public TEditDialog
{
    Q_OBJECT

public:
    /// `current` is the table's password, shown (masked) in "New password".
    explicit TfmPassword(TPrompter& prompter, const std::string& current,
                         QWidget* parent = nullptr);
    [[nodiscard]] const TPasswordModel& Model() const { return FModel; }

    QLineEdit* edPassword = nullptr;
    QLineEdit* edRepeatPwd = nullptr;
    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* bbHelp = nullptr;

private:
    void bbOKClick();

    TPasswordModel FModel;
};

/// "Password required...": asks for the password of a protected table being opened; three
/// attempts.
class TfmPwdRequired : public TEditDialog
{
    Q_OBJECT

public:
    /// `expected` is the stored password, `fileName` the file being opened.
    TfmPwdRequired(TPrompter& prompter, const std::string& expected, const std::string& fileName,
                   QWidget* parent = nullptr);

    QLabel* laTableName = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* bbHelp = nullptr;

private:
    void bbOKClick();

    TPwdRequiredModel FModel;
};
