#pragma once

#include "engine/QelTypes.h"
#include "models/Prompter.h"
#include "widgets/DateEdit.h"

#include <string>

#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

class QBoxLayout;
class QPushButton;

/// A table date as a calendar date, and back.

/// A money field: shows ",0.00;(,0.00)" (thousands separators, two decimals, negatives in
/// parentheses) and yields its value in currency units.
class TMoneyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TMoneyEdit(QWidget* parent = nullptr);
    [[nodiscard]] long double Value() const { return FValue; }
    /// Shows a value without reporting a change.
    void SetValue(long double units);
    /// Whether a negative amount may be entered; without, a typed minus sign or parenthesis is
    /// refused with a beep and a pasted negative amount is not taken.
    void SetAllowNegative(bool allow) { FAllowNegative = allow; }
    [[nodiscard]] bool AllowNegative() const { return FAllowNegative; }

signals:
    /// The user typed a new value.
    void ValueEdited(long double units);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Edited(const QString& text);
    long double FValue = 0;
    bool FAllowNegative = true;
};

/// A rate field: percent a year with 3 decimals, step 0.25, from 0 to 100. It may be left blank
/// (read as 0); a value typed outside the range is brought to the nearer bound when the field
/// is left.
class TRateSpinEdit : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit TRateSpinEdit(QWidget* parent = nullptr);
    [[nodiscard]] QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    [[nodiscard]] double valueFromText(const QString& text) const override;
};

/// A count field: whole numbers from 1 to 100, a value typed outside brought to the nearer
/// bound when the field is left.
class TCountSpinEdit : public QSpinBox
{
    Q_OBJECT

public:
    explicit TCountSpinEdit(QWidget* parent = nullptr);
    [[nodiscard]] QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
};

/// A modal dialog of the table window, fixed in size, whose Help button asks for its page.
class TEditDialog : public QDialog
{
    Q_OBJECT
    /// The page F1 shows, the one the Help button asks for.
    Q_PROPERTY(QString helpPage READ HelpPage CONSTANT)

public:
    /// `prompter` asks the user for the dialog and must outlive it.
    TEditDialog(TPrompter& prompter, QWidget* parent, QString helpPage);
    [[nodiscard]] const QString& HelpPage() const { return FHelpPage; }
    /// What the dialog asks the user through.
    [[nodiscard]] TPrompter& Prompter() const { return FPrompter; }

signals:
    /// The Help button asks for this dialog's help page.
    void HelpRequested(const QString& page);

protected:
    /// Shows an error message box and puts the focus back into `field` (the dialog stays open).
    void Refuse(const std::string& message, QWidget* field);
    /// Fixes the size to what the layout needs.
    void FixSize();

private:
    TPrompter& FPrompter;
    QString FHelpPage;
};

/// The buttons of an editing dialog, right-aligned in one row: "&OK" (default), "Ca&ncel"
/// (Esc) and "&Help". Returns the row's layout; the buttons are named bbOK, bbCancel, bbHelp.
QBoxLayout* DialogButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel,
                          QPushButton*& help);
