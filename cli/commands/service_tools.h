// The service tools on every port's engine: its traffic trace, the automatic backups' writer and the switch
// that asks for them.
#pragma once

#include "cli/arguments/cli_arguments.h"
#include "link/traffic_tap.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class EngineThread;
class RegisterFeed;

struct PortServiceSetup {
    std::unique_ptr<TrafficTap> trace; // null: no trace
    bool backups = false;              // jobs that change the panel keep its profile first
};

// The trace file of each port: FILE itself for one port; for several, FILE with the port's base name
// appended ("FILE.ttyUSB0"), and a number behind it should two ports share a base name.
QStringList TracePaths(const QString& file, const QStringList& ports);

// Every port's setup, traces opened: throws UsageError when a trace file cannot be made, before any port
// is opened. Backups follow --no-backup and the settings store's switch.
std::vector<PortServiceSetup> PrepareServiceTools(const QStringList& ports, const ServiceOptions& options);

// Hands the trace to the engine, feeds the register from the engine's reports and installs the backup
// writer, which files each backup under the register's panel; `written` is called on the front end's thread
// with each backup's path, after every report the engine made before it. The feed belongs to the engine's
// reports: every job the port's run asks of the engine is told to it first (RegisterFeed::Submitting).
RegisterFeed* InstallServiceTools(EngineThread& engine, const QString& port, PortServiceSetup& setup,
                                  std::function<void(const QString& path)> written);
