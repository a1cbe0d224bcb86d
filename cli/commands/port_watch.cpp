// `ostrand-cli ports --watch`: the ports present first (the built-in ones with a UART behind them, then the
// adapters), then the port watcher's reports as lines, until SIGINT or SIGTERM end the watch with 128 + the
// signal's number, as shells expect.
#include "cli/commands/port_probe.h"
#include "cli/console.h"
#include "cli/stop_signals.h"
#include "port/port_watcher.h"
#include "texts/cli_texts.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

namespace {

// A port by the name to use and, when the system describes it, what it is (as `ports` prints it).
void Print(bool appeared, const QString& name, const std::optional<SerialPortEntry>& port, bool json) {
    if (json) {
        QJsonObject line = PortJson(name, port);
        line.insert(QStringLiteral("event"), appeared ? QStringLiteral("add") : QStringLiteral("remove"));
        WriteStdout(QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)) + u'\n');
        return;
    }
    const QString label = port ? PortLabel(*port) : name;
    WriteStdout((appeared ? Texts::PortAppeared(label, name) : Texts::PortDisappeared(label, name)) + u'\n');
}

void Print(bool appeared, const SerialPortEntry& port, bool json) {
    Print(appeared, PortSettingName(port), port, json);
}

} // namespace

QStringList BuiltInPortsPresent(const QString& sysRoot) {
    QStringList names;
#ifdef Q_OS_LINUX
    // The kernel makes device nodes for more UARTs than the machine has; sysfs says which have one behind
    // them (type 0: none). Nothing is opened.
    for (int n = 1; n <= 16; ++n) {
        QFile type(QStringLiteral("%1/class/tty/ttyS%2/type").arg(sysRoot).arg(n - 1));
        if (type.open(QIODevice::ReadOnly) && type.readAll().trimmed().toInt() != 0)
            names << QStringLiteral("COM%1").arg(n);
    }
#else
    Q_UNUSED(sysRoot); // elsewhere the system's listing has them
#endif
    return names;
}

int WatchPorts(bool json, bool quiet) {
    StopSignals stop;
    if (!stop.ok())
        return 1;
    QObject::connect(&stop, &StopSignals::stopRequested,
                     [](int signal) { QCoreApplication::exit(128 + signal); });

    PortWatcher watcher;
    // The built-in ports never come or go, so the watcher leaves them out: they are there from the start.
    for (const QString& name : BuiltInPortsPresent())
        Print(true, name, std::nullopt, json);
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
