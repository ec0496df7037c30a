#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Models of dialogs never show a window themselves: every question and message goes through a
// prompter. The application answers with real message boxes and file dialogs; tests answer from
// a script, so every rule that asks the user can be checked without widgets.

/// The look of a message: the icon and the title of its box.
enum class TMessageType : std::uint8_t
{
    Error,
    Warning,
    Information,
    Confirmation
};

/// The buttons a message offers.
enum class TMessageButtons : std::uint8_t
{
    OK,
    YesNo,
    YesNoCancel,
    OKCancel
};

/// The button that closed a message (closing the box counts as Cancel, or as OK for an OK box).
enum class TMessageAnswer : std::uint8_t
{
    OK,
    Yes,
    No,
    Cancel
};

/// What a file dialog shows. The filter is "Description|pattern|Description|pattern", e.g.
/// "QEL Table Setup (*.qts)|*.qts|All files (*.*)|*.*"; the default extension (without the dot)
/// is added to a name typed without one.
struct TFileDialogOptions
{
    std::string Title;      ///< empty: the platform's own title
    std::string Filter;     ///< pairs of description and pattern, separated by "|"
    std::string DefaultExt; ///< e.g. "qts"
    std::string InitialDir; ///< empty: the platform's choice
    std::string FileName;   ///< proposed name
};

/// Asks the user. Implemented by the application (message boxes, file dialogs) and by tests.
/// Every window and model that asks is handed the prompter it asks through.
class TPrompter
{
public:
    virtual ~TPrompter() = default;

    /// Shows a modal message and returns the button pressed. The text may hold "\n" line breaks.
    virtual TMessageAnswer ShowMessage(const std::string& text, TMessageType type,
                                       TMessageButtons buttons) = 0;

    /// Asks for existing files to open (the user may pick several); empty when the user
    /// cancels.
    virtual std::vector<std::string> AskOpenFileNames(const TFileDialogOptions& options) = 0;

    /// Asks for a file to save to, asking before an existing file is overwritten; nothing when
    /// the user cancels.
    virtual std::optional<std::string> AskSaveFileName(const TFileDialogOptions& options) = 0;

    /// Asks for one existing file to open: the first the user picked; nothing when the user
    /// cancels.
    [[nodiscard]] std::optional<std::string> AskOpenFileName(const TFileDialogOptions& options)
    {
        std::vector<std::string> files = AskOpenFileNames(options);
        if (files.empty())
            return std::nullopt;
        return std::move(files.front());
    }
};
