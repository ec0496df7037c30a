/*
 * Fetches the latest version number over HTTP and opens internet shortcut files in the desktop's
 * browser. DownloadLatestVersion waits in a local event loop until the reply finishes, the timer
 * fires or the body grows too long. It then turns each of these outcomes into an EQelError or
 * returns the body text. The host comes from the settings when set there.
 */
#include "app/UpdateCheck.h"

#include "engine/Errors.h"
#include "widgets/AppPrompter.h"
#include "widgets/AppSettings.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

QString UpdateServerHost()
{
    const QString host = AppSettings().value(QString::fromLatin1(kUpdateHostSetting)).toString();
    // An unset or empty setting falls back to the built-in host.
    return host.isEmpty() ? QString::fromLatin1(kUpdateServerHost) : host;
}

TNetworkVersionSource::TNetworkVersionSource(QString host, int port, int timeoutMs)
    : FHost(std::move(host)), FPort(port), FTimeoutMs(timeoutMs)
{}

std::string TNetworkVersionSource::DownloadLatestVersion()
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(FHost);
    url.setPort(FPort);
    url.setPath(QString::fromLatin1(kLatestVersionPath));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);

    TBusyCursor busy;
    QNetworkAccessManager manager;
    // The reply is declared after the manager, so it is deleted before the manager on every exit,
    // thrown errors included.
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A body longer than a version number is abandoned as soon as it shows, whatever the server
    // announces or goes on sending.
    bool tooLong = false;
    const auto checkLength = [&] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        // Either the bytes already buffered or the announced Content-Length can prove the body too
        // long, so an oversized answer stops the wait before it fully arrives.
        if (reply->bytesAvailable() > qint64(kMaxVersionAnswerBytes) ||
            (announced.isValid() && announced.toLongLong() > qint64(kMaxVersionAnswerBytes))) {
            tooLong = true;
            loop.quit();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, checkLength);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, checkLength);
    // Twice the limit bounds the memory held, yet lets the buffered bytes pass the limit so
    // checkLength can see the excess.
    reply->setReadBufferSize(qint64(kMaxVersionAnswerBytes) * 2);
    timer.start(FTimeoutMs);
    // The command waits for its answer: no clicks or keys reach the windows meanwhile, so no
    // second check and no closing window can start inside this one.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const std::string server = FHost.toStdString();
    // An answer with an error status names the status, however long its body.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Only 4xx and 5xx statuses count as errors; for example 404 is one and 302 is not.
    const bool errorStatus = status.isValid() && status.toInt() >= 400;
    if (tooLong && !errorStatus) {
        reply->abort();
        throw EQelError(kUnexpectedAnswer);
    }
    // Unfinished and not too long means the timer ended the wait.
    if (!reply->isFinished() && !tooLong) {
        reply->abort();
        throw EQelError("The connection to " + server + " timed out");
    }
    if (reply->error() != QNetworkReply::NoError || errorStatus) {
        // Otherwise the connection failed.
        if (status.isValid()) {
            const QString reason =
                reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            throw EQelError(QStringLiteral("The server %1 answered %2 %3")
                                .arg(FHost, QString::number(status.toInt()), reason)
                                .trimmed()
                                .toStdString());
        }
        throw EQelError("The connection to " + server +
                        " failed: " + reply->errorString().toStdString());
    }
    // One byte beyond the limit is read so that an oversized body is caught: with a limit of N,
    // reading N + 1 bytes means too long.
    const QByteArray body = reply->read(qint64(kMaxVersionAnswerBytes) + 1);
    if (body.size() > qint64(kMaxVersionAnswerBytes))
        throw EQelError(kUnexpectedAnswer);
    return std::string(body.constData(), std::size_t(body.size()));
}

void OpenInternetShortcut(const QString& path)
{
    // The shortcut file yields its address, which the desktop opens; a refusal throws with that
    // address.
    const QString address = QString::fromStdString(InternetShortcutUrl(path.toStdString()));
    if (!QDesktopServices::openUrl(QUrl(address)))
        throw EQelError("Unable to open " + address.toStdString());
}
