// What the service tools add to a port's result: the line's figures over the run's jobs, why the port did
// not open, the backups kept, and a service command's own findings.
#pragma once

#include "engine/job.h"
#include "service/line_quality.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class EngineReports;

struct ServiceReport {
    LineQuality line;       // every job of the run together
    QString reason, remedy; // the port did not open
    QStringList backups;    // automatic backups written, in order
    std::optional<int> mismatchOffset;
    QJsonObject fields; // a service command's own fields of the port's JSON entry
    QString text;       // and its lines without --json

    void JobEnded(const JobResult& result);
};

// "line" (always), "reason" and "remedy" (when known), "backups" (when any), then the command's own fields.
void AddServiceJson(const ServiceReport& report, QJsonObject& entry);
// The line under a port's error that says why the port did not open and what helps; empty when unknown.
QString ReasonLine(const ServiceReport& report);
// The -v summary of the line, prefixed with the port when there are several.
QString LineSummaryLine(const QString& port, const ServiceReport& report, bool severalPorts);
