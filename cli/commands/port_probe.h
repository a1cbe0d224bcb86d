// The `ports` command: which of the candidate names open, and what each of them is; and `ports --watch`.
#pragma once

#include "port/serial_ports.h"

#include <QJsonObject>
#include <QStringList>

#include <optional>

// Probes `names` (the settings dialog's candidates when empty) on a link engine of its own and prints the
// ones that open: a line each, its label and then the name to use when they differ; or with `json`
// {"ports": [names...], "details": [PortJson...]}. The exit code.
int ProbePorts(const QStringList& names, bool json);

// Prints a line per port that appears or disappears (the ports already there first, as appearing), or a
// JSON object per line with "event": "add"/"remove", until SIGINT or SIGTERM: then 130 or 143. `quiet`
// leaves out the note on stderr that says the watch has begun.
int WatchPorts(bool json, bool quiet);

// The COMn names of the built-in ports that have a UART behind them, found under `sysRoot` without opening
// any (Linux; elsewhere the system's listing has them and this is empty).
QStringList BuiltInPortsPresent(const QString& sysRoot = QStringLiteral("/sys"));

// A port as the JSON output describes it: "port" (the name to store or pass to --port), "name", "device",
// "stable_path", "vendor_id", "product_id" ("0403"), "serial", "label"; null for what is not known.
QJsonObject PortJson(const QString& name, const std::optional<SerialPortEntry>& port);
