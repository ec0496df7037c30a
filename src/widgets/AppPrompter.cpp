#include "widgets/AppPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

TUiPrompter* InstalledPrompter = nullptr;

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

QWidget* PromptParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

QString DialogFilter(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        QString pattern = parts.at(i + 1);
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The dialog reads the patterns from the parentheses; the description keeps its words.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open > 0)
            description = description.left(open).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(description, pattern);
    }
    return filters.join(QStringLiteral(";;"));
}

TMessageAnswer TUiPrompter::ShowMessage(const std::string& text, TMessageType type,
                                        TMessageButtons buttons)
{
    static constexpr TMessageKind kinds[] = {TMessageKind::Error, TMessageKind::Warning,
                                             TMessageKind::Information, TMessageKind::Confirmation};
    static constexpr TButtons buttonSets[] = {TButtons::Ok, TButtons::YesNo, TButtons::YesNoCancel};
    switch (Ask(PromptParent(), kinds[static_cast<int>(type)], QString::fromStdString(text),
                buttonSets[static_cast<int>(buttons)])) {
    case TAnswer::Yes:
        return TMessageAnswer::Yes;
    case TAnswer::No:
        return TMessageAnswer::No;
    case TAnswer::Ok:
        return TMessageAnswer::OK;
    case TAnswer::Cancel:
        break;
    }
    // Closing an OK box is the same as pressing OK.
    return buttons == TMessageButtons::OK ? TMessageAnswer::OK : TMessageAnswer::Cancel;
}

std::optional<std::string> TUiPrompter::AskOpenFileName(const TFileDialogOptions& options)
{
    const QStringList files =
        OpenFileNames(PromptParent(), QString::fromStdString(options.Title),
                      QString::fromStdString(options.InitialDir), DialogFilter(options.Filter));
    if (files.isEmpty())
        return std::nullopt;
    return files.front().toStdString();
}

std::optional<std::string> TUiPrompter::AskSaveFileName(const TFileDialogOptions& options)
{
    QString preset = QString::fromStdString(options.FileName);
    if (!options.InitialDir.empty())
        preset = QDir(QString::fromStdString(options.InitialDir)).filePath(preset);
    const QString file =
        SaveFileName(PromptParent(), QString::fromStdString(options.Title), preset,
                     DialogFilter(options.Filter), QString::fromStdString(options.DefaultExt));
    if (file.isEmpty())
        return std::nullopt;
    return file.toStdString();
}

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
    return QFileDialog::getOpenFileNames(parent, title, folder, filter, nullptr,
                                         QFileDialog::ReadOnly);
}

QString TWidgetPrompter::SaveFileName(QWidget* parent, const QString& title, const QString& preset,
                                      const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(parent, title, preset, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(preset);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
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
    static TWidgetPrompter widgetPrompter;
    return InstalledPrompter ? *InstalledPrompter : widgetPrompter;
}

void SetPrompter(TUiPrompter* prompter)
{
    InstalledPrompter = prompter;
}

QString ErrorMessageText(const QString& text)
{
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
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}
