// How a workshop run ended, for the user and for scripts: "готово 2 из 3", the ports whose units did not end
// done, and the command that runs just those again.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

struct WorkshopSummary {
    int done = 0; // skipped as done included
    int total = 0;
    QStringList skipped;
    QStringList failed;
    QStringList retry; // the arguments that retry the failed ports, the program first; empty: none failed
};

// The command line `arguments` (the program first, as it was called) with only the failed ports: every
// --port, -p and --port= option of another port left out, everything else as it was. Without a port
// option the port is the stored one and the line stays as it is.
QStringList RetryArguments(const QStringList& arguments, const QStringList& failedPorts);

// The arguments as one line a shell of this system takes back as the same arguments.
QString ShellCommand(const QStringList& arguments);

QStringList SummaryLines(const WorkshopSummary& summary);
QJsonObject SummaryJson(const WorkshopSummary& summary);
