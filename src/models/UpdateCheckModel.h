#pragma once

#include "models/Prompter.h"

#include <cstddef>
#include <string>
#include <string_view>

// The update check asks the maker's web server for the number of the latest released version
// and compares it with the program's own. It runs only when the user asks for it and changes
// nothing on the machine.

#ifndef TALLYRATE_UPDATE_HOST
#define TALLYRATE_UPDATE_HOST "www.norvane.com"
#endif
/// The web server that publishes the latest version number, by default: the host belongs to the
/// deployment, so packagers set it when building (TALLYRATE_UPDATE_HOST) and the setting
/// kUpdateHostSetting overrides it for one user (a test server, a mirror).
inline constexpr const char* kUpdateServerHost = TALLYRATE_UPDATE_HOST;
/// The settings key whose value, when present, is the host asked instead.
inline constexpr const char* kUpdateHostSetting = "UpdateCheck/Host";
/// Plain HTTP on the standard port.
inline constexpr int kUpdateServerPort = 80;
/// The file on the server whose whole body is the latest version number, e.g. "1.4.3.0".
inline constexpr const char* kLatestVersionPath = "/files/qelversion.txt";
/// The Internet shortcut in the data folder that leads to the update instructions.
inline constexpr const char* kInstallShortcutName = "QelInstall.url";

/// The program's own version, "major.minor.patch.build" (four parts, the project's version).
inline constexpr const char* kFileVersion = TALLYRATE_VERSION;

/// The number of dot-separated parts of a version text.
[[nodiscard]] constexpr int VersionPartCount(std::string_view version)
{
    int parts = 1;
    for (char c : version)
        parts += c == '.' ? 1 : 0;
    return parts;
}
static_assert(VersionPartCount(kFileVersion) == 4,
              "the program's version must have four parts: the update check compares it as text");

/// The most of an answer that is read: a version number and a line break fit many times over,
/// and nothing a misdirected server sends can take more memory than this.
inline constexpr std::size_t kMaxVersionAnswerBytes = 64;
/// Said (as an error) when the answer is not a version number: too long, or not shaped like one
/// (a captive portal's login page, for instance).
inline constexpr const char* kUnexpectedAnswer = "The update server gave an unexpected answer";

/// Whether an answer is shaped like a version: four groups of digits joined by dots, nothing
/// else but an optional line break ("\n" or "\r\n") at the end, at most
/// kMaxVersionAnswerBytes in all.
[[nodiscard]] bool IsVersionAnswer(std::string_view answer);

inline constexpr const char* kNoUpdateMessage =
    "No update found, you are currently using the most recent version of Tallyrate.";
inline constexpr const char* kNewVersionQuestion =
    "A new version of Tallyrate has been released. \r\n\nDo you want to see the update "
    "instructions?";

/// Fetches the latest version number.
class TVersionSource
{
public:
    virtual ~TVersionSource() = default;
    /// The whole body of the server's answer, exactly as received (no trimming). Raises, with
    /// the text the user sees, when the server cannot be reached or answers with an error.
    [[nodiscard]] virtual std::string DownloadLatestVersion() = 0;
};

/// Whether `latest` is a newer version than `own`: the texts are compared byte by byte from the
/// left, as unsigned characters, and a text that is the beginning of a longer one is the
/// smaller. No numbers are read, so "1.10.0.0" is older than "1.9.0.0", an empty answer is
/// never newer, and the own version followed by a line break is newer.
[[nodiscard]] bool IsNewerVersion(const std::string& latest, const std::string& own);

/// Runs the check: downloads the latest version and either says that none is newer or asks
/// whether to see the update instructions. True when the user answered Yes. A download error
/// propagates and no message of the check is shown; an answer that is not a version raises
/// kUnexpectedAnswer.
[[nodiscard]] bool CheckForUpdates(TVersionSource& source, TPrompter& prompter,
                                   const std::string& own = kFileVersion);

/// The address an Internet shortcut (a ".url" file) leads to: its "URL" key in the
/// [InternetShortcut] section. Raises EQelError "<path> is not found or not available" when the
/// file is missing and "<path> is not an Internet shortcut" when it names no address.
[[nodiscard]] std::string InternetShortcutUrl(const std::string& path);
