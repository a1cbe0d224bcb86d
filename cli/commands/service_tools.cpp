// Traces named per port and opened up front; the backup writer put on the engine's thread.
#include "cli/commands/service_tools.h"

#include "cli/usage_error.h"
#include "engine/backup_writer.h"
#include "engine/engine_thread.h"
#include "register/register_feed.h"
#include "service/backup_setting.h"
#include "texts/cli_texts.h"
#include "trace/traffic_trace.h"

#include <QFileInfo>

// Prepares the extras of all ports before any engine exists, then attaches them to each engine.
// PrepareServiceTools returns one setup per port, in the order of the ports, with trace names kept
// apart by TracePaths. InstallServiceTools later takes the trace out of its setup and ties the
// backup writer to a new register feed.
QStringList TracePaths(const QString& file, const QStringList& ports) {
    if (ports.size() == 1)
        return {file};
    QStringList paths;
    for (const QString& port : ports) {
        const QString base = QFileInfo(port).fileName();
        QString path = file + QLatin1Char('.') + (base.isEmpty() ? QStringLiteral("port") : base);
        const QString stem = path;
        // Ports in different folders can share a last name: /a/tty0 and /b/tty0 with file t give
        // t.tty0 and t.tty0-2, and a third gives t.tty0-3.
        for (int n = 2; paths.contains(path); ++n)
            path = stem + QStringLiteral("-%1").arg(n);
        paths << path;
    }
    return paths;
}

std::vector<PortServiceSetup> PrepareServiceTools(const QStringList& ports, const ServiceOptions& options) {
    const bool backups = !options.noBackup && AutomaticBackupsEnabled();
    const QStringList traces = options.trace.isEmpty() ? QStringList() : TracePaths(options.trace, ports);
    std::vector<PortServiceSetup> setups(std::size_t(ports.size()));
    for (qsizetype i = 0; i < ports.size(); ++i) {
        PortServiceSetup& s = setups[std::size_t(i)];
        s.backups = backups;
        if (traces.isEmpty())
            continue;
        QString error;
        // Opened here so that one trace that cannot be written stops the command before any port
        // has started.
        s.trace = TrafficTrace::Open(traces[i], &error);
        if (!s.trace)
            throw UsageError(Texts::TraceNotWritten(traces[i], error));
    }
    return setups;
}

RegisterFeed* InstallServiceTools(EngineThread& engine, const QString& port, PortServiceSetup& setup,
                                  std::function<void(const QString&)> written) {
    if (setup.trace)
        engine.Call([&](LinkEngine& e) { e.SetTrafficTap(std::move(setup.trace)); });
    // Owned by the engine's reports, so the returned pointer must not be used once the engine is
    // gone.
    auto* feed = new RegisterFeed(
        engine.reports(), [port] { return port; }, engine.reports());
    InstallBackupWriter(
        engine, feed->BackupRoot(),
        [feed, written = std::move(written)](const QString& path) {
            // The feed hears of the backup before the caller's own callback does.
            feed->BackupWritten(path);
            written(path);
        },
        feed->Filing());
    return feed;
}
