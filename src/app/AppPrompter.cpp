/*
 * Routes message boxes and file dialogs through a prompter that can be swapped: TWidgetPrompter
 * shows real Qt dialogs, while TScriptedPrompter answers from queues filled in advance, records
 * the texts it was asked and counts each call it had no answer for. Prompter() returns the
 * prompter installed with SetPrompter, or a static widget prompter when none is installed, and
 * ShowError goes through it. TBusyCursor shows the wait cursor for as long as it lives.
 */
#include "AppPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Not owned: SetPrompter stores the pointer as it is, so an installed prompter must outlive its
// use or be reset with nullptr.
TUiPrompter* InstalledPrompter = nullptr;

// An empty queue counts as unexpected and answers Cancel, so code that asks more often than
// scripted takes its cancel branch and the count shows it.
TAnswer Take(std::deque<TAnswer>& queue, int& unexpected)
{
    if (queue.empty()) {
        ++unexpected;
        return TAnswer::Cancel;
    }
    const TAnswer answer = queue.front();
    queue.pop_front();
    return answer;
}

} // namespace

TAnswer TWidgetPrompter::Ask(QWidget* parent, TMessageKind kind, const QString& text,
                             TButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Tallyrate"));
    box.setText(text);
    switch (kind) {
    case TMessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case TMessageKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMessageKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case TMessageKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case TButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case TButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Any result other than Yes, No or Ok, such as the Cancel button, becomes Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TAnswer::Yes;
    case QMessageBox::No:
        return TAnswer::No;
    case QMessageBox::Ok:
        return TAnswer::Ok;
    default:
        return TAnswer::Cancel;
    }
}

QStringList TWidgetPrompter::OpenFileNames(QWidget* parent, const QString& title,
                                           const QString& folder, const QString& filter)
{
    // ReadOnly keeps the dialog from creating, renaming or deleting files; it can only pick them.
    return QFileDialog::getOpenFileNames(parent, title, folder, filter, nullptr,
                                         QFileDialog::ReadOnly);
}

QString TWidgetPrompter::SaveFileName(QWidget* parent, const QString& title, const QString& preset,
                                      const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(parent, title, preset, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // selectFile puts the preset name into the file field, so the user starts from the suggested
    // name.
    dialog.selectFile(preset);
    // A cancelled dialog or an empty selection gives an empty string, which callers take as no
    // file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The default suffix is already added when the user typed a name without one.
    return dialog.selectedFiles().front();
}

TAnswer TScriptedPrompter::Ask(QWidget*, TMessageKind, const QString& text, TButtons)
{
    Asked << text;
    return Take(Answers, Unexpected);
}

QStringList TScriptedPrompter::OpenFileNames(QWidget*, const QString&, const QString&,
                                             const QString&)
{
    // Same rule as Take: with no scripted answer the call counts as unexpected and returns an
    // empty list, as a cancelled dialog would.
    if (OpenAnswers.empty()) {
        ++Unexpected;
        return {};
    }
    QStringList files = OpenAnswers.front();
    OpenAnswers.pop_front();
    return files;
}

QString TScriptedPrompter::SaveFileName(QWidget*, const QString&, const QString&, const QString&,
                                        const QString&)
{
    if (SaveAnswers.empty()) {
        ++Unexpected;
        return {};
    }
    QString file = SaveAnswers.front();
    SaveAnswers.pop_front();
    return file;
}

TUiPrompter& Prompter()
{
    // Created on the first call and used whenever no prompter is installed.
    static TWidgetPrompter widgetPrompter;
    return InstalledPrompter ? *InstalledPrompter : widgetPrompter;
}

void SetPrompter(TUiPrompter* prompter)
{
    InstalledPrompter = prompter;
}

QString ErrorMessageText(const QString& text)
{
    // For example "  File not found " becomes "File not found.", while "Saved." stays as it is;
    // empty text gives ".".
    const QString trimmed = text.trimmed();
    if (trimmed.endsWith(QLatin1Char('.')))
        return trimmed;
    return trimmed + QLatin1Char('.');
}

void ShowError(QWidget* parent, const QString& text)
{
    Prompter().Ask(parent, TMessageKind::Error, ErrorMessageText(text), TButtons::Ok);
}

TBusyCursor::TBusyCursor()
{
    // Override cursors stack: each TBusyCursor pushes one and its destructor pops one, so nested
    // busy cursors balance.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}
