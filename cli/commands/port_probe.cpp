// The port probe borrows a link engine's own port, as the settings dialog does, so it opens ports exactly
// the way a job would; what each port is comes from the system's listing, without opening anything more.
#include "cli/commands/port_probe.h"

#include "cli/console.h"
#include "cli/outcome.h"
#include "engine/engine_thread.h"
#include "port/port_names.h"
#include "port/serial_ports.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonValue TextOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue IdOrNull(const std::optional<quint16>& id) {
    return id ? QJsonValue(QStringLiteral("%1").arg(*id, 4, 16, QLatin1Char('0')))
              : QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonObject PortJson(const QString& name, const std::optional<SerialPortEntry>& port) {
    if (!port)
        return {{QStringLiteral("port"), name},
                {QStringLiteral("name"), name},
                {QStringLiteral("device"), DeviceForPortName(name)},
                {QStringLiteral("stable_path"), QJsonValue::Null},
                {QStringLiteral("vendor_id"), QJsonValue::Null},
                {QStringLiteral("product_id"), QJsonValue::Null},
                {QStringLiteral("serial"), QJsonValue::Null},
                {QStringLiteral("label"), name}};
    return {{QStringLiteral("port"), name},
            {QStringLiteral("name"), port->name},
            {QStringLiteral("device"), port->device},
            {QStringLiteral("stable_path"), TextOrNull(port->stablePath)},
            {QStringLiteral("vendor_id"), IdOrNull(port->vendorId)},
            {QStringLiteral("product_id"), IdOrNull(port->productId)},
            {QStringLiteral("serial"), TextOrNull(port->serial)},
            {QStringLiteral("label"), PortLabel(*port)}};
}

int ProbePorts(const QStringList& names, bool json) {
    const QStringList candidates = names.isEmpty() ? ProbeCandidateNames() : names;
    EngineThread engine;
    const QStringList found =
        engine.Call([&candidates](LinkEngine& e) { return e.session().ScanPorts(candidates); });
    const QList<SerialPortEntry> known = ListSerialPorts();
    QJsonArray details;
    QStringList labels;
    qsizetype width = 0;
    for (const QString& name : found) {
        const std::optional<SerialPortEntry> port = FindPort(known, name);
        details << PortJson(name, port);
        labels << (port ? PortLabel(*port) : name);
        width = std::max(width, labels.last().size());
    }
    if (json) {
        WriteStdout(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("ports"), QJsonArray::fromStringList(found)},
                                      {QStringLiteral("details"), details}})
                .toJson()));
        return ExitCode::Done;
    }
    QString out;
    for (qsizetype i = 0; i < found.size(); ++i) {
        // The label says what the port is; the name after it is what to store or pass to --port.
        out += labels[i] == found[i] ? found[i]
                                     : labels[i].leftJustified(width) + QStringLiteral("  ") + found[i];
        out += u'\n';
    }
    WriteStdout(out);
    return ExitCode::Done;
}
