#pragma once

#include <QWidget>

class QTextBrowser;

/// The property that names a window's help page ("preferences.html", "tablewindow.html#rates",
/// ...). A dialog sets it once or declares it as a Q_PROPERTY whose getter follows what the
/// window shows; F1 reads it from the focused control and its parents.
inline constexpr const char* kHelpPageProperty = "helpPage";

/// The help window: the program's own HTML pages, with a contents link on every page.
class THelpForm : public QWidget
{
    Q_OBJECT

public:
    explicit THelpForm(QWidget* parent = nullptr);
    /// Shows a page of the help ("index.html", "tablewindow.html", ...).
    void ShowPage(const QString& page);
    [[nodiscard]] QTextBrowser* Browser() const { return FBrowser; }

private:
    QTextBrowser* FBrowser = nullptr;
};

/// Shows `page` in the help window that belongs to `owner` (created on first use): a help
/// window shows itself. The help window of a modal dialog is usable while the dialog waits.
void ShowHelpPage(QWidget* owner, const QString& page);

/// F1 anywhere in the application shows the help page of what the user is looking at: the
/// helpPage property of the focused control or its nearest parent that has one. A window with a
/// HelpRequested(QString) signal gets its page through that signal, as from its Help button;
/// any other window shows it in its own help window. Without a page, F1 shows the contents.
/// Shift+F1 (What's This) is left alone. Install on the application.
class THelpKey : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;

    /// The page F1 shows for `widget`, and the widget that names it (nullptr when none does).
    [[nodiscard]] static QString PageOf(QWidget* widget, QWidget** holder = nullptr);
    /// What F1 does with the focus on `widget`.
    static void Show(QWidget* widget);
};
