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

bool CheckForUpdates(TVersionSource& source, TPrompter& prompter, const std::string& own)
{
    const std::string latest = source.DownloadLatestVersion();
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
    if (!std::filesystem::is_regular_file(path, ec))
        throw EQelError(path + " is not found or not available");
    const std::optional<std::string> url =
        TIniFile::Load(path).ReadValue("InternetShortcut", "URL");
    if (!url || url->empty())
        throw EQelError(path + " is not an Internet shortcut");
    return *url;
}
