/*
 * Shows the running program's message boxes and file dialogs with Qt, and holds the helpers built
 * on any TPrompter. PromptParent picks the parent of each dialog, and DialogFilter turns the
 * "description|pattern" filters of TFileDialogOptions into Qt's filter text. ShowMessage turns the
 * Qt button pressed back into a TMessageAnswer. Ask and ShowError take a TPrompter, so callers
 * work with whichever prompter they are handed. TBusyCursor sets the override cursor in its
 * constructor and restores it in its destructor.
 */
#include "widgets/AppPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace {

// Takes the modal dialog first, so that a box raised from inside a dialog stacks over it; with
// neither a modal widget nor an active window the parent is null and the box opens on its own.
QWidget* PromptParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

// Works on pairs of parts, so a trailing odd part is dropped and an empty string gives an empty
// filter. Example: "Text (*.txt)|*.txt;*.csv|All|*.*" gives "Text (*.txt *.csv);;All (*)".
QString DialogFilter(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        QString pattern = parts.at(i + 1);
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        // The source separates patterns with semicolons; the dialog's parentheses take them
        // separated by spaces.
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The dialog reads the patterns from the parentheses; the description keeps its words.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // A description that starts with "(" is kept whole, since open is then 0.
        if (open > 0)
            description = description.left(open).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(description, pattern);
    }
    return filters.join(QStringLiteral(";;"));
}

TMessageAnswer TWidgetPrompter::ShowMessage(const std::string& text, TMessageType type,
                                            TMessageButtons buttons)
{
    QMessageBox box(PromptParent());
    box.setWindowTitle(QStringLiteral("Tallyrate"));
    box.setText(QString::fromStdString(text));
    switch (type) {
    case TMessageType::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case TMessageType::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMessageType::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case TMessageType::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case TMessageButtons::OK:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TMessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case TMessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case TMessageButtons::OKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    }
    // exec blocks until the box is answered or closed.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TMessageAnswer::Yes;
    case QMessageBox::No:
        return TMessageAnswer::No;
    case QMessageBox::Ok:
        return TMessageAnswer::OK;
    // Cancel, and any other result, falls through to the rule below.
    default:
        break;
    }
    // Closing an OK box is the same as pressing OK.
    return buttons == TMessageButtons::OK ? TMessageAnswer::OK : TMessageAnswer::Cancel;
}

std::vector<std::string> TWidgetPrompter::AskOpenFileNames(const TFileDialogOptions& options)
{
    // Returns an empty vector when the user cancels, because the dialog then returns an empty
    // list.
    const QStringList files =
        QFileDialog::getOpenFileNames(PromptParent(), QString::fromStdString(options.Title),
                                      QString::fromStdString(options.InitialDir),
                                      DialogFilter(options.Filter), nullptr, QFileDialog::ReadOnly);
    std::vector<std::string> names;
    names.reserve(std::size_t(files.size()));
    for (const QString& file : files)
        names.push_back(file.toStdString());
    return names;
}

std::optional<std::string> TWidgetPrompter::AskSaveFileName(const TFileDialogOptions& options)
{
    QString preset = QString::fromStdString(options.FileName);
    // Joins the folder and the name, e.g. "C:/Tables" and "a.qel" give "C:/Tables/a.qel"; without
    // a folder the bare name is preset.
    if (!options.InitialDir.empty())
        preset = QDir(QString::fromStdString(options.InitialDir)).filePath(preset);
    QFileDialog dialog(PromptParent(), QString::fromStdString(options.Title), preset,
                       DialogFilter(options.Filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromStdString(options.DefaultExt));
    dialog.selectFile(preset);
    // Nothing is returned on cancel or when no file was selected.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

TMessageAnswer Ask(TPrompter& prompter, TMessageType type, const QString& text,
                   TMessageButtons buttons)
{
    return prompter.ShowMessage(text.toStdString(), type, buttons);
}

// Example: "  Disk full " gives "Disk full."; "Done." stays as it is; empty text gives ".".
QString ErrorMessageText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.endsWith(QLatin1Char('.')))
        return trimmed;
    return trimmed + QLatin1Char('.');
}

void ShowError(TPrompter& prompter, const QString& text)
{
    Ask(prompter, TMessageType::Error, ErrorMessageText(text));
}

// The override cursor is a stack, so nested busy cursors each push one entry and pop one entry;
// copying is deleted so each entry is restored once.
TBusyCursor::TBusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}
