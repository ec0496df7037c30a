/*
 * Checks the update server's answer and compares it with the program's own version.
 * CheckForUpdates downloads the answer through a TVersionSource and rejects anything not shaped
 * like a four-part version. It then uses the TPrompter either to report that nothing is newer or
 * to ask whether to see the instructions. InternetShortcutUrl separately reads the address from a
 * .url file through the INI reader.
 */
#include "models/UpdateCheckModel.h"

#include "engine/Errors.h"
#include "persistence/Ini.h"

#include <filesystem>
#include <system_error>

bool IsNewerVersion(const std::string& latest, const std::string& own)
{
    // std::string compares as unsigned bytes, the shorter of two with the same beginning first.
    return latest.compare(own) > 0;
}

bool IsVersionAnswer(std::string_view answer)
{
    // The limit is checked before trimming, so the optional line break counts towards the 64
    // bytes.
    if (answer.size() > kMaxVersionAnswerBytes)
        return false;
    // Only one trailing break is removed; a lone "\r" or a second "\n" stays and then fails the
    // character test below.
    if (answer.ends_with('\n'))
        answer.remove_suffix(answer.ends_with("\r\n") ? 2 : 1);
    int parts = 1;
    bool digits = false; // the current part has a digit
    for (const char c : answer) {
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && digits) {
            ++parts;
            digits = false;
        } else {
            return false;
        }
    }
    return digits && parts == 4;
}

bool CheckForUpdates(TVersionSource& source, TPrompter& prompter, const std::string& own)
{
    const std::string latest = source.DownloadLatestVersion();
    if (!IsVersionAnswer(latest))
        throw EQelError(kUnexpectedAnswer);
    if (!IsNewerVersion(latest, own)) {
        prompter.ShowMessage(kNoUpdateMessage, TMessageType::Information, TMessageButtons::OK);
        return false;
    }
    return prompter.ShowMessage(kNewVersionQuestion, TMessageType::Confirmation,
                                TMessageButtons::YesNoCancel) == TMessageAnswer::Yes;
}

std::string InternetShortcutUrl(const std::string& path)
{
    std::error_code ec;
    // The error_code overload does not throw, so a missing file and an unreachable one both end in
    // the same message.
    if (!std::filesystem::is_regular_file(path, ec))
        throw EQelError(path + " is not found or not available");
    const std::optional<std::string> url =
        TIniFile::Load(path).ReadValue("InternetShortcut", "URL");
    if (!url || url->empty())
        throw EQelError(path + " is not an Internet shortcut");
    return *url;
}
