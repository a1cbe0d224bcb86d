// Which panel a job meets, on the virtual line: a job asked for one panel learns which panel answers (by one
// short read, or from the backup's reading) before it changes anything and after a gap in the polls, and
// ends with one line naming both when it is another; a request made against a panel that this session's own
// jobs have changed since means the panel as they left it; a command holds its port between its jobs; only
// complete readings reach the front end whole; and jobs the modem never answered never stop the next one.
#include "panel_as_read.h"
#include "virtual_line.h"

#include "support/wire.h"
#include "texts/link_texts.h"

#include <QTest>

using namespace vline;

namespace {

const QString Port = QStringLiteral("virtual");
const QString OtherPort = QStringLiteral("other");
const QString A = QStringLiteral("ПУЛЬТ-7"); // the demo panel's identifier
const QString B = QStringLiteral("ПУЛЬТ-9");

// A panel with the demo's identifier that another panel could be mistaken for.
enum class Found { Same, OtherIdentifier, OtherConstants, OtherFiles };

PanelDevice PanelFound(Found found) {
    PanelDevice d = PanelDevice::Demo();
    switch (found) {
    case Found::Same:
        break;
    case Found::OtherIdentifier:
        return Renamed(d, B);
    case Found::OtherConstants: {
        // Its time zone is the one the constants job writes: a panel that holds what a job is about to
        // write is still another panel.
        ConstantsValues values = ValuesOf(d);
        values.TimeZoneOffset += 60;
        SetValues(d, values);
        break;
    }
    case Found::OtherFiles:
        d.RemoveFile(3); // the plans name files 1 and 2, which stay
        break;
    }
    return d;
}

JobRequest RequestOf(JobKind kind, const PanelDevice& d) {
    switch (kind) {
    case JobKind::Flash:
        return JobRequest::Flash(QByteArray(100, '\x5A'));
    case JobKind::Upload:
        return JobRequest::Upload({{QStringLiteral("C:\\NEW.YP1"), QByteArray(40, '\x11'), false}});
    case JobKind::Remove:
        return JobRequest::Remove(1, InfoOf(d, 1));
    case JobKind::SaveConstants: {
        ConstantsValues values = ValuesOf(d);
        values.TimeZoneOffset = 240;
        return JobRequest::SaveConstants(values);
    }
    default:
        return JobRequest::Of(kind);
    }
}

// The line with the demo panel on the port, read at start-up; the fingerprint of that reading.
struct Bench {
    PanelDevice first = PanelDevice::Demo();
    VirtualLine line{first};
    PanelFingerprint read;

    Bench() {
        line.session().Submit(JobRequest::Connect(), Port);
        line.RunToJobEnd(1);
        read = *PanelFingerprint::Of(line.readings().back());
    }
    JobRequest For(JobRequest request) const {
        request.panel = read;
        return request;
    }
    const JobResult& Run(const JobRequest& request, const QString& port = Port) {
        line.session().Submit(request, port);
        line.RunToJobEnd(line.ends().size() + 1);
        return line.ends().back();
    }
};

} // namespace

class TestPanelIdentity : public QObject {
    Q_OBJECT
private slots:
    // Before its first change a job finds out which panel answers: another identifier, or the same one
    // with other constants or other files, ends it with its line and nothing written, and the panel now
    // there read and shown. A constants read alone cannot tell two panels whose constants are the same:
    // a job that reads the files anyway (an upload, a removal) or a backup's reading can.
    void checkBeforeTheFirstChange_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<int>("found");
        QTest::addColumn<bool>("refused");
        const struct {
            const char* name;
            JobKind kind;
        } kinds[] = {{"firmware", JobKind::Flash},
                     {"upload", JobKind::Upload},
                     {"removal", JobKind::Remove},
                     {"erase", JobKind::Erase},
                     {"constants", JobKind::SaveConstants}};
        for (const auto& k : kinds) {
            const bool readsFiles = k.kind == JobKind::Upload || k.kind == JobKind::Remove;
            for (bool backup : {false, true}) {
                const char* how = backup ? "after a backup" : "by a short read";
                QTest::addRow("%s %s, same panel", k.name, how)
                    << int(k.kind) << backup << int(Found::Same) << false;
                QTest::addRow("%s %s, another identifier", k.name, how)
                    << int(k.kind) << backup << int(Found::OtherIdentifier) << true;
                QTest::addRow("%s %s, other constants", k.name, how)
                    << int(k.kind) << backup << int(Found::OtherConstants) << true;
                QTest::addRow("%s %s, other files", k.name, how)
                    << int(k.kind) << backup << int(Found::OtherFiles) << (backup || readsFiles);
            }
        }
    }
    void checkBeforeTheFirstChange() {
        QFETCH(int, kind);
        QFETCH(bool, backup);
        QFETCH(int, found);
        QFETCH(bool, refused);
        Bench bench;
        PanelDevice now = PanelFound(Found(found));
        bench.line.MoveCable(Port, now); // while the port is closed
        const Memory before = Snapshot(now);
        JobRequest request = bench.For(RequestOf(JobKind(kind), bench.first));
        request.backupFirst = backup;
        const JobResult& r = bench.Run(request);
        if (!refused) {
            QCOMPARE(r.end, JobEnd::Done);
            return;
        }
        QCOMPARE(r.end, JobEnd::OtherPanel);
        QVERIFY(!r.panelTouched);
        QVERIFY(Snapshot(now) == before);
        QCOMPARE(bench.line.ChangesOn(now), 0);
        QVERIFY(bench.line.backups.isEmpty());
        const QString line = Found(found) == Found::OtherIdentifier  ? Texts::OtherPanel(B, A)
                             : Found(found) == Found::OtherConstants ? Texts::PanelConstantsDiffer(A)
                                                                     : Texts::PanelFilesDiffer(A);
        QCOMPARE(r.line, line);
        QCOMPARE(bench.line.log().count(line), 1);
        const PanelMatch match = Found(found) == Found::OtherIdentifier  ? PanelMatch::OtherIdentifier
                                 : Found(found) == Found::OtherConstants ? PanelMatch::OtherConstants
                                                                         : PanelMatch::OtherFiles;
        QCOMPARE(r.mismatch, std::optional(match));
        // The panel now there was read inside the job, shown whole, and the result carries it.
        QVERIFY(r.reading);
        QCOMPARE(r.reading->constants, std::optional(ValuesOf(now)));
        QCOMPARE(r.reading->files.size(), now.fileCount());
        QCOMPARE(bench.line.readings().size(), 2);
        QVERIFY(!bench.line.portOpen());
    }

    // On a clean line the check costs one ReadConstants before the job's own frames, which go out byte for
    // byte as without it; with a backup's reading it costs nothing.
    void checkCostsOneShortRead_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("backup");
        for (JobKind kind : {JobKind::Flash, JobKind::Upload, JobKind::Remove, JobKind::Erase,
                             JobKind::SaveConstants, JobKind::VerifyImage})
            for (bool backup : {false, true})
                QTest::addRow("%d%s", int(kind), backup ? ", after a backup" : "") << int(kind) << backup;
    }
    void checkCostsOneShortRead() {
        QFETCH(int, kind);
        QFETCH(bool, backup);
        QList<QByteArray> sent[2];
        for (bool checked : {false, true}) {
            Bench bench;
            bench.line.keepSent = true;
            bench.line.Arm();
            JobRequest request = RequestOf(JobKind(kind), bench.first);
            if (JobKind(kind) == JobKind::VerifyImage)
                request = JobRequest::VerifyImage(bench.first.program().left(64));
            request.backupFirst = backup;
            if (checked)
                request = bench.For(request);
            QCOMPARE(bench.Run(request).end, JobEnd::Done);
            sent[checked] = bench.line.sent();
        }
        QList<QByteArray> expected = sent[false];
        if (!backup)
            expected.prepend(Frame(0x05, QByteArray::fromHex("00001b") + QByteArray(27, '\0')));
        QCOMPARE(sent[true], expected);
    }

    // Jobs asked for the panel as it was read go on when this session's own jobs changed it in between,
    // asked together or one after the other: each is checked against the panel as the jobs before left it.
    // Once the cable has moved and the other panel was read, a request for the first one is refused.
    void samePanelAfterItsOwnSteps() {
        Bench bench;
        bench.line.session().Submit(bench.For(RequestOf(JobKind::Upload, bench.first)), Port);
        bench.line.session().Submit(bench.For(RequestOf(JobKind::Remove, bench.first)), Port);
        QVERIFY(bench.line.RunToJobEnd(3));
        QCOMPARE(bench.line.ends()[1].end, JobEnd::Done);
        QCOMPARE(bench.line.ends()[2].end, JobEnd::Done);
        QCOMPARE(bench.Run(bench.For(RequestOf(JobKind::SaveConstants, bench.first))).end, JobEnd::Done);
        // A refresh that reads the same panel keeps the line of its changes.
        QCOMPARE(bench.Run(JobRequest::Refresh()).end, JobEnd::Done);
        QCOMPARE(bench.Run(bench.For(RequestOf(JobKind::Flash, bench.first))).end, JobEnd::Done);
        QCOMPARE(bench.first.fileCount(), 4);
        QCOMPARE(ValuesOf(bench.first).TimeZoneOffset, 240);

        PanelDevice other = PanelFound(Found::OtherIdentifier);
        bench.line.MoveCable(Port, other);
        QCOMPARE(bench.Run(JobRequest::Refresh()).end, JobEnd::Done);
        const JobResult& r = bench.Run(bench.For(RequestOf(JobKind::Erase, bench.first)));
        QCOMPARE(r.end, JobEnd::OtherPanel);
        QCOMPARE(other.fileCount(), 4);
    }

    // A gap in the polls in the middle of a job: one shorter than the bound changes nothing; a longer one
    // makes the job read the panel's constants before its next frame. The same panel, and the job goes on;
    // another one ends it, saying what the first may hold.
    void gapInThePolls_data() {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<int>("checks");
        QTest::newRow("shorter than the bound") << int(LinkSession::PollGapMs) - 100 << false << 1;
        QTest::newRow("longer, the same panel") << int(LinkSession::PollGapMs) + 100 << false << 2;
        QTest::newRow("longer, another panel") << 2000 << true << 2;
    }
    void gapInThePolls() {
        QFETCH(int, gapMs);
        QFETCH(bool, moved);
        QFETCH(int, checks);
        Timing timing;
        timing.cableGap = Micros(gapMs) * 1000;
        PanelDevice first = PanelDevice::Demo();
        PanelDevice other = PanelFound(Found::OtherIdentifier);
        VirtualLine line(first, {}, timing);
        line.session().Submit(JobRequest::Connect(), Port);
        QVERIFY(line.RunToJobEnd(1));
        JobRequest flash = JobRequest::Flash(QByteArray(3200, '\x5A'));
        flash.panel = PanelFingerprint::Of(line.readings().back());
        line.session().Submit(flash, Port);
        const std::int64_t checksBefore = line.session().counters().identityChecks;
        QVERIFY(line.RunUntil([&] { return first.program().startsWith(QByteArray(1600, '\x5A')); }));
        line.MoveCable(Port, moved ? other : first);
        QVERIFY(line.RunToJobEnd(2));
        const JobResult& r = line.ends().back();
        QCOMPARE(line.session().counters().identityChecks - checksBefore, checks);
        QCOMPARE(line.ChangesOn(other), 0);
        if (!moved) {
            QCOMPARE(r.end, JobEnd::Done);
            QVERIFY(first.program().startsWith(flash.image));
            return;
        }
        QCOMPARE(r.end, JobEnd::OtherPanel);
        QVERIFY(r.panelTouched);
        QCOMPARE(r.line,
                 Texts::OtherPanelAfterChanges(Texts::OtherPanel(B, A), A, Texts::FirmwareMayBePartial()));
        QCOMPARE(r.reading->constants->Identifier, B);
    }

    // A reading that a moved cable cut in two is no panel's (the first panel's count, the other's rows): it
    // is read again, and what is reported whole is the panel now there. A line whose polls keep stopping
    // mid-reading ends the refresh with its line and no reading at all.
    void readingAcrossAMove_data() {
        QTest::addColumn<int>("moves");
        QTest::newRow("moved once") << 1;
        QTest::newRow("moved at every reading") << 1 + LinkSession::ReadingRestarts;
    }
    void readingAcrossAMove() {
        QFETCH(int, moves);
        PanelDevice first = PanelDevice::Demo();
        PanelDevice other = Renamed(PanelDevice::Demo(), B);
        other.RemoveFile(3);
        VirtualLine line(first);
        line.session().Submit(JobRequest::Connect(), Port);
        QVERIFY(line.RunToJobEnd(1));
        const qsizetype shown = line.readings().size();
        line.session().Submit(JobRequest::Refresh(), Port);
        for (int m = 0; m < moves; ++m) {
            // Moved after the reading's first row: its count is the panel's the cable leaves.
            QVERIFY(line.RunUntil([&] { return line.files().size() == 1; }));
            line.MoveCable(Port, m % 2 == 0 ? other : first);
            QVERIFY(line.RunUntil([&] { return line.files().size() != 1; }));
        }
        QVERIFY(line.RunToJobEnd(2));
        const JobResult& r = line.ends().back();
        if (moves > LinkSession::ReadingRestarts) {
            QCOMPARE(r.end, JobEnd::StoreMismatch);
            QCOMPARE(r.line, Texts::ReadingAcrossGaps());
            QVERIFY(r.readingCut);
            QVERIFY(!r.reading);
            QCOMPARE(line.readings().size(), shown);
            return;
        }
        QCOMPARE(r.end, JobEnd::Done);
        QCOMPARE(line.readings().size(), shown + 1);
        const PanelReading& read = line.readings().back();
        QCOMPARE(read.constants->Identifier, B);
        QCOMPARE(read.files.size(), other.fileCount());
        QCOMPARE(PanelFingerprint::Of(*r.reading), PanelFingerprint::Of(read));
    }

    // A held port opens at the holder's first job and stays open between its jobs: polls get no answer and
    // the watchdog rests, however long. A job for another port is refused meanwhile. Releasing, the probe
    // and an interrupt each end the hold with the port closed and the watchdog stopped; jobs after it open
    // and close the port each again.
    void holdKeepsThePort_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("released") << "release";
        QTest::newRow("interrupted") << "interrupt";
        QTest::newRow("the probe") << "probe";
    }
    void holdKeepsThePort() {
        QFETCH(QString, end);
        Bench bench;
        VirtualLine& line = bench.line;
        const int opens = line.opens();
        QVERIFY(line.session().Hold(Port));
        QVERIFY(!line.session().Hold(OtherPort));
        QCOMPARE(bench.Run(JobRequest::Refresh()).end, JobEnd::Done);
        QVERIFY(line.portOpen());
        QVERIFY(!line.watchdogRunning());
        const int frames = line.hostFrames();
        const qsizetype logged = line.log().size();
        line.RunFor(30'000'000); // three watchdog periods
        QVERIFY(line.portOpen());
        QCOMPARE(line.hostFrames(), frames);
        QCOMPARE(line.log().size(), logged);

        const JobResult& refused = bench.Run(JobRequest::Refresh(), OtherPort);
        QCOMPARE(refused.end, JobEnd::Refused);
        QCOMPARE(refused.line, Texts::PortHeld(Port, OtherPort));
        QCOMPARE(bench.Run(bench.For(JobRequest::Erase())).end, JobEnd::Done);
        QVERIFY(line.portOpen());
        QCOMPARE(line.opens() - opens, 1);

        if (end == "release")
            line.session().Release();
        else if (end == "interrupt")
            line.session().Interrupt();
        else
            line.session().ScanPorts({Port});
        QVERIFY(!line.session().Held());
        QVERIFY(!line.portOpen());
        QVERIFY(!line.watchdogRunning());
        line.RunFor(1'000'000);
        QVERIFY(!line.portOpen());
        const int after = line.opens();
        QCOMPARE(bench.Run(JobRequest::Refresh()).end, JobEnd::Done);
        QCOMPARE(bench.Run(JobRequest::Refresh(), OtherPort).end, JobEnd::Done);
        QCOMPARE(line.opens() - after, 2);
        QVERIFY(!line.portOpen());
    }

    // A modem that polls and answers nothing, job after job: every job ends with the line that says so,
    // four after three as well as the first (the delivery rules once held every read for jobs long gone
    // and sent nothing, so the fourth never ended), and the next job on a modem that answers again runs and
    // ends as it should.
    void jobsAfterUnansweredJobs_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("checked");
        for (JobKind kind : {JobKind::Refresh, JobKind::SaveConstants, JobKind::Upload, JobKind::Remove})
            for (bool checked : {false, true})
                if (kind != JobKind::Refresh || !checked)
                    QTest::addRow("%d%s", int(kind), checked ? ", checked" : "") << int(kind) << checked;
    }
    void jobsAfterUnansweredJobs() {
        QFETCH(int, kind);
        QFETCH(bool, checked);
        PanelDevice device = PanelDevice::Demo();
        auto deaf = std::make_shared<bool>(false);
        FaultPlan plan;
        plan.onReply = [deaf](int) { return *deaf ? Fault::ReplyLost : Fault::None; };
        VirtualLine line(device, plan);
        line.session().Submit(JobRequest::Connect(), Port);
        QVERIFY(line.RunToJobEnd(1));
        line.Arm();
        const std::optional<PanelFingerprint> read = PanelFingerprint::Of(line.readings().back());
        JobRequest request = RequestOf(JobKind(kind), device);
        if (checked)
            request.panel = read;
        *deaf = true;
        for (int n = 1; n <= 7; ++n) {
            line.session().Submit(request, Port);
            QVERIFY2(line.RunToJobEnd(1 + n), qPrintable(QStringLiteral("job %1 never ended").arg(n)));
            QCOMPARE(line.ends().back().end, JobEnd::NoAnswer);
            QVERIFY(!line.portOpen());
        }
        // A checked job sends nothing but its check until the panel has answered it.
        if (checked)
            QCOMPARE(line.ChangesOn(device), 0);
        *deaf = false;
        const Memory before = Snapshot(device);
        line.session().Submit(request, Port);
        QVERIFY(line.RunToJobEnd(9));
        QCOMPARE(line.ends().back().end, JobEnd::Done);
        const Memory after = Snapshot(device);
        switch (JobKind(kind)) {
        case JobKind::SaveConstants:
            QCOMPARE(ValuesOf(device), request.constants);
            break;
        case JobKind::Upload:
            QCOMPARE(after.files.size(), before.files.size() + 1);
            break;
        case JobKind::Remove:
            QCOMPARE(after.files.size(), before.files.size() - 1);
            break;
        default:
            QVERIFY(after == before);
        }
    }

    // A refresh cut short is no reading: nothing is reported whole, and the job says its reading was cut,
    // so the front end counts the constants as unread. A complete one is reported once, whole, and is the
    // job's; a backup's reading is never shown.
    void readingsReportedWhole_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<int>("repliesUntilDeaf"); // -1: never
        QTest::addColumn<bool>("complete");
        QTest::newRow("a refresh, complete") << int(JobKind::Refresh) << false << -1 << true;
        QTest::newRow("a refresh cut after the count") << int(JobKind::Refresh) << false << 1 << false;
        QTest::newRow("a refresh cut after a file's row") << int(JobKind::Refresh) << false << 2 << false;
        QTest::newRow("a refresh cut before the constants") << int(JobKind::Refresh) << false << 5 << false;
        QTest::newRow("a save, its refresh cut after the count")
            << int(JobKind::SaveConstants) << false << 3 << false;
        QTest::newRow("an erase after a backup, complete") << int(JobKind::Erase) << true << -1 << true;
    }
    void readingsReportedWhole() {
        QFETCH(int, kind);
        QFETCH(bool, backup);
        QFETCH(int, repliesUntilDeaf);
        QFETCH(bool, complete);
        PanelDevice device = PanelDevice::Demo();
        FaultPlan plan;
        plan.onReply = [repliesUntilDeaf](int n) {
            return repliesUntilDeaf >= 0 && n >= repliesUntilDeaf ? Fault::ReplyLost : Fault::None;
        };
        VirtualLine line(device, plan);
        line.session().Submit(JobRequest::Connect(), Port);
        QVERIFY(line.RunToJobEnd(1));
        const qsizetype shown = line.readings().size();
        line.Arm();
        JobRequest request = RequestOf(JobKind(kind), device);
        request.backupFirst = backup;
        // Plans that follow their files would add a write and a second reading after the erase's.
        request.keepPlans = false;
        line.session().Submit(request, Port);
        QVERIFY(line.RunToJobEnd(2));
        const JobResult& r = line.ends().back();
        QCOMPARE(r.end, complete ? JobEnd::Done : JobEnd::NoAnswer);
        QCOMPARE(r.readingCut, !complete);
        QCOMPARE(r.reading.has_value(), complete);
        QCOMPARE(line.readings().size(), shown + (complete ? 1 : 0));
        if (!complete)
            return;
        QCOMPARE(PanelFingerprint::Of(*r.reading), PanelFingerprint::Of(line.readings().back()));
        QCOMPARE(r.reading->files.size(), device.fileCount());
        QCOMPARE(line.backups.size(), backup ? 1 : 0);
    }
};

QTEST_APPLESS_MAIN(TestPanelIdentity)
#include "tst_panel_identity.moc"
