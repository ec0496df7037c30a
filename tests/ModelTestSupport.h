#pragma once

#include "TestSupport.h"
#include "engine/Errors.h"
#include "models/Prompter.h"
#include "models/TableDocumentStore.h"
#include "persistence/TableFile.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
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

/// Table files kept in memory: what was written, by name.
class TMemoryStore final : public TTableFileStore
{
public:
    std::optional<TQelDocument> Read(const std::string& fileName,
                                     const TPasswordPrompt& prompt) override
    {
        const std::string& bytes = Files.at(fileName);
        return ReadTableBytes(bytes.data(), bytes.size(), fileName, prompt);
    }
    void Write(const TQelDocument& document, const std::string& fileName) override
    {
        if (Fail)
            throw EQelError("The disk is full");
        Files[fileName] = TableFileBytes(document);
    }
    std::map<std::string, std::string> Files;
    bool Fail = false;
};
