/*
 * Guards a plain-text note against text a table file could not hold. Key presses, input-method
 * commits and pasted or dropped data all pass through Fitting. Fitting keeps the leading part of
 * the text that is in Windows-1252 and fits the room left. When anything is cut, Refuse beeps and
 * shows the reason in a tooltip at the caret. Stored text uses CR LF line ends while the editor
 * holds LF; StoredText and SetStoredText convert between the two.
 */
#include "table/NoteMemo.h"

#include "persistence/Cp1252.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QToolTip>

TNoteMemo::TNoteMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

int TNoteMemo::StoredLength(const QString& text)
{
    // Example: "ab\ncd" is 5 characters with one line break, so its stored length is 6.
    return int(text.size() + text.count(QLatin1Char('\n')));
}

QString TNoteMemo::StoredText() const
{
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void TNoteMemo::SetStoredText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(shown);
}

QString TNoteMemo::Fitting(const QString& text, QString* reason) const
{
    QString fitting;
    const QString selected = textCursor().selectedText();
    // A selection's paragraph breaks come as U+2029; each stands for one stored line break.
    int room = MaxLength > 0 ? MaxLength - StoredLength(toPlainText()) + int(selected.size()) +
                                   int(selected.count(QChar(0x2029)))
                             : -1;
    // Room counts the stored characters left once the selection is replaced. With MaxLength 10, 8
    // stored and 2 selected, room is 4, so "ab\nc" keeps "ab\n" and stops at c. A room of -1 means
    // no limit.
    for (const QChar c : text) {
        if (c.isHighSurrogate() || c.isLowSurrogate() || !IsCp1252Text(QString(c).toStdString())) {
            *reason = QStringLiteral("\"%1\" is not in the Western (Windows-1252) character set "
                                     "that table files hold.")
                          .arg(c.isSurrogate() ? QStringLiteral("?") : QString(c));
            break;
        }
        const int cost = c == QLatin1Char('\n') ? 2 : 1;
        if (room >= 0 && cost > room) {
            *reason = QStringLiteral("This note holds at most %1 characters.").arg(MaxLength);
            break;
        }
        if (room >= 0)
            room -= cost;
        fitting += c;
    }
    return fitting;
}

void TNoteMemo::Refuse(const QString& reason)
{
    QApplication::beep();
    QToolTip::showText(mapToGlobal(cursorRect().bottomLeft()), reason, this);
}

void TNoteMemo::keyPressEvent(QKeyEvent* event)
{
    QString text = event->text();
    // Return and Enter are checked as the line break they will insert, costing two.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        text = QStringLiteral("\n");
    // Only printable input or a line break, typed without Ctrl or Alt, is checked; navigation keys
    // and shortcuts pass through unchecked.
    const bool typing = !isReadOnly() && !text.isEmpty() &&
                        (text.at(0).isPrint() || text == QStringLiteral("\n")) &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typing) {
        QString reason;
        if (Fitting(text, &reason) != text) {
            Refuse(reason);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TNoteMemo::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (!commit.isEmpty()) {
        QString reason;
        if (Fitting(commit, &reason) != commit) {
            Refuse(reason);
            // Clearing the commit string drops the whole commit, not just the part that does not
            // fit.
            event->setCommitString(QString());
        }
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void TNoteMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return;
    QString text = source->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString reason;
    const QString fitting = Fitting(text, &reason);
    if (fitting != text)
        Refuse(reason);
    if (!fitting.isEmpty())
        textCursor().insertText(fitting);
}

void TNoteMemo::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    emit MousePressed();
    QPlainTextEdit::mousePressEvent(event);
}

void TNoteMemo::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    emit FocusEntered();
}

void TNoteMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    emit FocusLeft();
}
