/*
 * TPasswordModel checks that the new and verify texts match and are storable, then writes the
 * stored prefix if it differs. TPwdRequiredModel compares typed passwords with the stored one and
 * counts failures up to kMaxAttempts.
 */
#include "models/PasswordModel.h"

#include "persistence/TableFile.h"

#include <filesystem>

// FCurrent is declared first, so it is copied from `current` before `current` is moved into FNew.
TPasswordModel::TPasswordModel(std::string current) : FCurrent(current), FNew(std::move(current))
{}

void TPasswordModel::NewPasswordEdited(const std::string& text)
{
    FNew = text;
    // Any edit enables OK, even one that leaves the text unchanged.
    FOkEnabled = true;
}

std::optional<std::string> TPasswordModel::Validate() const
{
    // A mismatch is reported before a charset problem.
    if (FNew != FVerify)
        return std::string("Password not verified, please try again!");
    if (!IsStorablePassword(FNew))
        return std::string(kPasswordCharsetMessage);
    return std::nullopt;
}

bool TPasswordModel::Apply(TQelTable& table) const
{
    // Compared as stored: a longer text whose first 8 characters are the password changes
    // nothing.
    if (Utf8Prefix(FNew, kMaxPasswordLength) == table.GetPassword())
        return false;
    table.SetPassword(FNew);
    return true;
}

TPwdRequiredModel::TPwdRequiredModel(std::string expected, const std::string& fileName)
    : FExpected(std::move(expected)),
      FShortName(std::filesystem::path(fileName).filename().string())
{}

std::string TPwdRequiredModel::Prompt() const
{
    return "\"" + FShortName +
           "\" is password protected. Please enter the password required to open this table.";
}

TPwdCheck TPwdRequiredModel::Check(const std::string& typed)
{
    if (typed == FExpected)
        return TPwdCheck::Accepted;
    ++FFailures;
    // Failures 1 and 2 give Retry and the third gives GiveUp; later calls keep counting.
    return FFailures >= kMaxAttempts ? TPwdCheck::GiveUp : TPwdCheck::Retry;
}
