// The update check's real request, against a small HTTP server of the test on the loopback
// interface: nothing leaves the machine.

#include "GuiTestSupport.h"
#include "app/UpdateCheck.h"
#include "engine/Errors.h"
#include "widgets/AppSettings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <string>
#include <utility>

namespace {

/// Answers every request with what `respond` writes, once the request's head has come in. The
/// head of the last request is kept.
class TLoopbackServer
{
public:
    using TRespond = std::function<void(QTcpSocket*, const QByteArray& request)>;

    explicit TLoopbackServer(TRespond respond) : FRespond(std::move(respond))
    {
        QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                ++Connections;
                auto* head = new QByteArray;
                QObject::connect(socket, &QObject::destroyed, [head] { delete head; });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
                    head->append(socket->readAll());
                    if (!head->contains("\r\n\r\n"))
                        return;
                    Request = *head;
                    head->clear();
                    FRespond(socket, Request);
                });
            }
        });
        QVERIFY(FServer.listen(QHostAddress::LocalHost, 0));
    }

    [[nodiscard]] int Port() const { return FServer.serverPort(); }

    QByteArray Request;
    int Connections = 0;

private:
    QTcpServer FServer;
    TRespond FRespond;
};

void Answer(QTcpSocket* socket, const QByteArray& statusLine, const QByteArray& body)
{
    socket->write(statusLine + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->flush();
    socket->disconnectFromHost();
}

TNetworkVersionSource Source(int port, int timeoutMs = 5000)
{
    return TNetworkVersionSource(QStringLiteral("127.0.0.1"), port, timeoutMs);
}

/// The message of the error the download raises; empty when it raises none.
QString ErrorOf(TNetworkVersionSource& source)
{
    try {
        (void)source.DownloadLatestVersion();
    } catch (const EQelError& error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

} // namespace

class TUpdateCheckNetworkTest : public QObject
{
    Q_OBJECT

private slots:
    void returnsTheWholeBodyOfTheVersionFile()
    {
        // Line breaks and spaces stay: the comparison sees the answer exactly as sent.
        const QByteArray body("1.4.3.0\r\n");
        TLoopbackServer server([&](QTcpSocket* socket, const QByteArray&) {
            Answer(socket, "HTTP/1.1 200 OK", body);
        });
        TNetworkVersionSource source = Source(server.Port());
        QCOMPARE(source.DownloadLatestVersion(), std::string("1.4.3.0\r\n"));

        QVERIFY2(server.Request.startsWith("GET /files/qelversion.txt HTTP/1.1\r\n"),
                 server.Request.constData());
        const QByteArray host = "\r\nHost: 127.0.0.1:" + QByteArray::number(server.Port());
        QVERIFY2(server.Request.contains(host), server.Request.constData());

        // An answer in several pieces comes back whole.
        TLoopbackServer pieces([&](QTcpSocket* socket, const QByteArray&) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n1.4");
            socket->flush();
            socket->write(".3.0\n");
            socket->flush();
            socket->disconnectFromHost();
        });
        TNetworkVersionSource piecesSource = Source(pieces.Port());
        QCOMPARE(piecesSource.DownloadLatestVersion(), std::string("1.4.3.0\n"));
    }

    void aLongAnswerIsAbandonedAtOnce()
    {
        const QString unexpected = QStringLiteral("The update server gave an unexpected answer");
        // A server that announces a gibibyte and keeps sending: the download stops long before
        // the time-out, holding no more than a few blocks.
        TLoopbackServer huge([](QTcpSocket* socket, const QByteArray&) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n");
            socket->write(QByteArray(1 << 20, '9'));
            socket->flush();
        });
        TNetworkVersionSource hugeSource = Source(huge.Port(), 20000);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(ErrorOf(hugeSource), unexpected);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));

        // The same without a length, as a stream that never ends.
        TLoopbackServer endless([](QTcpSocket* socket, const QByteArray&) {
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            socket->write(QByteArray(1 << 20, '9'));
            socket->flush();
        });
        TNetworkVersionSource endlessSource = Source(endless.Port(), 20000);
        QCOMPARE(ErrorOf(endlessSource), unexpected);

        // A captive portal's login page, answered with 200 for every address.
        TLoopbackServer portal([](QTcpSocket* socket, const QByteArray&) {
            Answer(socket, "HTTP/1.1 200 OK",
                   "<!DOCTYPE html><html><head><title>Welcome to the hotel network</title></head>"
                   "<body><form action=\"/login\"><input name=\"room\"></form></body></html>");
        });
        TNetworkVersionSource portalSource = Source(portal.Port());
        QCOMPARE(ErrorOf(portalSource), unexpected);
    }

    void theHostComesFromTheSettingOrTheBuild()
    {
        TGuiFixture fixture;
        QCOMPARE(UpdateServerHost(), QString::fromLatin1(kUpdateServerHost));
        AppSettings().setValue(QString::fromLatin1(kUpdateHostSetting),
                               QStringLiteral("127.0.0.1"));
        TLoopbackServer server([&](QTcpSocket* socket, const QByteArray&) {
            Answer(socket, "HTTP/1.1 200 OK", "1.4.3.0");
        });
        TNetworkVersionSource source(UpdateServerHost(), server.Port());
        QCOMPARE(source.DownloadLatestVersion(), std::string("1.4.3.0"));
        AppSettings().remove(QString::fromLatin1(kUpdateHostSetting));
        QCOMPARE(UpdateServerHost(), QString::fromLatin1(kUpdateServerHost));
    }

    void followsARedirectionOnTheSameServer()
    {
        TLoopbackServer server([](QTcpSocket* socket, const QByteArray& request) {
            // The version file has moved to a second address of the same server.
            if (request.startsWith("GET /files/qelversion.txt "))
                socket->write("HTTP/1.1 302 Found\r\nLocation: /files/latest.txt\r\n"
                              "Content-Length: 0\r\nConnection: close\r\n\r\n");
            else
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n"
                              "\r\n2.0.0.0");
            socket->flush();
            socket->disconnectFromHost();
        });
        TNetworkVersionSource source = Source(server.Port());
        QCOMPARE(source.DownloadLatestVersion(), std::string("2.0.0.0"));
        QVERIFY2(server.Request.startsWith("GET /files/latest.txt "), server.Request.constData());
    }

    void anHttpErrorStatusNamesTheStatus()
    {
        TLoopbackServer server([](QTcpSocket* socket, const QByteArray&) {
            Answer(socket, "HTTP/1.1 404 Not Found", "<html>no such file</html>");
        });
        TNetworkVersionSource source = Source(server.Port());
        const QString message = ErrorOf(source);
        QCOMPARE(message, QStringLiteral("The server 127.0.0.1 answered 404 Not Found"));

        TLoopbackServer failing([](QTcpSocket* socket, const QByteArray&) {
            Answer(socket, "HTTP/1.1 500 Internal Server Error", "1.9.9.9");
        });
        TNetworkVersionSource failingSource = Source(failing.Port());
        // The body of an error answer is never taken for a version.
        QCOMPARE(ErrorOf(failingSource),
                 QStringLiteral("The server 127.0.0.1 answered 500 Internal Server Error"));
    }

    void aClosedConnectionIsAnError()
    {
        TLoopbackServer server([](QTcpSocket* socket, const QByteArray&) { socket->abort(); });
        TNetworkVersionSource source = Source(server.Port());
        const QString message = ErrorOf(source);
        QVERIFY2(message.startsWith(QStringLiteral("The connection to 127.0.0.1 failed: ")),
                 qPrintable(message));
        QVERIFY(server.Connections >= 1);
    }

    void noServerIsAnError()
    {
        int port = 0;
        {
            // A port that was free a moment ago and has no listener now.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        TNetworkVersionSource source = Source(port);
        const QString message = ErrorOf(source);
        QVERIFY2(message.startsWith(QStringLiteral("The connection to 127.0.0.1 failed: ")),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("refused"), Qt::CaseInsensitive),
                 qPrintable(message));
    }

    void noAnswerInTimeIsATimeOut()
    {
        // The server reads the request and says nothing.
        TLoopbackServer server([](QTcpSocket*, const QByteArray&) {});
        TNetworkVersionSource source = Source(server.Port(), 200);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(ErrorOf(source), QStringLiteral("The connection to 127.0.0.1 timed out"));
        // The timer is coarse: it may fire up to a twentieth early.
        QVERIFY2(clock.elapsed() >= 150, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!server.Request.isEmpty());

        // A body that stops half-way is late as well.
        TLoopbackServer stalled([](QTcpSocket* socket, const QByteArray&) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n1.4");
            socket->flush();
        });
        TNetworkVersionSource stalledSource = Source(stalled.Port(), 200);
        QCOMPARE(ErrorOf(stalledSource), QStringLiteral("The connection to 127.0.0.1 timed out"));
    }
};

QTEST_MAIN(TUpdateCheckNetworkTest)
#include "UpdateCheckNetworkTest.moc"
