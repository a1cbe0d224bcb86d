// `ostrand-cli ports --watch`: the port watcher's reports as lines, until SIGINT or SIGTERM end the watch
// with 128 + the signal's number, as shells expect.
#include "cli/console.h"
#include "cli/port_probe.h"
#include "cli/stop_signals.h"
#include "port/port_watcher.h"
#include "texts/user_texts.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace {

// The ports found at the start and the watcher's later signals both come through here, so every
// report has the same form. In JSON mode each is one compact object ended by a newline, which lets
// a reader split the stream by lines.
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
    // Created before the ports are listed: a signal arriving meanwhile waits for the event loop,
    // where exit() takes effect. SIGINT, number 2, then ends the watch with 130.
    StopSignals stop;
    if (!stop.ok())
        return 1;
    QObject::connect(&stop, &StopSignals::stopRequested,
                     [](int signal) { QCoreApplication::exit(128 + signal); });

    PortWatcher watcher;
    // Ports already present are reported as additions, so the lines alone give a reader the full
    // set.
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
