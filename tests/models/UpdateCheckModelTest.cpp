#include "models/UpdateCheckModel.h"
#include "ModelTestSupport.h"

#include "engine/Errors.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace {

class FakeSource : public TVersionSource
{
public:
    explicit FakeSource(std::string body) : Body(std::move(body)) {}
    std::string DownloadLatestVersion() override
    {
        ++Calls;
        if (Fails)
            throw EQelError("Connection refused");
        return Body;
    }
    std::string Body;
    bool Fails = false;
    int Calls = 0;
};

} // namespace

TEST(UpdateCheck, ComparesVersionsAsBytesNotAsNumbers)
{
    struct Case
    {
        std::string Latest;
        std::string Own;
        bool Newer;
    };
    const Case cases[] = {
        {"1.4.2.0", "1.4.2.0", false},    // the same version
        {"1.4.3.0", "1.4.2.0", true},     // a later build
        {"1.4.1.9", "1.4.2.0", false},    // an earlier one
        {"2.0.0.0", "1.4.2.0", true},     // a new major version
        {"10.0.0.0", "1.4.2.0", true},    // '0' > '.'
        {"1.10.0.0", "1.9.0.0", false},   // '1' < '9': texts, not numbers
        {"", "1.4.2.0", false},           // an empty answer is never newer
        {"1.4.2.0\n", "1.4.2.0", true},   // a longer text with the same beginning is greater
        {"1.4.2.0\r\n", "1.4.2.0", true}, // the same with a Windows line break
        {"1.4.2", "1.4.2.0", false},      // the beginning of the own version is smaller
        {"1.4.2.0a", "1.4.2.0", true},    // a letter after the same digits
        {"A", "a", false},                // case counts: 'A' < 'a'
        {"\xC3\xA9", "9.9.9.9", true},    // bytes above 127 are large, not negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNewerVersion(c.Latest, c.Own), c.Newer)
            << "latest \"" << c.Latest << "\", own \"" << c.Own << "\"";
}

TEST(UpdateCheck, LeftToItsDefaultComparesWithTheProjectVersion)
{
    // Versions just above and below the project's own, byte for byte (the last digit that can
    // move up, and the last that can move down): whatever that version is, the check must call
    // the first newer and the second not.
    const std::string own = TALLYRATE_VERSION;
    std::string above = own;
    ++above[above.find_last_of("012345678")];
    std::string below = own;
    --below[below.find_last_of("123456789")];
    struct Case
    {
        std::string Body;
        bool ExpectQuestion;
    };
    const Case cases[] = {{own, false}, {above, true}, {below, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("body \"" + c.Body + "\", own \"" + own + "\"");
        FakeSource source(c.Body);
        TAnsweringPrompter prompter;
        prompter.Answers = {TMessageAnswer::Yes};

        EXPECT_EQ(CheckForUpdates(source, prompter), c.ExpectQuestion);

        ASSERT_EQ(prompter.Shown.size(), 1U);
        EXPECT_EQ(prompter.Shown[0].Type,
                  c.ExpectQuestion ? TMessageType::Confirmation : TMessageType::Information);
    }
}

TEST(UpdateCheck, TellsOrAsksByTheComparison)
{
    struct Case
    {
        const char* Body;
        TMessageAnswer Answer; ///< to the one message shown
        bool ExpectQuestion;
        bool OpenInstructions;
    };
    const Case cases[] = {
        {"1.4.2.0", TMessageAnswer::OK, false, false},
        {"1.4.1.0\n", TMessageAnswer::OK, false, false},
        {"1.4.3.0", TMessageAnswer::Yes, true, true},
        {"1.4.3.0", TMessageAnswer::No, true, false},
        {"1.4.3.0", TMessageAnswer::Cancel, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("body \"") + c.Body + "\"");
        FakeSource source(c.Body);
        TAnsweringPrompter prompter;
        prompter.Answers = {c.Answer};

        EXPECT_EQ(CheckForUpdates(source, prompter, "1.4.2.0"), c.OpenInstructions);

        EXPECT_EQ(source.Calls, 1);
        ASSERT_EQ(prompter.Shown.size(), 1U);
        const auto& shown = prompter.Shown[0];
        if (c.ExpectQuestion) {
            EXPECT_EQ(shown.Text, "A new version of Tallyrate has been released. \r\n\nDo you "
                                  "want to see the update instructions?");
            EXPECT_EQ(shown.Type, TMessageType::Confirmation);
            EXPECT_EQ(shown.Buttons, TMessageButtons::YesNoCancel);
        } else {
            EXPECT_EQ(shown.Text, "No update found, you are currently using the most recent "
                                  "version of Tallyrate.");
            EXPECT_EQ(shown.Type, TMessageType::Information);
            EXPECT_EQ(shown.Buttons, TMessageButtons::OK);
        }
    }
}

TEST(UpdateCheck, AnAnswerNotShapedLikeAVersionIsRefused)
{
    struct Case
    {
        std::string Body;
        bool Version;
    };
    const Case cases[] = {
        {"1.4.3.0", true},
        {"1.4.3.0\n", true},
        {"1.4.3.0\r\n", true},
        {"10.0.0.123", true},
        {"", false},            // nothing at all
        {"1.4.3", false},       // three parts
        {"1.4.3.0.1", false},   // five
        {"1..3.0", false},      // an empty part
        {".1.4.3", false},      // a leading dot
        {"1.4.3.", false},      // a trailing one
        {"1.4.3.0\n\n", false}, // more than one line break
        {" 1.4.3.0", false},    // a space
        {"v1.4.3.0", false},    // a letter
        {"<html><head><title>Log in to the hotel network</title></head></html>", false},
        {std::string(kMaxVersionAnswerBytes - 5, '0') + ".0.0.0", false}, // one byte too long
        {std::string(kMaxVersionAnswerBytes - 6, '0') + ".0.0.0", true},  // just fits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsVersionAnswer(c.Body), c.Version) << "\"" << c.Body << "\"";
        if (c.Version)
            continue;
        FakeSource source(c.Body);
        TAnsweringPrompter prompter;
        try {
            (void)CheckForUpdates(source, prompter, "1.4.2.0");
            ADD_FAILURE() << "accepted \"" << c.Body << "\"";
        } catch (const EQelError& e) {
            EXPECT_STREQ(e.what(), "The update server gave an unexpected answer");
        }
        EXPECT_TRUE(prompter.Shown.empty());
    }
}

TEST(UpdateCheck, ADownloadErrorShowsNeitherMessage)
{
    FakeSource source("9.9.9.9");
    source.Fails = true;
    TAnsweringPrompter prompter;
    EXPECT_THROW((void)CheckForUpdates(source, prompter, "1.4.2.0"), EQelError);
    EXPECT_TRUE(prompter.Shown.empty());
}

TEST(InternetShortcut, ReadsTheAddressOrSaysWhyNot)
{
    struct Case
    {
        const char* Name;
        const char* Text; ///< nullptr: no file
        const char* Url;  ///< nullptr: an error
        const char* Error;
    };
    const Case cases[] = {
        {"usual file", "[InternetShortcut]\r\nURL=http://example.org/install.html\r\n",
         "http://example.org/install.html", nullptr},
        {"any case and blanks",
         "[DEFAULT]\nBASEURL=http://a/\n[internetshortcut]\n url = http://b/ \n", "http://b/",
         nullptr},
        {"first of two", "[InternetShortcut]\nURL=http://c/\nURL=http://d/\n", "http://c/",
         nullptr},
        {"no address", "[InternetShortcut]\nIconIndex=0\n", nullptr,
         " is not an Internet shortcut"},
        {"empty address", "[InternetShortcut]\nURL=\n", nullptr, " is not an Internet shortcut"},
        {"address in another section", "[Other]\nURL=http://e/\n", nullptr,
         " is not an Internet shortcut"},
        {"missing file", nullptr, nullptr, " is not found or not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempFolder temp;
        const std::string path = temp / "QelInstall.url";
        if (c.Text)
            std::ofstream(path, std::ios::binary) << c.Text;
        if (c.Url) {
            EXPECT_EQ(InternetShortcutUrl(path), c.Url);
            continue;
        }
        try {
            (void)InternetShortcutUrl(path);
            ADD_FAILURE() << "no error";
        } catch (const EQelError& error) {
            EXPECT_EQ(error.what(), path + c.Error);
        }
    }
}
