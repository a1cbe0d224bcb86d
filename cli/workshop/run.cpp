// The units run side by side, each on its own engine; the main thread only gathers their events, draws
// their lines and prints their reports.
#include "cli/workshop/run.h"

#include "cli/commands/progress_meter.h"
#include "cli/console.h"
#include "cli/stop_signals.h"
#include "cli/usage_error.h"
#include "cli/workshop/numbering.h"
#include "cli/workshop/progress.h"
#include "cli/workshop/summary.h"
#include "cli/workshop/unit.h"
#include "device/constants.h"
#include "device/firmware_image.h"
#include "filestore/file_list.h"
#include "register/register_feed.h"
#include "service/data_folder.h"
#include "texts/service_texts.h"
#include "texts/workshop_texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Compact form has no line breaks inside, so a reader of stdout can take one line as one whole
// object.
void JsonLine(const QJsonObject& object) {
    WriteStdout(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
}

QStringList Shown(QStringList stored) {
    for (QString& name : stored)
        name = ShownFileName(name);
    return stored;
}

// Three cases: no file number means no plan, a number with a name is a stored file, and a number
// without a name points at a file that is not stored.
QString PlanText(const ProfilePlan& plan) {
    if (!plan.number)
        return Texts::PlanNone();
    return plan.name ? Texts::DiffPlanFile(*plan.number, ShownFileName(*plan.name))
                     : Texts::DiffPlanNotStored(*plan.number);
}

// A value outside the list of names is printed as its number instead of indexing past the end. A
// JSON value that is not a number reads as 0 here.
QString DaylightName(const QJsonValue& value) {
    const QStringList names = DaylightSavingNames();
    const int v = value.toInt();
    return v >= 0 && v < names.size() ? names[v] : QString::number(v);
}

QJsonValue Nullable(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// Most keys are present in each report, with null where there is nothing to tell, so scripts need
// not test for them. "error" and "image" are the exceptions: they appear only with an error text
// or a firmware step in the plan. Units count from 0 inside and from 1 in the output.
QJsonObject ReportJson(const WorkshopReport& r, const WorkshopPlan& plan) {
    QJsonObject o{
        {QStringLiteral("port"), r.port},
        {QStringLiteral("unit"), r.unit + 1},
        {QStringLiteral("identifier"), r.identifier ? QJsonValue(*r.identifier) : QJsonValue()},
        {QStringLiteral("outcome"), OutcomeName(r.outcome)},
        {QStringLiteral("skipped"), Nullable(r.skipped)},
        {QStringLiteral("dry_run"), r.dryRun},
        {QStringLiteral("attempts"), r.attempts},
        {QStringLiteral("backup"), Nullable(r.backup)},
        {QStringLiteral("steps"), QJsonObject{{QStringLiteral("backup"), StepStatusWord(r.backupStatus)},
                                              {QStringLiteral("firmware"), StepStatusWord(r.firmware)},
                                              {QStringLiteral("constants"), StepStatusWord(r.constants)}}},
        {QStringLiteral("firmware_mismatch"),
         r.firmwareMismatch ? QJsonValue(*r.firmwareMismatch) : QJsonValue()},
        {QStringLiteral("uploaded"), QJsonArray::fromStringList(r.uploaded)},
        {QStringLiteral("removed"), QJsonArray::fromStringList(r.removed)},
        {QStringLiteral("check"), r.check ? QJsonValue(DiffToJson(*r.check)) : QJsonValue()},
    };
    if (!r.error.isEmpty())
        o.insert(QStringLiteral("error"), r.error);
    if (!plan.firmwarePath.isEmpty())
        o.insert(QStringLiteral("image"),
                 QJsonObject{{QStringLiteral("path"), plan.firmwarePath},
                             {QStringLiteral("size"), plan.firmware.size()},
                             {QStringLiteral("sha256"), ImageSha256(plan.firmware)}});
    // A copy, because the list of backups is cut down for the output while the unit's own report
    // must stay whole.
    ServiceReport service = r.service;
    // "backup" says it; a retry that found another panel kept a backup of each, all in "backups".
    if (service.backups.size() < 2)
        service.backups.clear();
    AddServiceJson(service, o);
    return o;
}

// A status not handled here gives an empty text. FirmwareText passes it on without the image's
// label, and ReportText then leaves the part out.
QString FirmwareState(const WorkshopReport& r) {
    if (r.firmware == StepStatus::Written)
        return Texts::WorkshopFirmwareWritten();
    if (r.firmware == StepStatus::Matched)
        return Texts::WorkshopFirmwareMatched();
    if (r.firmware == StepStatus::WouldWrite)
        return Texts::WorkshopFirmwareWouldWrite(r.firmwareMismatch.value_or(0));
    if (r.firmware == StepStatus::Failed)
        return Texts::WorkshopFirmwareFailed();
    if (r.firmware == StepStatus::NotRun)
        return Texts::WorkshopFirmwareNotWritten();
    return {};
}

// The firmware step's state with the image it is about.
QString FirmwareText(const WorkshopReport& r, const WorkshopPlan& plan) {
    const QString state = FirmwareState(r);
    return state.isEmpty() ? state : QStringLiteral("%1 (%2)").arg(state, plan.firmwareLabel);
}

// Works like FirmwareState, but the status for nothing to do is Unchanged here, not Matched. The
// empty text at the end makes ReportText drop the part.
QString ConstantsText(const WorkshopReport& r) {
    if (r.constants == StepStatus::Written)
        return Texts::WorkshopConstantsWritten();
    if (r.constants == StepStatus::Unchanged)
        return Texts::WorkshopConstantsUnchanged();
    if (r.constants == StepStatus::WouldWrite)
        return Texts::WorkshopConstantsWouldWrite();
    if (r.constants == StepStatus::Failed)
        return Texts::WorkshopConstantsFailed();
    if (r.constants == StepStatus::NotRun)
        return Texts::WorkshopConstantsNotWritten();
    return {};
}

// The unit's report without --json: one line, then what differs (or would change), indented.
QString ReportText(const WorkshopReport& r, const WorkshopPlan& plan) {
    QStringList parts;
    // A skipped unit is reported by its heading and the reason alone; none of the parts below are
    // added.
    if (!r.skipped.isEmpty())
        return Texts::WorkshopUnitHeading(r.port, r.identifier.value_or(QString())) +
               Texts::WorkshopSkipped(r.skipped);
    if (r.dryRun)
        parts << Texts::WorkshopDryRun();
    else
        parts << (r.outcome == Outcome::Done ? Texts::WorkshopUnitDone()
                                             : Texts::WorkshopUnitFailedBecause(r.error));
    if (r.attempts > 1)
        parts << Texts::WorkshopAttempts(r.attempts);
    // Two or more backups are listed together in place of the single one. The limit matches
    // ReportJson, which gives the list only from two on.
    if (r.service.backups.size() > 1)
        parts << Texts::WorkshopBackup(r.service.backups.join(QStringLiteral(", ")));
    else if (!r.backup.isEmpty())
        parts << Texts::WorkshopBackup(r.backup);
    if (const QString f = FirmwareText(r, plan); !f.isEmpty())
        parts << f;
    if (!r.removed.isEmpty())
        parts << Texts::WorkshopFilesRemoved(Shown(r.removed));
    if (!r.uploaded.isEmpty())
        parts << (r.dryRun ? Texts::WorkshopFilesWouldUpload(Shown(r.uploaded))
                           : Texts::WorkshopFilesUploaded(Shown(r.uploaded)));
    if (const QString c = ConstantsText(r); !c.isEmpty())
        parts << c;
    // In a dry run the differences are what the run would change, not a failed check, so no
    // verdict is given. The lines themselves are still added below.
    if (!r.dryRun && r.check)
        parts << (r.check->IsEmpty() ? Texts::WorkshopCheckSame() : Texts::WorkshopCheckDifferent());
    QString text = Texts::WorkshopUnitHeading(r.port, r.identifier.value_or(QString())) +
                   parts.join(QStringLiteral("; "));
    if (r.check && !r.check->IsEmpty())
        for (const QString& line : ChangeLines(*r.check))
            text += QLatin1Char('\n') + line;
    return text;
}

// The progress line of a unit: its port, its identifier, the step and its share done.
QString ProgressText(const WorkshopReport& r, const QString& step, int done, int total) {
    return QStringLiteral("%1  %2  %3")
        .arg(Texts::WorkshopUnitHeading(r.port, r.identifier.value_or(QString())),
             ProgressLine(done, total, std::nullopt), step);
}

} // namespace

// The direction matters: the panel's value is the old one and the profile's the new one. A file
// Missing from the panel therefore reads as an addition and an Extra one as a removal. The name is
// taken from the profile for a Missing file and from the panel for the other kinds, so the
// comparison must have filled that side.
QStringList ChangeLines(const ProfileDiff& diff) {
    QStringList lines;
    for (const ConstantDifference& d : diff.constants) {
        switch (d.field) {
        case ConstantDifference::Field::Identifier:
            lines << Texts::ChangeIdentifier(d.panel.toString(), d.profile.toString());
            break;
        case ConstantDifference::Field::Correction:
            lines << Texts::ChangeCorrection(d.panel.toInt(), d.profile.toInt());
            break;
        case ConstantDifference::Field::TimeZoneOffset:
            lines << Texts::ChangeTimeZoneOffset(d.panel.toInt(), d.profile.toInt());
            break;
        case ConstantDifference::Field::DaylightSaving:
            lines << Texts::ChangeDaylightSaving(DaylightName(d.panel), DaylightName(d.profile));
            break;
        }
    }
    for (const PlanDifference& p : diff.plans)
        lines << Texts::ChangePlan(p.plan, PlanText(p.panel), PlanText(p.profile));
    for (const FileDifference& f : diff.files) {
        if (f.kind == FileDifference::Kind::Missing)
            lines << Texts::ChangeAddFile(ShownFileName(f.profile->name));
        else if (f.kind == FileDifference::Kind::Extra)
            lines << Texts::ChangeRemoveFile(ShownFileName(f.panel->name));
        else
            lines << Texts::ChangeFileDiffers(ShownFileName(f.panel->name));
    }
    return lines;
}

// Works in three stages. The plan, the register and the port setups are prepared first, where an
// exception can still end the run cheaply. Then the units are created, connected and started, and
// the event loop runs until the last one has finished. Finally the reports are read from the units
// in the order of the ports, whatever order they ended in.
int RunWorkshop(const CliArguments& args, const QStringList& ports) {
    // Everything that can be wrong with the plan is found before a port is opened.
    const WorkshopPlan plan = LoadWorkshopPlan(args.operands.first(), int(ports.size()), args.force);
    // The register as it was before the run: the identifiers its panels carry, and what it knows of them
    // for --skip-done. What the run records itself is no evidence about the panels it runs on.
    QList<PanelSummary> known;
    // The register is read only when identifiers are to be given out or --skip-done needs it. An
    // unreadable register refuses the run in these two cases and does not matter in the others.
    if (plan.SetsIdentifier() || args.service.skipDone) {
        RegisterIndex index{RegisterLayout(DataFolder())};
        QString error;
        if (!index.Refresh(&error))
            throw RefusedFile(Texts::WorkshopRegisterUnreadable(error));
        known = index.Panels();
    }
    std::optional<WorkshopNumbering> numbering;
    if (plan.SetsIdentifier()) {
        QStringList carried;
        // The identifier in the panel's recorded state is preferred; the summary's own one serves
        // only when there is no state.
        for (const PanelSummary& p : known)
            carried << (p.state ? p.state->identifier() : p.identifier);
        numbering.emplace(*plan.constants, carried);
    }
    std::vector<PortServiceSetup> setups = PrepareServiceTools(ports, args.service);

    // Progress needs a terminal on stderr and no --quiet. When it is disabled, messages still come
    // out as plain lines through Note.
    WorkshopProgress progress(int(ports.size()), !args.quiet && StderrIsTerminal());
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    std::vector<std::unique_ptr<WorkshopUnit>> units;
    int finished = 0;
    // Units ask for their identifier after their first reading. The first answers wait until every unit has
    // read or ended, so that the panels that keep theirs are known before a free one is handed out, and
    // new numbers follow the order of --port.
    std::map<int, QString> asking;
    bool firstRound = true;
    // Called when a unit asks and when one finishes, since either may complete the first round.
    // With three ports where units 0 and 2 have asked and unit 1 is still reading, nothing is
    // answered; once unit 1 asks or ends, all waiting requests go to the numbering together. After
    // that round, a later request is answered at once. The numbering exists only if the plan sets
    // identifiers, so units must not ask otherwise.
    const auto answerNumbers = [&] {
        if (asking.empty())
            return;
        if (firstRound) {
            for (int k = 0; k < int(units.size()); ++k)
                if (!units[std::size_t(k)]->ended() && !asking.count(k))
                    return;
            firstRound = false;
        }
        // The requests are taken out before the answers go back, so a unit that asks again from
        // within Numbered adds to a fresh map and not to the one being answered.
        const std::map<int, QString> now = std::exchange(asking, {});
        for (const auto& [k, identifier] : numbering->Assign(now))
            units[std::size_t(k)]->Numbered(identifier);
    };
    for (int i = 0; i < ports.size(); ++i) {
        // The unit takes over its port's setup, found by the same index. It gets the register's
        // panels only for --skip-done; a null pointer stands for no such skipping.
        auto unit = std::make_unique<WorkshopUnit>(ports[i], i, plan, args.service.dryRun,
                                                   std::move(setups[std::size_t(i)]),
                                                   args.service.skipDone ? &known : nullptr);
        WorkshopUnit* u = unit.get();
        const QString port = ports[i];
        // The step under way, its share, and the share last sent as an event.
        struct State {
            QString step;
            int done = 0;
            int total = 0;
            int percentSent = -1;
        };
        // The handlers below capture by value, so the state is shared through a pointer. Otherwise
        // each would keep a copy of its own, and the progress handler would not see the step that
        // stepStarted set.
        auto state = std::make_shared<State>();
        const auto event = [&args, port](const QString& step, int done, int total, const QString& status) {
            if (!args.json)
                return;
            QJsonObject o{{QStringLiteral("port"), port},
                          {QStringLiteral("step"), step},
                          {QStringLiteral("done"), done},
                          {QStringLiteral("total"), total}};
            // A status comes with the end of a step or a retry. Start and progress events have
            // none, and the key is left out.
            if (!status.isEmpty())
                o.insert(QStringLiteral("status"), status);
            JsonLine(o);
        };
        const auto draw = [&progress, &clock, u, i, state](bool force) {
            if (!progress.enabled())
                return;
            progress.Set(i, ProgressText(u->report(), Texts::WorkshopStepCaption(state->step), state->done,
                                         state->total));
            progress.Redraw(clock.elapsed(), force);
        };
        // The share last sent is set to 0, not -1, because the start event already says 0 done. A
        // first progress signal still at 0 percent is then not sent again.
        QObject::connect(u, &WorkshopUnit::stepStarted, u, [=](WorkshopStep step) {
            *state = State{WorkshopStepName(step), 0, 0, 0};
            event(state->step, 0, 0, {});
            draw(false);
        });
        QObject::connect(u, &WorkshopUnit::progress, u, [=](int done, int total) {
            state->done = done;
            state->total = total;
            // An event goes out only when the whole percent changes, which keeps the JSON output
            // short. With a total of 800, done 7 gives 0 and sends nothing, while done 8 gives 1
            // and is sent. A total of 0 counts as 0 percent and avoids the division.
            const int percent = total > 0 ? done * 100 / total : 0;
            if (percent != state->percentSent) {
                state->percentSent = percent;
                event(state->step, done, total, {});
            }
            draw(false);
        });
        // The end is sent as a full share whatever the result, so a reader must look at the status
        // to learn how the step went. A step that never reported a total is sent as 1 of 1.
        QObject::connect(u, &WorkshopUnit::stepEnded, u, [=](WorkshopStep step, StepStatus status) {
            const int total = std::max(state->total, 1);
            event(WorkshopStepName(step), total, total, StepStatusWord(status));
        });
        // The event uses "retry" as its step name and carries the reason as its status. The
        // message goes through Note so that it lands above the progress lines and does not break
        // them.
        QObject::connect(u, &WorkshopUnit::retrying, u, [=, &progress](const QString& why) {
            event(QStringLiteral("retry"), 0, 0, why);
            progress.Note(QStringLiteral("ostrand-cli: ") + Texts::WorkshopRetry(port, why));
        });
        // Log lines are marked with their port only when several ports run, since their lines then
        // mix.
        if (args.verbose) {
            const QString prefix = ports.size() > 1 ? port + QStringLiteral(": ") : QString();
            QObject::connect(u->reports(), &EngineReports::logLine, u,
                             [&progress, prefix](const QString& line) { progress.Note(prefix + line); });
        }
        QObject::connect(u->registerFeed(), &RegisterFeed::notWritten, u, [&progress](const QString& line) {
            progress.Note(QStringLiteral("ostrand-cli: ") + line);
        });
        // A repeated request from the same unit replaces its earlier one. The map's order by index
        // is what makes requests go to the numbering in the order of the ports.
        QObject::connect(u, &WorkshopUnit::identifierWanted, &loop, [&, i](const QString& carried) {
            asking[i] = carried;
            answerNumbers();
        });
        // The last drawing is forced, or the redraw interval could swallow the final state. With
        // --json the report is printed right here, as each unit ends, not after the run. The
        // numbers are tried again because the others may have been waiting for this unit, which
        // requires ended() to be true by now.
        QObject::connect(u, &WorkshopUnit::finished, &loop, [&, u, i] {
            progress.Set(i, ProgressText(u->report(),
                                         u->report().outcome == Outcome::Done ? Texts::WorkshopUnitDone()
                                                                              : Texts::WorkshopUnitFailed(),
                                         1, 1));
            progress.Redraw(clock.elapsed(), true);
            if (args.json)
                JsonLine(ReportJson(u->report(), plan));
            answerNumbers();
            if (++finished == int(units.size()))
                loop.quit();
        });
        units.push_back(std::move(unit));
    }
    // Ctrl+C or SIGTERM ends every unit at its next safe point, with its port closed.
    StopSignals stop;
    int stopSignal = 0;
    QObject::connect(&stop, &StopSignals::stopRequested, &loop, [&](int signal) {
        // The first signal decides the exit code; later ones are still passed on to the units.
        if (stopSignal == 0)
            stopSignal = signal;
        for (const auto& u : units)
            u->Stop(signal);
    });
    // Units start only after all are created and connected. Both the first round of numbering and
    // the count of finished units go by the size of the vector, which would be too small if a unit
    // ran earlier.
    for (const auto& u : units)
        u->Start();
    loop.exec();
    // The lines are taken off the screen before the errors and reports are printed, so these do
    // not mix with them.
    progress.Clear();

    ErrorStream err;
    int exitCode = ExitCode::Done;
    QStringList texts;
    WorkshopSummary summary;
    summary.total = int(units.size());
    for (const auto& u : units) {
        const WorkshopReport& r = u->report();
        // Units ending differently give the highest code, so one failure is not hidden by others
        // that went well.
        exitCode = std::max(exitCode, ExitCodeOf(r.outcome));
        if (r.outcome == Outcome::Done)
            ++summary.done;
        else
            summary.failed << r.port;
        if (!r.skipped.isEmpty())
            summary.skipped << r.port;
        if (r.outcome != Outcome::Done && !r.error.isEmpty())
            err.Line(QStringLiteral("ostrand-cli: %1: %2").arg(r.port, r.error));
        // A port that opened on the second attempt needs no remedy.
        if (const QString why = ReasonLine(r.service); !why.isEmpty() && r.outcome != Outcome::Done)
            err.Line(QStringLiteral("ostrand-cli: %1: %2").arg(r.port, why));
        if (args.verbose)
            err.Line(LineSummaryLine(r.port, r.service, ports.size() > 1));
        if (!args.json)
            texts << ReportText(r, plan);
    }
    // A dry run changed nothing, so it has nothing done to count.
    if (!args.service.dryRun) {
        // Left empty when no unit failed, and the summary then offers no retry command.
        if (!summary.failed.isEmpty())
            summary.retry = RetryArguments(QCoreApplication::arguments(), summary.failed);
        if (args.json)
            JsonLine(SummaryJson(summary));
        else
            texts << SummaryLines(summary);
    }
    // With --json no text was gathered, so stdout carries JSON lines only.
    if (!texts.isEmpty())
        WriteStdout(texts.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // As shells expect of a program stopped by a signal.
    return stopSignal != 0 ? 128 + stopSignal : exitCode;
}
