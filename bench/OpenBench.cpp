// The desktop program opening a table file, as a user meets it: the time from the start of the
// open to the first screen (the window shown and painted), the time until every row is read,
// and the resident memory then. A program of its own, since it needs the desktop program's
// windows; run it on a file written beforehand (e.g. by `tallyrate-cli build ... -o FILE`), so
// that building the table does not count in its memory.
#include "app/MainForm.h"
#include "table/TableForm.h"
#include "widgets/AppPrompter.h"
#include "widgets/LocaleFormat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>

namespace {

// VmRSS or VmHWM of this process, in MiB.
double StatusMiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromLatin1(status.readAll());
    const QRegularExpression line(QString::fromLatin1(key) + QStringLiteral(":\\s+(\\d+) kB"));
    const QRegularExpressionMatch match = line.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tallyrate_open_bench TABLE.qel\n");
        return 2;
    }
    QApplication app(argc, argv);
    ApplyLocaleFormatSettings(QLocale());
    TWidgetPrompter prompter;
    TfmMain main(prompter);
    main.SetShowSplash(false);
    main.resize(1280, 800);
    main.show();
    QCoreApplication::processEvents();
    const double before = StatusMiB("VmRSS");

    QElapsedTimer clock;
    clock.start();
    if (!main.OpenTable(QString::fromLocal8Bit(argv[1])))
        return 1;
    TfmTable* window = main.ActiveTableWindow();
    window->repaint();
    QCoreApplication::processEvents();
    const qint64 first = clock.elapsed();
    while (window->Reading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 all = clock.elapsed();
    QCoreApplication::processEvents();
    std::printf("rows: %zu\nfirst screen: %lld ms\nall rows read: %lld ms\n"
                "resident: %.0f MiB before opening, %.0f MiB after, peak %.0f MiB\n",
                window->Table()->Count(), static_cast<long long>(first),
                static_cast<long long>(all), before, StatusMiB("VmRSS"), StatusMiB("VmHWM"));
    return 0;
}
