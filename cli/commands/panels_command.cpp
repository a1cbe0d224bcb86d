// The register's index is brought up to date from the record files on every call, so what another PC
// wrote a moment ago is there; record files that cannot be taken are named on the diagnostics category
// and counted once for the user.
#include "cli/commands/panels_command.h"

#include "cli/arguments/cli_arguments.h"
#include "cli/console.h"
#include "cli/outcome.h"
#include "register/register_log.h"
#include "register/register_page.h"
#include "register/register_report.h"
#include "service/data_folder.h"
#include "texts/cli_texts.h"
#include "texts/front_texts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The message goes to stderr in either mode; with `json` stdout also gets an object with the
// outcome and the error, so a script reading stdout still has something to parse. Returning the
// exit code lets callers end with `return Failed(...)`.
int Failed(const QString& text, bool json) {
    ErrorStream().Line(QStringLiteral("ostrand-cli: ") + text);
    if (json)
        WriteStdout(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("outcome"), OutcomeName(Outcome::Failed)},
                                      {QStringLiteral("error"), text}})
                .toJson()));
    return ExitCode::JobFailed;
}

} // namespace

int RunPanels(const CliArguments& args) {
    RegisterIndex index{RegisterLayout(DataFolder())};
    QString error;
    if (!index.Refresh(&error))
        return Failed(error, args.json);
    // Skipped records do not fail the run. Their count goes to the error stream, which keeps JSON
    // and CSV on stdout free of it.
    const QList<SkippedRecord> skipped = index.Skipped();
    for (const SkippedRecord& s : skipped)
        qCDebug(lcRegister).noquote()
            << "record file skipped:" << QDir(index.layout().records).filePath(s.file) << "-" << s.reason;
    if (!skipped.isEmpty())
        ErrorStream().Line(Texts::RegisterSkipped(int(skipped.size())));

    const PanelsOptions& o = args.panels;
    // Any operand selects `show`, and the panel is then read from operands[1], so the caller must
    // pass either no operands or at least two.
    const bool show = !args.operands.isEmpty();
    QList<PanelSummary> panels = index.Panels();
    if (show) {
        panels = Named(panels, args.operands[1]);
        if (panels.isEmpty())
            return Failed(Texts::PanelsNotFound(args.operands[1]), args.json);
    } else {
        // Without `show`, `since` picks the panels, and an empty result is no failure. With `show`
        // it leaves the panel in place and limits its history entries instead.
        panels = SeenSince(panels, o.since);
    }

    // The forms are tried in a fixed order, each returning when done: the page first, then CSV,
    // then JSON, then plain text. If several are asked for, the earliest wins.
    if (!o.html.isEmpty()) {
        QHash<QString, QList<HistoryEntry>> histories;
        for (const PanelSummary& p : panels)
            histories.insert(p.key, HistoryOf(index.History(p.key), o.since));
        // `error` is filled again here, this time with the reason the page could not be written;
        // the line naming the page is printed only after a successful write.
        if (!WriteReportFile(
                o.html, RegisterPage(panels, histories, QDateTime::currentDateTimeUtc()).toUtf8(), &error))
            return Failed(Texts::PanelsPageNotWritten(o.html, error), args.json);
        WriteStdout(Texts::PanelsPageWritten(o.html, int(panels.size())) + QLatin1Char('\n'));
        return ExitCode::Done;
    }
    if (o.csv) {
        // CSV is made from the panel summaries alone, so with `show` it has the matching panels
        // but is given no history.
        WriteStdout(PanelsCsv(panels));
        return ExitCode::Done;
    }
    if (args.json) {
        QJsonArray list;
        // HistoryJson takes the full history together with `since`, while the page and the text
        // output are handed entries already passed through HistoryOf.
        for (const PanelSummary& p : panels)
            list.append(show ? HistoryJson(p, index.History(p.key), o.since) : PanelJson(p));
        QJsonArray skippedJson;
        // The array is written even when empty, so the "skipped" key is present in every
        // successful JSON result.
        for (const SkippedRecord& s : skipped)
            skippedJson.append(
                QJsonObject{{QStringLiteral("file"), s.file}, {QStringLiteral("reason"), s.reason}});
        WriteStdout(
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("register"), index.layout().data},
                                                        {QStringLiteral("panels"), list},
                                                        {QStringLiteral("skipped"), skippedJson}})
                                  .toJson()));
        return ExitCode::Done;
    }
    if (show) {
        QStringList texts;
        for (const PanelSummary& p : panels)
            texts << HistoryText(p, HistoryOf(index.History(p.key), o.since));
        WriteStdout(texts.join(QLatin1Char('\n')));
        return ExitCode::Done;
    }
    // An empty list still ends with Done. Only the short notice needs a line end added here; the
    // table is written as it comes.
    WriteStdout(panels.isEmpty() ? Texts::PanelsNone() + QLatin1Char('\n') : PanelsTable(panels));
    return ExitCode::Done;
}
