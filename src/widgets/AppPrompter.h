#pragma once

#include "models/Prompter.h"

#include <QString>

#include <QStringList>
#include <cstdint>

#include <deque>

class QWidget;

/// The answer to a question put to the user.
enum class TAnswer : std::uint8_t
{
    Yes,
    No,
    Cancel,
    Ok
};

/// The buttons a question offers.
enum class TButtons : std::uint8_t
{
    Ok,
    YesNo,
    YesNoCancel
};

/// The kind of a message.
enum class TMessageKind : std::uint8_t
{
    Error,
    Warning,
    Information,
    Confirmation
};

/// Every message box and file dialog of the desktop program goes through one prompter, so tests
/// can answer them from a script. It is also the prompter the models of dialogs ask through:
/// their questions become the same message boxes and file dialogs, parented to the active
/// dialog.
class TUiPrompter : public TPrompter
{
public:
    TMessageAnswer ShowMessage(const std::string& text, TMessageType type,
                               TMessageButtons buttons) final;
    std::optional<std::string> AskOpenFileName(const TFileDialogOptions& options) final;
    std::optional<std::string> AskSaveFileName(const TFileDialogOptions& options) final;

    /// Shows a message and returns the button pressed.
    virtual TAnswer Ask(QWidget* parent, TMessageKind kind, const QString& text,
                        TButtons buttons) = 0;
    /// Asks for existing files to open; empty when cancelled.
    virtual QStringList OpenFileNames(QWidget* parent, const QString& title, const QString& folder,
                                      const QString& filter) = 0;
    /// Asks for a file to save to (the overwrite question included); empty when cancelled.
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& preset,
                                 const QString& filter, const QString& defaultSuffix) = 0;
};

/// The prompter of the running program: QMessageBox and QFileDialog.
class TWidgetPrompter final : public TUiPrompter
{
public:
    TAnswer Ask(QWidget* parent, TMessageKind kind, const QString& text, TButtons buttons) override;
    QStringList OpenFileNames(QWidget* parent, const QString& title, const QString& folder,
                              const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& preset,
                         const QString& filter, const QString& defaultSuffix) override;
};

/// A prompter that answers from queues and records what it was asked; for tests and scripted
/// runs. An unexpected question fails loudly: it is recorded and answered with Cancel.
class TScriptedPrompter final : public TUiPrompter
{
public:
    std::deque<TAnswer> Answers;
    std::deque<QStringList> OpenAnswers;
    std::deque<QString> SaveAnswers;
    QStringList Asked;  ///< texts of the messages shown, in order
    int Unexpected = 0; ///< questions asked with no answer queued

    TAnswer Ask(QWidget* parent, TMessageKind kind, const QString& text, TButtons buttons) override;
    QStringList OpenFileNames(QWidget* parent, const QString& title, const QString& folder,
                              const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& preset,
                         const QString& filter, const QString& defaultSuffix) override;
};

/// A filter of the form "Description|pattern|Description|pattern" as a file dialog's filter
/// ("Description (pattern);;..."); a pattern "*.*" matches every file, also one without a dot.
[[nodiscard]] QString DialogFilter(const std::string& filter);

/// The prompter in use (the widget one unless a test installed another).
[[nodiscard]] TUiPrompter& Prompter();
/// Installs a prompter (not owned); nullptr goes back to the widget one.
void SetPrompter(TUiPrompter* prompter);

/// The application's single error report: a critical box titled "Tallyrate" showing the error's
/// text with a full stop added when it has none.
void ShowError(QWidget* parent, const QString& text);
/// The text ShowError shows.
[[nodiscard]] QString ErrorMessageText(const QString& text);

/// Runs `action`, reporting any exception through ShowError; true when it completed.
template <typename F> bool Guarded(QWidget* parent, F&& action);

/// Shows the busy cursor for its lifetime; restores the cursor on every exit, also after an
/// exception.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

#include <exception>

template <typename F> bool Guarded(QWidget* parent, F&& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        ShowError(parent, QString::fromUtf8(error.what()));
    }
    return false;
}
