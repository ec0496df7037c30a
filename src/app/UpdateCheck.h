#pragma once

#include "models/UpdateCheckModel.h"

#include <QString>

/// The host the update check asks: the setting kUpdateHostSetting when present, else the
/// build's default kUpdateServerHost.
[[nodiscard]] QString UpdateServerHost();

/// The latest version from the maker's web server: a plain HTTP GET of kLatestVersionPath,
/// following redirections. At most kMaxVersionAnswerBytes of the body are taken: a longer body
/// is abandoned as it arrives and raises kUnexpectedAnswer. The program waits for the answer as the
/// user asked for it, with the busy cursor; the window keeps repainting but takes no input
/// meanwhile. Raises when the server answers with an HTTP error status (naming it), when the
/// connection fails (with the network's error text) or when no answer came in time.
class TNetworkVersionSource final : public TVersionSource
{
public:
    /// How long the whole request may take, in milliseconds.
    static constexpr int kDefaultTimeoutMs = 30000;

    /// The program asks UpdateServerHost(); a test gives a server of its own.
    explicit TNetworkVersionSource(QString host = UpdateServerHost(), int port = kUpdateServerPort,
                                   int timeoutMs = kDefaultTimeoutMs);

    [[nodiscard]] std::string DownloadLatestVersion() override;

private:
    QString FHost;
    int FPort;
    int FTimeoutMs;
};

/// Opens the address of an Internet shortcut file (".url") with the user's browser. Raises
/// when the file is missing, names no address, or the address cannot be opened.
void OpenInternetShortcut(const QString& path);
