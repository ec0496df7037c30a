#pragma once

#include "TestSupport.h"
#include "models/Prompter.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

/// Answers messages and file dialogs from queues and records every message shown. A message with
/// no answer queued fails the test and is answered with Cancel (OK for an OK box); a file dialog
/// with no answer queued fails the test and is cancelled.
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
    std::vector<std::string> AskOpenFileNames(const TFileDialogOptions&) override
    {
        std::optional<std::string> file = NextFileAnswer();
        if (!file)
            return {};
        return {*file};
    }
    std::optional<std::string> AskSaveFileName(const TFileDialogOptions&) override
    {
        return NextFileAnswer();
    }

    std::deque<TMessageAnswer> Answers;
    std::vector<TShown> Shown;
    std::deque<std::optional<std::string>> FileAnswers;
    int FileQuestions = 0;

private:
    std::optional<std::string> NextFileAnswer()
    {
        ++FileQuestions;
        if (FileAnswers.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return std::nullopt;
        }
        auto answer = FileAnswers.front();
        FileAnswers.pop_front();
        return answer;
    }
};
