#pragma once

#include "models/Prompter.h"

#include <QString>

#include <exception>

/// The prompter of the running program: QMessageBox and QFileDialog, titled "Tallyrate". Each
/// box is parented to the active modal dialog, or else to the active window, so it opens over
/// what the user is working in.
class TWidgetPrompter final : public TPrompter
{
public:
    TMessageAnswer ShowMessage(const std::string& text, TMessageType type,
                               TMessageButtons buttons) override;
    std::vector<std::string> AskOpenFileNames(const TFileDialogOptions& options) override;
    std::optional<std::string> AskSaveFileName(const TFileDialogOptions& options) override;
};

/// A filter of the form "Description|pattern|Description|pattern" as a file dialog's filter
/// ("Description (pattern);;..."); a pattern "*.*" matches every file, also one without a dot.
[[nodiscard]] QString DialogFilter(const std::string& filter);

/// Shows a message of a window through `prompter` and returns the button pressed.
TMessageAnswer Ask(TPrompter& prompter, TMessageType type, const QString& text,
                   TMessageButtons buttons = TMessageButtons::OK);

/// The application's single error report: a critical box titled "Tallyrate" showing the error's
/// text with a full stop added when it has none.
void ShowError(TPrompter& prompter, const QString& text);
/// The text ShowError shows.
[[nodiscard]] QString ErrorMessageText(const QString& text);

/// Runs `action`, reporting any exception through ShowError; true when it completed.
template <typename F> bool Guarded(TPrompter& prompter, F&& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        ShowError(prompter, QString::fromUtf8(error.what()));
    }
    return false;
}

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
