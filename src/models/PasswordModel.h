#pragma once

#include "engine/TableClass.h"

#include <optional>
#include <string>

/// The password dialog: sets, changes or removes (empty text) a table's password. The new
/// password is typed twice; only Windows-1252 characters can be stored, so any other one would
/// lock the table for good and is refused.
class TPasswordModel
{
public:
    /// "New password" starts with the current password, "Verify new password" empty; OK stays
    /// disabled until the new password is edited.
    explicit TPasswordModel(std::string current);

    void NewPasswordEdited(const std::string& text);
    void VerifyEdited(const std::string& text) { FVerify = text; }

    [[nodiscard]] const std::string& NewPassword() const { return FNew; }
    [[nodiscard]] bool OkEnabled() const { return FOkEnabled; }

    /// The refusal OK shows, if any: the two texts differ (letter case counts), or the password
    /// holds a character a table file cannot store.
    [[nodiscard]] std::optional<std::string> Validate() const;
    /// Gives the table the new password (its first 8 characters); false, and nothing changed,
    /// when that is the password it already has.
    bool Apply(TQelTable& table) const;

private:
    std::string FCurrent;
    std::string FNew;
    std::string FVerify;
    bool FOkEnabled = false;
};

/// What the password-required dialog does with a typed password.
enum class TPwdCheck : std::uint8_t
{
    Accepted, ///< the password matches: open the table
    Retry,    ///< wrong: warn and let the user try again
    GiveUp    ///< wrong for the last allowed time: warn, say so, and do not open
};

/// The password-required dialog shown when a protected table is opened: three attempts.
class TPwdRequiredModel
{
public:
    static constexpr int kMaxAttempts = 3;
    static constexpr const char* kIncorrectMessage = "Incorrect password!";
    static constexpr const char* kMaxAttemptsMessage = "Maximum number of attempts reached!";

    /// `expected` is the table's stored password, `fileName` the file being opened.
    TPwdRequiredModel(std::string expected, const std::string& fileName);

    /// "\"<file name>\" is password protected. Please enter the password required to open this
    /// table." with the file name without its folder.
    [[nodiscard]] std::string Prompt() const;
    /// Compares exactly (letter case counts) and counts the failures.
    TPwdCheck Check(const std::string& typed);
    [[nodiscard]] int Failures() const { return FFailures; }

private:
    std::string FExpected;
    std::string FShortName;
    int FFailures = 0;
};
