// `ostrand-cli ports --watch`: the port watcher's reports as lines, until SIGINT or SIGTERM end the watch
// with 128 + the signal's number, as shells expect.
#include "cli/console.h"
#include "cli/port_probe.h"
#include "port/port_watcher.h"
#include "texts/user_texts.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <csignal>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#else
#include <QTimer>

#include <atomic>
#endif

namespace {

#ifdef Q_OS_UNIX
// The signal handler only writes the signal's number here; the event loop reads it (the self-pipe trick).
int stopPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int signal) {
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &number, 1);
    errno = saved;
}
#else
std::atomic<int> stopSignal{0};

extern "C" void OnStopSignal(int signal) {
    stopSignal = signal;
}
#endif

void Print(bool appeared, const SerialPortEntry& port, bool json) {
    const QString name = PortSettingName(port);
    if (json) {
        QJsonObject line = PortJson(name, port);
        line.insert(QStringLiteral("event"), appeared ? QStringLiteral("add") : QStringLiteral("remove"));
        WriteStdout(QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)) + u'\n');
        return;
    }
    const QString label = PortLabel(port);
    WriteStdout((appeared ? Texts::PortAppeared(label, name) : Texts::PortDisappeared(label, name)) + u'\n');
}

} // namespace

int WatchPorts(bool json, bool quiet) {
#ifdef Q_OS_UNIX
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return 1;
    QSocketNotifier stop(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, [] {
        unsigned char number = 0;
        if (::read(stopPipe[0], &number, 1) == 1)
            QCoreApplication::exit(128 + number);
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
#else
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    // The C runtime calls the handler on a thread of its own: the event loop looks at the flag.
    QTimer stop;
    stop.setInterval(100);
    QObject::connect(&stop, &QTimer::timeout, [] {
        if (const int signal = stopSignal.load())
            QCoreApplication::exit(128 + signal);
    });
    stop.start();
#endif

    PortWatcher watcher;
    for (const SerialPortEntry& port : watcher.Ports())
        Print(true, port, json);
    QObject::connect(&watcher, &PortWatcher::portAdded,
                     [json](const SerialPortEntry& p) { Print(true, p, json); });
    QObject::connect(&watcher, &PortWatcher::portRemoved,
                     [json](const SerialPortEntry& p) { Print(false, p, json); });
    if (!quiet)
        ErrorStream().Line(Texts::WatchingPorts());
    return QCoreApplication::exec();
}
