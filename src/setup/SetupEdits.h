#pragma once

#include "engine/QelTypes.h"
#include "widgets/DateEdit.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

// The edit controls of the setup dialogs. They only take typing and show texts; the values, their
// ranges and their display texts come from the dialog's model, which the form asks on every
// change and when a field loses the focus.

/// Reads a field's text as a number with the format settings' separators; an empty or unfinished
/// text ("", "-", "1,") reads as 0, as an empty field counts as 0.
[[nodiscard]] long double FieldValue(const QString& text);

/// A money field: while it has the focus it shows the plain number ("-1234.5"), otherwise the
/// display text the form gives it (",0.00" or ",0.00;(,0.00)"). Typing accepts digits and the
/// locale's separators; a minus sign only where negative amounts are allowed, else it is refused
/// with a beep.
class TNumericEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TNumericEdit(bool allowNegative, QWidget* parent = nullptr);
    [[nodiscard]] bool AllowNegative() const { return FAllowNegative; }
    [[nodiscard]] long double Value() const { return FieldValue(text()); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool FAllowNegative;
};

/// A spin field with bounds, decimals, a step and a page step (Page Up / Page Down), which may
/// be left empty when allowed. Stepping is clamped to the bounds and reported through
/// ValueEdited like typing; the form shows the clamped value when the field loses the focus.
class TSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT

public:
    TSpinEdit(long double minimum, long double maximum, int decimals, long double step,
              long double pageStep, bool allowBlank, QWidget* parent = nullptr);

    [[nodiscard]] long double Value() const { return FieldValue(text()); }
    [[nodiscard]] bool IsBlank() const { return text().trimmed().isEmpty(); }
    [[nodiscard]] bool AllowBlank() const { return FAllowBlank; }
    [[nodiscard]] long double Minimum() const { return FMinimum; }
    [[nodiscard]] long double Maximum() const { return FMaximum; }
    [[nodiscard]] int Decimals() const { return FDecimals; }
    /// Shows a text (the form's display text of the value).
    void SetText(const QString& text);

    void stepBy(int steps) override;
    [[nodiscard]] QValidator::State validate(QString& input, int& pos) const override;

signals:
    /// The user typed or stepped; the value as it reads now.
    void ValueEdited(long double value);

protected:
    [[nodiscard]] StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Step(long double delta);

    long double FMinimum;
    long double FMaximum;
    int FDecimals;
    long double FStep;
    long double FPageStep;
    bool FAllowBlank;
};

/// Strips the accelerator marks of a caption ("&Present Value" -> "Present Value").
[[nodiscard]] QString PlainCaption(QString caption);
