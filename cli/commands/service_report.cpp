// Gathering the service tools' part of a port's result and putting it in the results.
#include "cli/commands/service_report.h"

#include <QJsonArray>

// Collects what each finished job reports and renders it for the port's JSON entry and for the
// lines on stderr. JobEnded accumulates over the run; the functions below only read the report,
// after the runs have ended.
void ServiceReport::JobEnded(const JobResult& result) {
    line += LineQuality{result.stats.traffic, result.stats.elapsedMs};
    // Replaced as a pair, so an old remedy never stands beside a new reason; a job with neither
    // leaves both as they were.
    if (!result.reason.isEmpty() || !result.remedy.isEmpty()) {
        reason = result.reason;
        remedy = result.remedy;
    }
    if (result.mismatchOffset)
        mismatchOffset = result.mismatchOffset;
}

void AddServiceJson(const ServiceReport& report, QJsonObject& entry) {
    entry.insert(QStringLiteral("line"), LineQualityJson(report.line));
    if (!report.reason.isEmpty())
        entry.insert(QStringLiteral("reason"), report.reason);
    if (!report.remedy.isEmpty())
        entry.insert(QStringLiteral("remedy"), report.remedy);
    if (!report.backups.isEmpty())
        entry.insert(QStringLiteral("backups"), QJsonArray::fromStringList(report.backups));
    // Inserted last, so a command's field replaces an earlier entry of the same key.
    for (auto it = report.fields.begin(); it != report.fields.end(); ++it)
        entry.insert(it.key(), it.value());
}

QString ReasonLine(const ServiceReport& report) {
    // With one part missing the join leaves a stray space; with both missing only a space, trimmed
    // to the empty string RunOnPorts tests for.
    return QStringList{report.reason, report.remedy}.join(QLatin1Char(' ')).trimmed();
}

QString LineSummaryLine(const QString& port, const ServiceReport& report, bool severalPorts) {
    const QString summary = LineQualitySummary(report.line);
    return severalPorts ? port + QStringLiteral(": ") + summary : summary;
}
