// The port probe borrows a link engine's own port, as the settings dialog does, so it opens ports exactly
// the way a job would.
#include "cli/port_probe.h"

#include "cli/console.h"
#include "cli/outcome.h"
#include "engine/engine_thread.h"
#include "port/port_names.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

int ProbePorts(const QStringList& names, bool json) {
    const QStringList candidates = names.isEmpty() ? ProbeCandidateNames() : names;
    EngineThread engine;
    const QStringList found =
        engine.Call([&candidates](LinkEngine& e) { return e.session().ScanPorts(candidates); });
    if (json)
        WriteStdout(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("ports"), QJsonArray::fromStringList(found)}})
                .toJson()));
    else if (!found.isEmpty())
        WriteStdout(found.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return ExitCode::Done;
}
