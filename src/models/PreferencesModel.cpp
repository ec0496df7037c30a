#include "models/PreferencesModel.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// A relative path names a different folder whenever the program starts elsewhere.
std::string FullPath(const std::string& path)
{
    if (path.empty() || fs::path(path).is_absolute())
        return path;
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    return ec ? path : full.string();
}

} // namespace

TPreferencesModel::TPreferencesModel(std::string currentLocation)
    : FLocation(std::move(currentLocation)), FPath(FLocation)
{}

void TPreferencesModel::SetPath(const std::string& path)
{
    FPath = path;
    FOkEnabled = true;
}

TPreferencesResult TPreferencesModel::Accept(TPrompter& prompter, TFileLocationStore& store)
{
    TPreferencesResult result;
    FOkEnabled = false;
    // An empty folder text clears the choice: the dialogs then start in the program's default
    // folder, so there is nothing to create or ask about.
    if (FPath.find_first_not_of(" \t") == std::string::npos)
        FPath.clear();
    FPath = FullPath(FPath);
    if (!FPath.empty() && !IsFolder(FPath)) {
        const TMessageAnswer answer =
            prompter.ShowMessage("'" + FPath + "' does not exist.\nDo you want to create it?",
                                 TMessageType::Confirmation, TMessageButtons::YesNo);
        if (answer != TMessageAnswer::Yes)
            return result;
        std::error_code ec;
        fs::create_directories(FPath, ec);
        if (!IsFolder(FPath)) {
            prompter.ShowMessage("Error creating " + FPath + "'", TMessageType::Error,
                                 TMessageButtons::OK);
            return result;
        }
        result.Created = true;
    }
    store.SetFileLocation(FPath);
    FLocation = FPath;
    FChanged = true;
    result.Stored = true;
    return result;
}
