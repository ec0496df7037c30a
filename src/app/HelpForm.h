#pragma once

#include <QWidget>

class QTextBrowser;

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
