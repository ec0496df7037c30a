/*
 * Checks the password dialog model and the password check made when a table opens. TPasswordModel
 * starts from a table's stored password and tracks the edited new password and its verification.
 * Validate returns a refusal text, and Apply writes the result into a TQelTable. TPwdRequiredModel
 * compares typed text with the stored password and counts the failures.
 */
#include "models/PasswordModel.h"
#include "persistence/TableFile.h"

#include <gtest/gtest.h>

TEST(PasswordModel, OkVerificationCharsetAndApply)
{
    TQelTable table;
    table.SetPassword("secret");
    // Before any edit, the model reports the stored text as the new password and keeps OK
    // disabled.
    TPasswordModel unchanged(table.GetPassword());
    EXPECT_EQ(unchanged.NewPassword(), "secret");
    EXPECT_FALSE(unchanged.OkEnabled());

    struct Case
    {
        const char* password;
        const char* verify;
        const char* refusal; // empty when accepted
    };
    // A mismatch, including one of letter case only or an empty verification, gives the
    // not-verified refusal. Matching texts are accepted except the one entry outside the allowed
    // characters, and an empty pair is accepted.
    const Case cases[] = {{"Secret", "secret", "Password not verified, please try again!"},
                          {"abc", "", "Password not verified, please try again!"},
                          {"caf\xC3\xA9", "caf\xC3\xA9", ""},
                          {"\xE2\x82\xAC"
                           "5",
                           "\xE2\x82\xAC"
                           "5",
                           ""}, // the euro sign is in it
                          {"\xE6\x97\xA5", "\xE6\x97\xA5", kPasswordCharsetMessage},
                          {"", "", ""}};
    for (const Case& c : cases) {
        TPasswordModel model(table.GetPassword());
        model.NewPasswordEdited(c.password);
        model.VerifyEdited(c.verify);
        // Any edit enables OK, even when Validate goes on to refuse it.
        EXPECT_TRUE(model.OkEnabled());
        // value_or("") turns an accepted password (no refusal) into the empty text used in the
        // table.
        EXPECT_EQ(model.Validate().value_or(""), c.refusal) << c.password;
    }

    // The same password, or a longer text that stores as it, changes nothing.
    TQelTable eight;
    eight.SetPassword("abcdefgh");
    // "abcdefghij" stores as its first eight characters, which already equal the stored password,
    // so Apply reports no change. No verification is entered here.
    for (const char* text : {"abcdefgh", "abcdefghij"}) {
        TPasswordModel model(eight.GetPassword());
        model.NewPasswordEdited(text);
        EXPECT_FALSE(model.Apply(eight)) << text;
    }
    TPasswordModel longer("");
    longer.NewPasswordEdited("0123456789");
    TQelTable fresh;
    EXPECT_TRUE(longer.Apply(fresh));
    EXPECT_EQ(fresh.GetPassword(), "01234567");
    EXPECT_TRUE(fresh.HasPassword());

    TPasswordModel removal(fresh.GetPassword());
    removal.NewPasswordEdited("");
    // An empty new password clears the stored one, so the table no longer has a password.
    EXPECT_TRUE(removal.Apply(fresh));
    EXPECT_FALSE(fresh.HasPassword());
}

TEST(PwdRequiredModel, PromptAndThreeAttempts)
{
    TPwdRequiredModel model("Pass", "/home/user/loans/house.qel");
    // The prompt names only the file part of the path, in quotes.
    EXPECT_EQ(model.Prompt(), "\"house.qel\" is password protected. Please enter the password "
                              "required to open this table.");
    EXPECT_EQ(model.Check("pass"), TPwdCheck::Retry); // letter case counts
    EXPECT_EQ(model.Check("Pass "), TPwdCheck::Retry);
    EXPECT_EQ(model.Check("Pass"), TPwdCheck::Accepted);
    // The third failure gives up even though an accepted check came between. That check neither
    // counts as a failure nor resets the count.
    EXPECT_EQ(model.Check("x"), TPwdCheck::GiveUp);
    EXPECT_EQ(model.Failures(), 3);

    TPwdRequiredModel fresh("Pass", "house.qel");
    EXPECT_EQ(fresh.Check("Pass"), TPwdCheck::Accepted);
    EXPECT_EQ(fresh.Failures(), 0);
}
