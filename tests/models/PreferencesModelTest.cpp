/*
 * Tests the preferences model that edits the default folder for tables. It keeps the edited text
 * (Path) apart from the committed value (FileLocation). Accept decides what to do with the folder,
 * asks through a prompter whether a missing one should be created, and hands the choice to a
 * TFileLocationStore. FakeStore records what reaches the store and can be made to throw. The
 * prompter from the support header records each message shown and replays queued answers.
 */
#include "models/PreferencesModel.h"
#include "ModelTestSupport.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

// Stored stays empty until SetFileLocation runs, so tests can tell "nothing stored" from "stored
// an empty folder".
class FakeStore : public TFileLocationStore
{
public:
    [[nodiscard]] std::string FileLocation() const override { return Stored.value_or(""); }
    void SetFileLocation(const std::string& folder) override
    {
        // With Fails set, the call throws before recording anything.
        if (Fails)
            throw std::runtime_error("Unable to store the default file location");
        Stored = folder;
    }
    std::optional<std::string> Stored;
    bool Fails = false;
};

// The exact confirmation text expected for a folder that does not exist, quoted as given.
std::string CreateQuestion(const std::string& path)
{
    return "'" + path + "' does not exist.\nDo you want to create it?";
}

} // namespace

TEST(PreferencesModel, OpensUnchangedWithOkDisabledUntilTheFolderTextChanges)
{
    // Both the edited text and the committed folder start at the constructor argument.
    TPreferencesModel model("/data/tables");
    EXPECT_EQ(model.Path(), "/data/tables");
    EXPECT_EQ(model.FileLocation(), "/data/tables");
    EXPECT_FALSE(model.OkEnabled());
    EXPECT_FALSE(model.Changed());

    // Editing the text enables OK but commits nothing until Accept.
    model.SetPath("/data/other");
    EXPECT_TRUE(model.OkEnabled());
    EXPECT_EQ(model.FileLocation(), "/data/tables") << "only OK changes the default folder";
}

TEST(PreferencesModel, AnExistingFolderIsStoredWithoutAQuestion)
{
    TTempFolder temp;
    const std::string folder = temp / "tables";
    fs::create_directory(folder);
    TAnsweringPrompter prompter;
    FakeStore store;
    TPreferencesModel model("/old");
    model.SetPath(folder);

    // An existing directory needs no question: prompter.Shown stays empty and the folder goes
    // straight to the store.
    const TPreferencesResult result = model.Accept(prompter, store);

    EXPECT_TRUE(prompter.Shown.empty());
    EXPECT_TRUE(result.Stored);
    EXPECT_FALSE(result.Created);
    EXPECT_EQ(store.Stored, folder);
    EXPECT_EQ(model.FileLocation(), folder);
    EXPECT_TRUE(model.Changed());
    // OK returns to disabled once Accept has committed the text.
    EXPECT_FALSE(model.OkEnabled());
}

// Clearing the folder text clears the choice: stored empty, no question asked, nothing created
// (before, the empty path was offered for creation and failed with "Error creating '").
TEST(PreferencesModel, AnEmptyFolderClearsTheChoiceWithoutAQuestion)
{
    // Text of spaces only counts as empty, and Path comes back as "" after Accept.
    for (const std::string text : {"", "   "}) {
        TAnsweringPrompter prompter;
        FakeStore store;
        // The store starts with "/old", so the empty value checked below shows that an empty
        // string was really written.
        store.Stored = "/old";
        TPreferencesModel model("/old");
        model.SetPath(text);

        const TPreferencesResult result = model.Accept(prompter, store);

        EXPECT_TRUE(prompter.Shown.empty()) << "'" << text << "'";
        EXPECT_TRUE(result.Stored) << "'" << text << "'";
        EXPECT_FALSE(result.Created);
        EXPECT_EQ(store.Stored, std::optional<std::string>(""));
        EXPECT_EQ(model.FileLocation(), "");
        EXPECT_EQ(model.Path(), "");
        EXPECT_TRUE(model.Changed());
    }
}

// A missing folder: the answer decides whether it is created (parents included) and stored; a
// folder that cannot be created (a file stands in its way) is reported and nothing is stored.
TEST(PreferencesModel, AMissingFolderIsCreatedOnlyWhenTheUserAgrees)
{
    struct Case
    {
        const char* Name;
        const char* Relative; ///< inside the temporary folder; "file" is a regular file
        TMessageAnswer Answer;
        bool Stored;
    };
    // "file" is created as a regular file in each temp folder. A path below it cannot be created,
    // and a path naming the file itself is still treated as missing: the question is asked and
    // creation fails.
    const Case cases[] = {
        {"yes creates the whole path", "a/b/c", TMessageAnswer::Yes, true},
        {"no creates and stores nothing", "a/b/c", TMessageAnswer::No, false},
        {"a file in the way", "file/sub", TMessageAnswer::Yes, false},
        {"the path is the file itself", "file", TMessageAnswer::Yes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempFolder temp;
        std::ofstream(temp / "file") << "x";
        const std::string path = temp / c.Relative;
        TAnsweringPrompter prompter;
        // The first answer replies to the create question; OK is queued for the error message that
        // follows a failed creation.
        prompter.Answers = {c.Answer, TMessageAnswer::OK};
        FakeStore store;
        TPreferencesModel model("/old");
        model.SetPath(path);

        const TPreferencesResult result = model.Accept(prompter, store);

        ASSERT_FALSE(prompter.Shown.empty());
        EXPECT_EQ(prompter.Shown[0].Text, CreateQuestion(path));
        EXPECT_EQ(prompter.Shown[0].Type, TMessageType::Confirmation);
        EXPECT_EQ(prompter.Shown[0].Buttons, TMessageButtons::YesNo);
        // Answering Yes without anything being stored means creation failed, so a second, error
        // message is expected.
        const bool failedCreation = c.Answer == TMessageAnswer::Yes && !c.Stored;
        ASSERT_EQ(prompter.Shown.size(), failedCreation ? 2U : 1U);
        if (failedCreation) {
            EXPECT_EQ(prompter.Shown[1].Text, "Error creating " + path + "'");
            EXPECT_EQ(prompter.Shown[1].Type, TMessageType::Error);
            EXPECT_EQ(prompter.Shown[1].Buttons, TMessageButtons::OK);
        }
        EXPECT_EQ(result.Stored, c.Stored);
        // Here every stored case also created its folder, so Created matches Stored.
        EXPECT_EQ(result.Created, c.Stored);
        EXPECT_EQ(fs::is_directory(path), c.Stored);
        EXPECT_EQ(store.Stored.has_value(), c.Stored);
        EXPECT_EQ(model.Changed(), c.Stored);
        // When nothing is stored, the committed folder stays at "/old".
        EXPECT_EQ(model.FileLocation(), c.Stored ? path : "/old");
        EXPECT_FALSE(model.OkEnabled()) << "OK is disabled again whatever happened";
    }
}

// Paths are used whole: a long one is not cut (a cut path names another folder), and a relative
// one is stored with the folder it was taken from, not left to depend on where the program
// starts next time.
TEST(PreferencesModel, StoresTheWholeFullPath)
{
    TTempFolder temp;
    fs::path deep = temp.Path();
    // Adds 60-character components until the path exceeds 300 characters, to show that the full
    // text reaches the store.
    while (deep.string().size() <= 300)
        deep /= std::string(60, 'd');
    fs::create_directories(deep);
    {
        TAnsweringPrompter prompter;
        FakeStore store;
        TPreferencesModel model("");
        model.SetPath(deep.string());
        ASSERT_TRUE(model.Accept(prompter, store).Stored);
        EXPECT_EQ(store.Stored, deep.string());
        EXPECT_EQ(model.FileLocation(), deep.string());
    }

    const fs::path saved = fs::current_path();
    // The working directory is moved into the temp folder so that the relative "new/tables"
    // resolves there.
    fs::current_path(temp.Path());
    TAnsweringPrompter prompter;
    prompter.Answers = {TMessageAnswer::Yes};
    FakeStore store;
    TPreferencesModel model("");
    model.SetPath("new/tables");
    const TPreferencesResult result = model.Accept(prompter, store);
    // The directory is restored before any ASSERT, which could return early and leave later tests
    // in the temp folder.
    fs::current_path(saved);

    const std::string full = (temp.Path() / "new/tables").string();
    ASSERT_EQ(prompter.Shown.size(), 1U);
    // The question already names the full path, not the relative text that was typed.
    EXPECT_EQ(prompter.Shown[0].Text, CreateQuestion(full));
    EXPECT_TRUE(result.Created);
    EXPECT_EQ(store.Stored, full);
    EXPECT_EQ(model.Path(), full);
    EXPECT_TRUE(fs::is_directory(full));
}

TEST(PreferencesModel, AFailedStoreChangesNothing)
{
    TTempFolder temp;
    TAnsweringPrompter prompter;
    FakeStore store;
    store.Fails = true;
    TPreferencesModel model("/old");
    // The temp folder exists, so no question comes first: Accept goes straight to the store, which
    // throws.
    model.SetPath(temp.Path().string());

    EXPECT_THROW((void)model.Accept(prompter, store), std::runtime_error);
    // The exception leaves the model as it was, so the commit happens only after a successful
    // store.
    EXPECT_FALSE(model.Changed());
    EXPECT_EQ(model.FileLocation(), "/old");
}
