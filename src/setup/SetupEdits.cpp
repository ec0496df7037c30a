/*
 * Holds the number input rules and the edit controls of the setup dialogs. The rules follow the
 * format settings' decimal and thousands separators: NumberInput decides which typed characters
 * are allowed, EditText turns a display text into a plain number, and FieldValue reads a text as a
 * number, giving 0 when it cannot. TNumericEdit refuses disallowed keys with a beep and shows the
 * plain number while it has the focus. TSpinEdit keeps its value between the bounds when stepping
 * and reports both typing and stepping through ValueEdited.
 */
#include "setup/SetupEdits.h"

#include "engine/Utilities.h"
#include "models/ComparisonsModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

QString DecimalSeparator()
{
    // The separators are read from the format settings on every call, never cached.
    return QString::fromStdString(FormatSettings().DecimalSeparator);
}

QString ThousandSeparator()
{
    return QString::fromStdString(FormatSettings().ThousandSeparator);
}

/// Whether a typed text may go into a number field: digits, the separators and, where allowed,
/// a minus sign.
bool NumberInput(const QString& text, bool allowNegative)
{
    const QString decimal = DecimalSeparator();
    const QString thousands = ThousandSeparator();
    // Each character must be a digit, part of a separator or, for negatives, a minus sign or a
    // parenthesis; one other character refuses the whole text.
    for (const QChar c : text) {
        if (c.isDigit() || decimal.contains(c) || (!thousands.isEmpty() && thousands.contains(c)))
            continue;
        // Parentheses are accepted because negative amounts are shown as "(1,234.50)".
        if (allowNegative &&
            (c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')')))
            continue;
        return false;
    }
    return true;
}

/// The plain number of a display text: no thousands separators, a minus sign for parentheses.
QString EditText(QString text)
{
    const QString thousands = ThousandSeparator();
    // When the thousands separator equals the decimal separator, removing it would also remove the
    // decimal point, so it is kept.
    if (!thousands.isEmpty() && thousands != DecimalSeparator())
        text.remove(thousands);
    text = text.trimmed();
    // Example with ',' for thousands: "(1,234.50)" becomes "1234.50" inside parentheses and then
    // "-1234.50".
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        text = QLatin1Char('-') + text.mid(1, text.size() - 2);
    return text;
}

} // namespace

long double FieldValue(const QString& text)
{
    // An unfinished text makes NumberFromText throw; the catch turns it into 0, as the header
    // states.
    try {
        return NumberFromText(text.toStdString());
    } catch (const std::exception&) {
        return 0;
    }
}

QString PlainCaption(QString caption)
{
    // A doubled "&&" stands for a literal ampersand: it is parked as \x01 so it survives the
    // removal, e.g. "Save && E&xit" gives "Save & Exit".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

// ---- TNumericEdit ---------------------------------------------------------------------------

TNumericEdit::TNumericEdit(bool allowNegative, QWidget* parent)
    : QLineEdit(parent), FAllowNegative(allowNegative)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TNumericEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Only keys that type a printable character are checked; Backspace, arrows and the like pass
    // unchanged.
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
    // Keys combined with Ctrl or Alt go to QLineEdit so that shortcuts keep working.
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        !NumberInput(typed, FAllowNegative)) {
        QApplication::beep();
        // Accepting the refused key stops it from reaching the line edit and its parents.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TNumericEdit::focusInEvent(QFocusEvent* event)
{
    // The display text the form set ("1,234.50") becomes the plain number ("1234.50") while the
    // field is being edited.
    const QString plain = EditText(text());
    if (plain != text())
        setText(plain);
    QLineEdit::focusInEvent(event);
}

// ---- TSpinEdit ------------------------------------------------------------------------------

TSpinEdit::TSpinEdit(long double minimum, long double maximum, int decimals, long double step,
                     long double pageStep, bool allowBlank, QWidget* parent)
    : QAbstractSpinBox(parent), FMinimum(minimum), FMaximum(maximum), FDecimals(decimals),
      FStep(step), FPageStep(pageStep), FAllowBlank(allowBlank)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAccelerated(true);
    // textEdited fires only on user edits, so texts set by the form do not report a value.
    connect(lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { emit ValueEdited(FieldValue(text)); });
}

void TSpinEdit::SetText(const QString& text)
{
    // The text is written only when it differs, so the cursor is not reset when the form shows the
    // same text again.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void TSpinEdit::Step(long double delta)
{
    // Example for the rate field: 998.9 plus a page step of 1 is clamped to 999.
    const long double value = std::clamp(Value() + delta, FMinimum, FMaximum);
    lineEdit()->setText(QString::fromStdString(FixedText(value, FDecimals)));
    emit ValueEdited(value);
}

void TSpinEdit::stepBy(int steps)
{
    // The arrows and the mouse wheel move by FStep per step, e.g. 3 steps of 0.25 add 0.75.
    Step(steps * FStep);
}

QValidator::State TSpinEdit::validate(QString& input, int&) const
{
    // The minus sign is never allowed here, so a spin field cannot be typed negative.
    if (!NumberInput(input, false))
        return QValidator::Invalid;
    if (input.trimmed().isEmpty())
        return FAllowBlank ? QValidator::Acceptable : QValidator::Intermediate;
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    const long double value = Value();
    // Each arrow is offered only while the value has room to move that way.
    if (value < FMaximum)
        enabled |= StepUpEnabled;
    if (value > FMinimum)
        enabled |= StepDownEnabled;
    return enabled;
}

void TSpinEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Page Up and Page Down are taken here so they move by FPageStep instead of the base class's
    // paging.
    case Qt::Key_PageUp:
        Step(FPageStep);
        event->accept();
        return;
    case Qt::Key_PageDown:
        Step(-FPageStep);
        event->accept();
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        !NumberInput(typed, false)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

// ---- TDatePicker ----------------------------------------------------------------------------
