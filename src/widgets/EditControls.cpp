/*
 * Supplies the input fields and the dialog base of the editing dialogs. TMoneyEdit keeps FValue as
 * the last text that parsed and reports it through ValueEdited only when the user types.
 * TRateSpinEdit and TCountSpinEdit let a number outside their range be typed and bring it to the
 * nearer bound through fixup when the field is left. DialogButtons builds the OK, Cancel and Help
 * row, and TEditDialog holds the prompter and help page its subclasses use.
 */
#include "widgets/EditControls.h"

#include "engine/Utilities.h"
#include "models/EditFieldModel.h"
#include "widgets/AppPrompter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>

TMoneyEdit::TMoneyEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaxLength(24);
    // textEdited is emitted for the user's edits but not for setText, so SetValue reports no
    // change.
    connect(this, &QLineEdit::textEdited, this, &TMoneyEdit::Edited);
    SetValue(0);
}

void TMoneyEdit::SetValue(long double units)
{
    FValue = units;
    setText(QString::fromStdString(MoneyFieldText(units)));
}

void TMoneyEdit::Edited(const QString& text)
{
    long double units = 0;
    // Text that does not parse, or a negative amount where none is allowed, leaves FValue at the
    // last good value; pasting "(5.00)" into such a field changes nothing until focusOutEvent puts
    // the old text back.
    if (!ParseMoneyField(text.toStdString(), units) || (!FAllowNegative && units < 0))
        return;
    FValue = units;
    emit ValueEdited(units);
}

void TMoneyEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Ctrl and Alt combinations pass through so that shortcuts still work; only a plain minus sign
    // or opening parenthesis is refused.
    if (!FAllowNegative && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        (typed == QStringLiteral("-") || typed == QStringLiteral("("))) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TMoneyEdit::focusOutEvent(QFocusEvent* event)
{
    // What cannot be read as a number goes back to the last value read.
    setText(QString::fromStdString(MoneyFieldText(FValue)));
    QLineEdit::focusOutEvent(event);
}

TRateSpinEdit::TRateSpinEdit(QWidget* parent) : QDoubleSpinBox(parent)
{
    setDecimals(3);
    setSingleStep(0.25);
    setRange(double(kMinEditRate), double(kMaxEditRate));
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setAlignment(Qt::AlignRight);
}

QValidator::State TRateSpinEdit::validate(QString& text, int& pos) const
{
    // A blank field is accepted, and valueFromText reads it as 0.
    if (text.trimmed().isEmpty())
        return QValidator::Acceptable;
    const QValidator::State state = QDoubleSpinBox::validate(text, pos);
    if (state != QValidator::Invalid)
        return state;
    // A number beyond a bound may be typed; leaving the field brings it to the bound.
    bool ok = false;
    locale().toDouble(text.trimmed(), &ok);
    // A number that parses but lies outside the range stays in the field as Intermediate; anything
    // else is refused keystroke by keystroke.
    return ok ? QValidator::Intermediate : QValidator::Invalid;
}

void TRateSpinEdit::fixup(QString& text) const
{
    bool ok = false;
    const double value = locale().toDouble(text.trimmed(), &ok);
    // A number is clamped through ClampEditRate and shown again with the field's three decimals.
    if (ok)
        text = textFromValue(double(ClampEditRate(value)));
    else
        QDoubleSpinBox::fixup(text);
}

double TRateSpinEdit::valueFromText(const QString& text) const
{
    if (text.trimmed().isEmpty())
        return 0;
    // Clamping here as well keeps value() inside the range before fixup has run.
    return double(ClampEditRate(QDoubleSpinBox::valueFromText(text)));
}

TCountSpinEdit::TCountSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    setRange(kMinEditCount, kMaxEditCount);
    setValue(1);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setAlignment(Qt::AlignRight);
}

QValidator::State TCountSpinEdit::validate(QString& text, int& pos) const
{
    const QValidator::State state = QSpinBox::validate(text, pos);
    if (state != QValidator::Invalid)
        return state;
    bool ok = false;
    text.trimmed().toInt(&ok);
    // The same rule as the rate field, for whole numbers.
    return ok ? QValidator::Intermediate : QValidator::Invalid;
}

void TCountSpinEdit::fixup(QString& text) const
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        text = QString::number(ClampEditCount(value));
    else
        QSpinBox::fixup(text);
}

QBoxLayout* DialogButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel,
                          QPushButton*& help)
{
    // OK is not connected here; the dialog that asks for the row wires it to its own checks.
    ok = new QPushButton(QStringLiteral("&OK"), dialog);
    ok->setObjectName(QStringLiteral("bbOK"));
    ok->setDefault(true);
    ok->setWhatsThis(QStringLiteral("Accepts the values and closes the dialog."));
    cancel = new QPushButton(QStringLiteral("Ca&ncel"), dialog);
    cancel->setObjectName(QStringLiteral("bbCancel"));
    cancel->setWhatsThis(QStringLiteral("Closes the dialog without changing anything."));
    help = new QPushButton(QStringLiteral("&Help"), dialog);
    help->setObjectName(QStringLiteral("bbHelp"));
    help->setWhatsThis(QStringLiteral("Shows the help page of this dialog."));
    // With Help and Cancel not auto-default, Enter goes to OK.
    help->setAutoDefault(false);
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Help is wired only for a TEditDialog; on any other dialog the button is left unconnected.
    if (auto* edit = qobject_cast<TEditDialog*>(dialog))
        QObject::connect(help, &QPushButton::clicked, edit,
                         [edit] { emit edit->HelpRequested(edit->HelpPage()); });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    return row;
}

TEditDialog::TEditDialog(TPrompter& prompter, QWidget* parent, QString helpPage)
    : QDialog(parent), FPrompter(prompter), FHelpPage(std::move(helpPage))
{}

void TEditDialog::Refuse(const std::string& message, QWidget* field)
{
    // Nothing here closes the dialog, so the user can correct the field at once.
    FPrompter.ShowMessage(message, TMessageType::Error, TMessageButtons::OK);
    if (field)
        field->setFocus();
}

void TEditDialog::FixSize()
{
    // The dialog must have its layout set before this is called, since layout() is used as it is.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}
