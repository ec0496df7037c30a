#pragma once

#include <QPlainTextEdit>

/// A plain-text memo whose text must fit a table file: only characters of the Western
/// (Windows-1252) character set, and at most MaxLength characters, a line break counting as two
/// (it is stored as CR LF). Typing, pasting and dropping are checked; what does not fit is
/// refused (a paste is cut to what fits) and the reason shown beside the caret.
class TNoteMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TNoteMemo(QWidget* parent = nullptr);

    /// 0 for no limit.
    int MaxLength = 0;

    /// Stored length of a text: characters, a line break counting two.
    [[nodiscard]] static int StoredLength(const QString& text);
    /// The memo's text as stored (CR LF line ends).
    [[nodiscard]] QString StoredText() const;
    /// Shows a stored text (CR LF or LF line ends).
    void SetStoredText(const QString& text);

signals:
    /// The memo was pressed with a mouse button (the window makes it the active memo first).
    void MousePressed();
    void FocusEntered();
    void FocusLeft();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// What of `text` may replace the current selection: the text cut at the first character
    /// outside Windows-1252 and to the room left.
    [[nodiscard]] QString Fitting(const QString& text, QString* reason) const;
    void Refuse(const QString& reason);
};
