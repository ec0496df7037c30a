#pragma once

#include "setup/Prompter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

/// Answers messages from a queue and records every message shown. A message with no answer
/// queued fails the test and is answered with Cancel (OK for an OK box); file dialogs fail the
/// test.
class TAnsweringPrompter : public TPrompter
{
public:
    struct TShown
    {
        std::string Text;
        TMessageType Type;
        TMessageButtons Buttons;
    };

    TMessageAnswer ShowMessage(const std::string& text, TMessageType type,
                               TMessageButtons buttons) override
    {
        Shown.push_back({text, type, buttons});
        if (Answers.empty()) {
            ADD_FAILURE() << "unexpected message: " << text;
            return buttons == TMessageButtons::OK ? TMessageAnswer::OK : TMessageAnswer::Cancel;
        }
        const TMessageAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    std::optional<std::string> AskOpenFileName(const TFileDialogOptions&) override
    {
        ADD_FAILURE() << "unexpected file dialog";
        return std::nullopt;
    }
    std::optional<std::string> AskSaveFileName(const TFileDialogOptions&) override
    {
        ADD_FAILURE() << "unexpected file dialog";
        return std::nullopt;
    }

    std::deque<TMessageAnswer> Answers;
    std::vector<TShown> Shown;
};

/// A new empty folder under the system's temporary folder, removed with everything in it.
class TTempFolder
{
public:
    TTempFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tallyrate-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        FPath = pattern;
    }
    ~TTempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return FPath; }
    /// A path inside the folder.
    [[nodiscard]] std::string operator/(const std::string& name) const
    {
        return (FPath / name).string();
    }

private:
    std::filesystem::path FPath;
};
