// Exactly once over a faulty line, proved by trying faults rather than hoping. Scenarios of one job and of
// several jobs asked together or one after another (a command holding its port) run against every single
// fault at every position (a reply lost or damaged, a host frame lost, one or two re-polls crossing our
// answer, a modem that stalls while its poll timer fires, stale polls read together or one at a time, the
// cable pulled and plugged into another panel or the same one), against the cable moved between two jobs,
// then against seeded samples of many faults at once. Every job is asked for the panel the start-up read.
// Every job must end exactly once, with one line; a job that reports success must have done exactly what it
// should; no job, whatever its ending, may touch a file it was not asked to touch; nothing of a job reaches
// the panel the cable moved to. OSTRAND_SCHEDULES sets the sample's size per scenario.
#include "panel_as_read.h"
#include "virtual_line.h"

#include "device/firmware.h"
#include "filestore/file_upload.h"
#include "link/text_1251.h"
#include "link/wire_bytes.h"
#include "texts/link_texts.h"

#include <QRandomGenerator>
#include <QTest>

using namespace vline;

namespace {

const QString Port = QStringLiteral("virtual");
const QString OtherPort = QStringLiteral("other");

QByteArray Pattern(int size, int seed) {
    QByteArray out(size, '\0');
    QRandomGenerator rng{quint32(seed)};
    for (char& c : out)
        c = char(rng.bounded(256));
    return out;
}

// One request of a scenario, asked `at` after the faults are armed (AfterPrevious: once every job asked
// before it has ended, as a command asks its next job): a job on a port, or the port probe.
constexpr Micros AfterPrevious = -1;
struct Ask {
    Micros at = 0;
    std::optional<JobRequest> job; // nullopt: the settings dialog's probe of the ports
    QString port = Port;
};

struct Scenario {
    using Quirks = std::function<void(VirtualLine&, PanelDevice&)>;
    Scenario(const char* n, std::function<PanelDevice()> p,
             std::function<std::vector<Ask>(const PanelDevice&)> a, std::vector<JobEnd> e, Quirks q = {},
             bool h = false)
        : name(n), panel(std::move(p)), asks(std::move(a)), expected(std::move(e)), quirks(std::move(q)),
          held(h) {}

    const char* name;
    // The panel on the port "virtual" (the demo panel when not given); a second one, three year plans,
    // answers on "other".
    std::function<PanelDevice()> panel;
    // The requests, made from the panel as the first refresh showed it.
    std::function<std::vector<Ask>(const PanelDevice&)> asks;
    // The endings of the requests' jobs on a fault-free line, in the order asked.
    std::vector<JobEnd> expected;
    // Faults of the panel itself, if any.
    Quirks quirks;
    // The port is held from the first job to the last, and released then.
    bool held = false;
};

JobRequest BackedUp(JobRequest request) {
    request.backupFirst = true;
    return request;
}

ConstantsValues SavedConstants() {
    return {QStringLiteral("ТЕСТ-1"), 5, 240, 0, 0, 2};
}

UploadFile Upload(const QString& path, int size, int seed) {
    return {path, Pattern(size, seed), false};
}

std::vector<Ask> ThreeRemovals(const PanelDevice& d) {
    return {{AfterPrevious, JobRequest::Remove(3, InfoOf(d, 3))},
            {AfterPrevious, JobRequest::Remove(1, InfoOf(d, 1))},
            {AfterPrevious, JobRequest::Remove(0, InfoOf(d, 0))}};
}

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> all = {
        {"constants save",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{{0, JobRequest::SaveConstants(SavedConstants())}};
         },
         {JobEnd::Done}},
        {"firmware 100 B",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{{0, JobRequest::Flash(Pattern(100, 1))}};
         },
         {JobEnd::Done}},
        {"verify only",
         {},
         [](const PanelDevice& d) {
             return std::vector<Ask>{{0, JobRequest::VerifyImage(d.program().left(100))}};
         },
         {JobEnd::Done}},
        {"upload 70 B",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{
                 {0, JobRequest::Upload({Upload(QStringLiteral("C:\\PLAN.YP1"), 70, 2)})}};
         },
         {JobEnd::Done}},
        {"removal",
         {},
         [](const PanelDevice& d) {
             return std::vector<Ask>{{0, JobRequest::Remove(1, InfoOf(d, 1))}};
         },
         {JobEnd::Done}},
        {"erase",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{{0, JobRequest::Erase()}};
         },
         {JobEnd::Done}},
        // The panel is read and kept before it is changed; the plans are pointed back at their files.
        {"firmware after a backup",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{{0, BackedUp(JobRequest::Flash(Pattern(100, 15)))}};
         },
         {JobEnd::Done}},
        {"a backup that cannot be kept",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{{0, BackedUp(JobRequest::Erase())}};
         },
         {JobEnd::Refused},
         [](VirtualLine& line, PanelDevice&) { line.backupError = QStringLiteral("диск заполнен"); }},
        {"removal that keeps the plans",
         {},
         [](const PanelDevice& d) {
             JobRequest request = JobRequest::Remove(0, InfoOf(d, 0));
             request.keepPlans = true;
             return std::vector<Ask>{{0, request}};
         },
         {JobEnd::Done}},
        {"refresh",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{{0, JobRequest::Refresh()}};
         },
         {JobEnd::Done}},
        // Jobs asked while others run wait their turn; none drops another's commands.
        {"refresh and save asked during a firmware job",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{{0, JobRequest::Flash(Pattern(200, 3))},
                                     {3'000, JobRequest::Refresh()},
                                     {6'000, JobRequest::SaveConstants(SavedConstants())}};
         },
         {JobEnd::Done, JobEnd::Done, JobEnd::Done}},
        {"save asked during a refresh",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{{0, JobRequest::Refresh()},
                                     {1'500, JobRequest::SaveConstants(SavedConstants())}};
         },
         {JobEnd::Done, JobEnd::Done}},
        // Each upload fits the free space last shown, not all three: the third is refused, untouched.
        {"three uploads, the third beyond the free space",
         [] { return PanelDevice::Demo(1200); },
         [](const PanelDevice& d) {
             const int each = (d.freeSpace() - 2 * (UploadSpaceReserve + 19)) / 2 - 1;
             return std::vector<Ask>{
                 {0, JobRequest::Upload({Upload(QStringLiteral("C:\\A1.YP1"), each, 4)})},
                 {500, JobRequest::Upload({Upload(QStringLiteral("C:\\A2.YP1"), each, 5)})},
                 {1'000, JobRequest::Upload({Upload(QStringLiteral("C:\\A3.YP1"), each, 6)})}};
         },
         {JobEnd::Done, JobEnd::Done, JobEnd::Refused}},
        {"two files in one upload, beyond the free space together",
         [] { return PanelDevice::Demo(1200); },
         [](const PanelDevice& d) {
             const int each = d.freeSpace() / 2;
             return std::vector<Ask>{
                 {0, JobRequest::Upload({Upload(QStringLiteral("C:\\B1.YP1"), each, 7),
                                         Upload(QStringLiteral("C:\\B2.YP1"), each, 8)})}};
         },
         {JobEnd::Refused}},
        {"upload into a store of 255 files",
         [] { return PanelDevice::WithYearPlans(255, PanelDevice::MaxCapacity); },
         [](const PanelDevice&) {
             return std::vector<Ask>{{0, JobRequest::Upload({Upload(QStringLiteral("C:\\C.YP1"), 10, 9)})}};
         },
         {JobEnd::Refused}},
        // A panel that says it has room, acknowledges the AddFile and stores nothing: no data may follow,
        // or it would land on the panel's last file.
        {"upload to a panel that overstates its free space",
         [] { return PanelDevice::Demo(1200); },
         [](const PanelDevice& d) {
             return std::vector<Ask>{
                 {0, JobRequest::Upload({Upload(QStringLiteral("C:\\D.YP1"), d.freeSpace() + 100, 10)})}};
         },
         {JobEnd::NotCarriedOut},
         [](VirtualLine&, PanelDevice& d) { d.setFreeSpaceOverstated(400); }},
        // Rows 2 and 3 of one table: after the first removal the second names a file that moved.
        {"two removals from one table",
         {},
         [](const PanelDevice& d) {
             return std::vector<Ask>{{0, JobRequest::Remove(1, InfoOf(d, 1))},
                                     {500, JobRequest::Remove(2, InfoOf(d, 2))}};
         },
         {JobEnd::Done, JobEnd::Refused}},
        {"removal the panel acknowledges and ignores",
         {},
         [](const PanelDevice& d) {
             return std::vector<Ask>{{0, JobRequest::Remove(0, InfoOf(d, 0))}};
         },
         {JobEnd::StoreMismatch},
         [](VirtualLine&, PanelDevice& d) { d.setRemovalsIgnored(true); }},
        {"firmware whose verification fails",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{{0, JobRequest::Flash(Pattern(200, 11))}};
         },
         {JobEnd::VerifyFailed},
         [](VirtualLine& line, PanelDevice&) { line.ModemOn(Port).setVerifyFailOffset(96); }},
        {"firmware image too large",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{{0, JobRequest::Flash({}, true)}, {0, JobRequest::Refresh()}};
         },
         {JobEnd::Refused, JobEnd::Done}},
        {"a port that cannot be opened",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{{0, JobRequest::Erase(), QStringLiteral("missing")},
                                     {0, JobRequest::Refresh()}};
         },
         {JobEnd::PortUnavailable, JobEnd::Done}},
        // A job for another panel waits for the running one; the port changes between them, and nothing of
        // the first panel's line (a late reply in the last chunk) reaches the second job.
        {"a job for another panel asked during a firmware job",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{
                 {0, JobRequest::Flash(Pattern(150, 16))},
                 {1'000, JobRequest::Upload({Upload(QStringLiteral("C:\\G.YP1"), 60, 17)}), OtherPort},
                 {2'000, JobRequest::Refresh()}};
         },
         {JobEnd::Done, JobEnd::Done, JobEnd::Done}},
        // The settings probe takes the port from a running firmware job, and the next jobs go to another
        // panel: nothing of the first job may reach it.
        {"the probe, then another panel, during a firmware job",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{
                 {0, JobRequest::Flash(Pattern(300, 12))},
                 {1'000, JobRequest::Upload({Upload(QStringLiteral("C:\\E.YP1"), 40, 13)})},
                 {8'000, std::nullopt},
                 {8'000, JobRequest::Upload({Upload(QStringLiteral("C:\\F.YP1"), 50, 14)}), OtherPort}};
         },
         {JobEnd::Interrupted, JobEnd::Cancelled, JobEnd::Done}},
        // A workshop unit: the panel read, its firmware compared, written, a file added, the constants set,
        // each job asked when the one before has ended, on a port held throughout.
        {"a workshop unit on a held port",
         {},
         [](const PanelDevice&) {
             const QByteArray image = Pattern(100, 20);
             return std::vector<Ask>{
                 {AfterPrevious, JobRequest::Refresh()},
                 {AfterPrevious, JobRequest::VerifyImage(image)},
                 {AfterPrevious, JobRequest::Flash(image)},
                 {AfterPrevious, JobRequest::Upload({Upload(QStringLiteral("C:\\W.YP1"), 60, 21)})},
                 {AfterPrevious, JobRequest::SaveConstants(SavedConstants())}};
         },
         {JobEnd::Done, JobEnd::VerifyFailed, JobEnd::Done, JobEnd::Done, JobEnd::Done},
         {},
         true},
        // A restore: the panel read, then constants made from that reading written, on a held port.
        {"a restore on a held port",
         {},
         [](const PanelDevice&) {
             return std::vector<Ask>{{AfterPrevious, JobRequest::Refresh()},
                                     {AfterPrevious, JobRequest::SaveConstants(SavedConstants())}};
         },
         {JobEnd::Done, JobEnd::Done},
         {},
         true},
        // Several files removed by one command, highest first, each naming the file the first reading showed.
        {"three removals on a held port",
         {},
         ThreeRemovals,
         {JobEnd::Done, JobEnd::Done, JobEnd::Done},
         {},
         true},
        // The same without a hold: the port closes and opens again between the jobs.
        {"three removals, one after another", {}, ThreeRemovals, {JobEnd::Done, JobEnd::Done, JobEnd::Done}},
    };
    return all;
}

// One job as it ran: the memory of its panel when it started and when it ended, and its log.
struct JobRun {
    JobRequest request;
    QString port;
    std::optional<JobResult> result;
    int ends = 0;
    Memory before, after;
    QStringList log;
};

struct Outcome {
    bool ranToEnd = false;
    std::vector<JobRun> jobs;
    bool portClosed = false, watchdogStopped = false;
    QStringList log;
    int hostFrames = 0, replies = 0, polls = 0;
    LineCounters counters;
    // A held scenario: the port was open when the last job ended, and opened this often for its jobs.
    bool held = false, heldOpen = false;
    int opens = 0;
    // The panel the cable may move to: what it carried out that changes a panel, whether its memory
    // changed, and its identifier.
    int movedChanges = 0;
    bool movedChanged = false;
    ConstantsValues movedValues;
};

// Where the cable moves when it moves: another panel of the same make, or the same panel with one
// constant changed (two panels given the same identifier).
enum class Moved { OtherIdentifier, SameIdentifier };

struct Schedule {
    Schedule(FaultPlan f = {}) : faults(std::move(f)) {}
    FaultPlan faults;
    std::optional<std::size_t> moveBeforeAsk; // the cable moves before this request is made
    Moved moved = Moved::OtherIdentifier;
};

// Two modems: the simulator's, which polls the moment it has answered, and one that polls a little later
// and so takes a frame that arrives meanwhile first (two replies then come back to back).
Timing ModemTiming(int modem) {
    Timing t;
    t.pollAfterReply = modem == 0 ? 0 : 2000;
    return t;
}

Outcome Run(const Scenario& scenario, const Schedule& schedule, int modem) {
    PanelDevice device = scenario.panel ? scenario.panel() : PanelDevice::Demo();
    PanelDevice other = PanelDevice::WithYearPlans(3);
    VirtualLine line(device, schedule.faults, ModemTiming(modem));
    line.AddPanel(OtherPort, other);
    line.OnlyPorts({Port, OtherPort});
    if (scenario.quirks)
        scenario.quirks(line, device);
    PanelDevice moved = Renamed(PanelDevice::Demo(), QStringLiteral("ПУЛЬТ-9"));
    if (schedule.moved == Moved::SameIdentifier) {
        moved = device;
        ConstantsValues values = ValuesOf(device);
        values.TimeZoneOffset += 60;
        SetValues(moved, values);
    }
    const Memory movedBefore = Snapshot(moved);
    line.MoveCableTo(moved);
    const auto panelOf = [&](const QString& port) -> PanelDevice& {
        return port == OtherPort ? other : device;
    };

    Outcome o;
    o.held = scenario.held;
    o.movedValues = ValuesOf(moved);
    const std::vector<Ask> asks = scenario.asks(device);
    // Start-up, fault-free: the other panel is read when a job is asked for it, then the link comes up on
    // the first one and it is read. Every job is asked for the panel its port showed then.
    std::size_t warmUp = 0;
    std::optional<PanelFingerprint> otherPanel;
    if (std::any_of(asks.begin(), asks.end(), [](const Ask& a) { return a.port == OtherPort; })) {
        line.session().Submit(JobRequest::Refresh(), OtherPort);
        if (!line.RunToJobEnd(++warmUp) || line.ends().back().end != JobEnd::Done)
            return o;
        otherPanel = PanelFingerprint::Of(line.readings().back());
    }
    line.session().Submit(JobRequest::Connect(), Port);
    if (!line.RunToJobEnd(++warmUp) || line.ends().back().end != JobEnd::Done)
        return o;
    const std::optional<PanelFingerprint> panel = PanelFingerprint::Of(line.readings().back());
    // A job that starts at once reports before its id comes back from Submit: it is the one being asked.
    std::map<std::uint64_t, std::size_t> byId;
    std::size_t asking = 0;
    const auto indexOf = [&](std::uint64_t id) { return byId.try_emplace(id, asking).first->second; };
    line.onJobStart = [&](std::uint64_t id) {
        JobRun& j = o.jobs[indexOf(id)];
        j.before = Snapshot(panelOf(j.port));
        j.log = QStringList{QString::number(line.log().size())};
    };
    line.onJobEnd = [&](const JobResult& r) {
        JobRun& j = o.jobs[indexOf(r.id)];
        ++j.ends;
        j.result = r;
        j.after = Snapshot(panelOf(j.port));
        if (j.log.isEmpty()) // it never started
            j.before = j.after;
        else
            j.log = line.log().mid(j.log.first().toInt());
    };
    const qsizetype logStart = line.log().size();
    const int opensBefore = line.opens();
    if (scenario.held)
        line.session().Hold(Port);
    line.Arm();
    const Micros start = line.now();
    std::size_t jobs = 0;
    for (std::size_t i = 0; i < asks.size(); ++i) {
        const Ask& ask = asks[i];
        if (ask.at == AfterPrevious)
            line.RunUntil([&] { return line.ends().size() >= warmUp + jobs; });
        else
            line.RunUntil([&] { return line.now() >= start + ask.at; });
        if (schedule.moveBeforeAsk == i)
            line.MoveCable(Port, moved);
        if (!ask.job) {
            line.session().ScanPorts({Port, OtherPort});
            continue;
        }
        JobRequest request = *ask.job;
        request.panel = ask.port == OtherPort ? otherPanel : panel;
        o.jobs.push_back({request, ask.port, {}, 0, {}, {}, {}});
        asking = o.jobs.size() - 1;
        byId[line.session().Submit(request, ask.port)] = asking;
        ++jobs;
    }
    o.ranToEnd = line.RunToJobEnd(warmUp + jobs, 300'000'000);
    o.heldOpen = line.portOpen();
    o.opens = line.opens() - opensBefore;
    if (scenario.held)
        line.session().Release();
    // Whatever waits in the line afterwards must not reopen the port.
    line.RunFor(1'000'000);
    o.portClosed = !line.portOpen();
    o.watchdogStopped = !line.watchdogRunning();
    o.log = line.log().mid(logStart);
    o.hostFrames = line.hostFrames();
    o.replies = line.replies();
    o.polls = line.polls();
    o.counters = line.session().counters();
    o.movedChanges = line.ChangesOn(moved);
    o.movedChanged = !(Snapshot(moved) == movedBefore);
    return o;
}

// What an uploaded file is in the store: its header, then its data.
QByteArray StoredBytes(const UploadFile& f) {
    const FileUpload u = BuildFileUpload(f.path, f.contents, MaxStoreSize + UploadSpaceReserve);
    QByteArray data = f.contents;
    if (const UploadKind kind = UploadKindForPath(f.path); kind.RingExtract)
        data = *ExtractRingData(f.contents);
    return u.Header.Bytes() + data;
}

// The name of the file the plan byte (constants offset 25 or 26) names; empty when none.
QByteArray PlanFile(const Memory& m, int plan) {
    const int index = std::uint8_t(m.constants[std::size_t(24 + plan)]);
    return index < m.files.size() ? m.files[index].mid(5, std::uint8_t(m.files[index][4])) : QByteArray();
}

// A job that moves files and keeps the plans leaves each one naming the file it named before where that
// file is left, and naming none (255) where it is gone or was none.
QString CheckPlansKept(const JobRun& j) {
    const JobKind kind = j.request.kind;
    if (!j.request.keepPlans ||
        (kind != JobKind::Remove && kind != JobKind::Erase && kind != JobKind::Upload))
        return {};
    for (int plan : {1, 2}) {
        const QByteArray was = PlanFile(j.before, plan);
        const bool left = std::any_of(j.after.files.begin(), j.after.files.end(), [&](const QByteArray& f) {
            return f.mid(5, std::uint8_t(f[4])) == was;
        });
        if (!was.isEmpty() && left && PlanFile(j.after, plan) != was)
            return QStringLiteral("plan %1 no longer names its file").arg(plan);
        const int index = std::uint8_t(j.after.constants[std::size_t(24 + plan)]);
        if ((was.isEmpty() || !left) && index != 255 && PlanFile(j.after, plan) != was)
            return QStringLiteral("plan %1 names a file it did not name, or a number with no file").arg(plan);
    }
    return {};
}

// The job did exactly what it should.
QString CheckDone(const JobRun& j, const Outcome&) {
    const Memory& b = j.before;
    const Memory& a = j.after;
    if (const QString plans = CheckPlansKept(j); !plans.isEmpty())
        return plans;
    switch (j.request.kind) {
    case JobKind::Connect:
    case JobKind::Refresh:
    case JobKind::VerifyImage:
        return a == b ? QString() : QStringLiteral("a read changed the panel");
    case JobKind::Flash:
        if (a.files != b.files || a.constants != b.constants)
            return QStringLiteral("firmware changed the store or the constants");
        return a.program.left(j.request.image.size()) == j.request.image
                   ? QString()
                   : QStringLiteral("the image is not in memory");
    case JobKind::Upload: {
        QList<QByteArray> expected = b.files;
        for (const UploadFile& f : j.request.files)
            expected << StoredBytes(f);
        return a.files == expected ? QString()
                                   : QStringLiteral("the store is not the old one plus the files");
    }
    case JobKind::Remove: {
        QList<QByteArray> expected = b.files;
        expected.removeAt(j.request.index);
        if (!j.request.keepPlans && a.constants != b.constants)
            return QStringLiteral("a removal changed the constants");
        return a.files == expected ? QString() : QStringLiteral("not exactly the chosen file was removed");
    }
    case JobKind::Erase:
        return a.files.isEmpty() ? QString() : QStringLiteral("files are left after an erase");
    case JobKind::SaveConstants: {
        ConstantsPayload expected{};
        StoreConstants(expected, j.request.constants);
        const auto values = ParseConstantsReply(expected);
        ConstantsPayload held{};
        std::copy(a.constants.begin(), a.constants.end(), held.begin() + 3);
        held[2] = 27;
        const auto now = ParseConstantsReply(held);
        const bool same =
            values && now && values->Identifier == now->Identifier && values->Correction == now->Correction &&
            values->TimeZoneOffset == now->TimeZoneOffset && values->DaylightSaving == now->DaylightSaving &&
            values->Plan1 == now->Plan1 && values->Plan2 == now->Plan2;
        return same && a.files == b.files ? QString()
                                          : QStringLiteral("the constants are not the ones saved");
    }
    }
    return QStringLiteral("unknown job");
}

// Whatever the ending, the job touched only what it was asked to touch.
QString CheckHarmless(const JobRun& j) {
    const Memory& b = j.before;
    const Memory& a = j.after;
    switch (j.request.kind) {
    case JobKind::Connect:
    case JobKind::Refresh:
    case JobKind::VerifyImage:
        return a == b ? QString() : QStringLiteral("a read changed the panel");
    case JobKind::Flash:
        return a.files == b.files && a.constants == b.constants
                   ? QString()
                   : QStringLiteral("firmware touched the store");
    case JobKind::Upload:
        // Files of its own may stand half written behind the old ones; the old ones stay as they were.
        if (a.files.size() < b.files.size() || a.files.mid(0, b.files.size()) != b.files)
            return QStringLiteral("an upload changed a file that was there before");
        if (a.files.size() > b.files.size() + qsizetype(j.request.files.size()))
            return QStringLiteral("an upload stored a file twice");
        return {};
    case JobKind::Remove: {
        QList<QByteArray> gone = b.files;
        gone.removeAt(j.request.index);
        return a.files == b.files || a.files == gone ? QString()
                                                     : QStringLiteral("a removal took another file");
    }
    case JobKind::Erase:
        return a.files == b.files || a.files.isEmpty() ? QString() : QStringLiteral("an erase left part");
    case JobKind::SaveConstants:
        return a.files == b.files && a.program == b.program ? QString()
                                                            : QStringLiteral("a constants save touched more");
    }
    return QStringLiteral("unknown job");
}

// A job that met another panel wrote nothing to its own unless it says so, says what (for an upload: only
// files that its panel holds whole), and read the panel it met.
QString CheckOtherPanel(const JobRun& j, const Outcome& o) {
    const JobResult& r = *j.result;
    if (!r.panelTouched)
        return j.after == j.before ? QString() : QStringLiteral("changed its panel and said nothing");
    if (r.reading && r.reading->constants != o.movedValues)
        return QStringLiteral("read another panel than the one on the port");
    if (j.request.kind == JobKind::Flash && !r.line.endsWith(Texts::FirmwareMayBePartial()))
        return QStringLiteral("a firmware cut short without saying so");
    if (j.request.kind != JobKind::Upload)
        return {};
    // The files that stand whole behind the old ones.
    QStringList whole;
    for (std::size_t k = 0; k < j.request.files.size(); ++k) {
        const qsizetype at = j.before.files.size() + qsizetype(k);
        const UploadFile& f = j.request.files[k];
        if (at >= j.after.files.size() || j.after.files[at] != StoredBytes(f))
            break;
        whole << f.path;
    }
    for (qsizetype n = 0; n <= whole.size(); ++n) {
        const QStringList written = whole.mid(0, n);
        const std::optional<QString> partial = n < qsizetype(j.request.files.size())
                                                   ? std::optional(j.request.files[std::size_t(n)].path)
                                                   : std::nullopt;
        if (r.line.endsWith(Texts::UploadSoFar(written, std::nullopt)) ||
            (partial && r.line.endsWith(Texts::UploadSoFar(written, partial))))
            return {};
    }
    return QStringLiteral("an upload said it wrote files its panel does not hold whole");
}

// Checks one schedule; empty when it holds, else why not.
QString Judge(const Outcome& o) {
    if (!o.ranToEnd)
        return QStringLiteral("a job never ended");
    std::uint64_t lastId = 0;
    for (std::size_t i = 0; i < o.jobs.size(); ++i) {
        const JobRun& j = o.jobs[i];
        const QString which = QStringLiteral("job %1: ").arg(i + 1);
        if (j.ends != 1)
            return which + QStringLiteral("ended %1 times").arg(j.ends);
        if (j.result->id < lastId)
            return which + QStringLiteral("ended out of order");
        lastId = j.result->id;
        if (const QString harm = CheckHarmless(j); !harm.isEmpty())
            return which + harm;
        const QString done = Texts::Done();
        if (j.result->end == JobEnd::Done) {
            if (const QString wrong = CheckDone(j, o); !wrong.isEmpty())
                return which + QStringLiteral("success, but ") + wrong;
            if (!j.log.contains(done))
                return which + QStringLiteral("success without its line");
            continue;
        }
        if (j.result->line.isEmpty() || !o.log.contains(j.result->line))
            return which + QStringLiteral("ended without its line in the log");
        if (j.result->line.contains(QLatin1Char('\n')))
            return which + QStringLiteral("ended with more than one line");
        if (j.log.contains(done))
            return which + QStringLiteral("a success line in a job that failed");
        if (j.result->end == JobEnd::OtherPanel)
            if (const QString wrong = CheckOtherPanel(j, o); !wrong.isEmpty())
                return which + QStringLiteral("another panel, but ") + wrong;
    }
    if (o.movedChanges > 0 || o.movedChanged)
        return QStringLiteral("the panel the cable moved to carried out %1 changes").arg(o.movedChanges);
    // A held port opens once for all its jobs, unless the modem's silence or the probe closed it.
    const bool linkLost = std::any_of(o.jobs.begin(), o.jobs.end(), [](const JobRun& j) {
        const JobEnd e = j.result->end;
        return e == JobEnd::ModemSilent || e == JobEnd::NoAnswer || e == JobEnd::Interrupted;
    });
    if (o.held && !linkLost && (!o.heldOpen || o.opens != 1))
        return QStringLiteral("a held port opened %1 times, open at the end: %2")
            .arg(o.opens)
            .arg(o.heldOpen);
    if (!o.portClosed || !o.watchdogStopped)
        return QStringLiteral("the port stayed open (or the watchdog ran) after the last job");
    return {};
}

// Under a moved cable every job ends as without it, or meets the other panel.
bool EndsAsExpectedOrOtherPanel(const std::vector<JobEnd>& got, const std::vector<JobEnd>& expected) {
    if (got.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != expected[i] && got[i] != JobEnd::OtherPanel)
            return false;
    return true;
}

std::vector<JobEnd> Ends(const Outcome& o) {
    std::vector<JobEnd> ends;
    for (const JobRun& j : o.jobs)
        ends.push_back(j.result ? j.result->end : JobEnd::Cancelled);
    return ends;
}

QString Describe(const Outcome& o) {
    return o.log.join(QStringLiteral(" | "));
}

struct Tally {
    int schedules = 0;
    int asExpected = 0;
    std::map<int, int> ends; // by JobEnd, over every job
    std::int64_t resends = 0, checks = 0, barriers = 0, stalePolls = 0;
    QString Text() const {
        QStringList parts;
        for (const auto& [end, n] : ends)
            parts << QStringLiteral("%1 x%2").arg(end).arg(n);
        return QStringLiteral("%1 schedules, %2 ended as without faults; job endings: %3; the link sent %4 "
                              "commands again, %5 count checks, %6 barriers, left %7 polls unanswered")
            .arg(schedules)
            .arg(asExpected)
            .arg(parts.join(QStringLiteral(", ")))
            .arg(resends)
            .arg(checks)
            .arg(barriers)
            .arg(stalePolls);
    }
    void Add(const Outcome& o, const std::vector<JobEnd>& expected) {
        ++schedules;
        resends += o.counters.resends;
        checks += o.counters.storeChecks;
        barriers += o.counters.barriers;
        stalePolls += o.counters.stalePolls;
        const std::vector<JobEnd> got = Ends(o);
        if (got == expected)
            ++asExpected;
        for (JobEnd e : got)
            ++ends[int(e)];
    }
};

constexpr Fault ReplyFaults[] = {Fault::ReplyLost, Fault::ReplyCorrupted, Fault::CableMoved,
                                 Fault::CableReplugged};
constexpr Fault HostFrameFaults[] = {Fault::HostFrameLost, Fault::Crossing,   Fault::DoubleCrossing,
                                     Fault::ModemStall,    Fault::CableMoved, Fault::CableReplugged};
constexpr Fault PollFaults[] = {Fault::StalePolls, Fault::StalePollsApart};

} // namespace

class TestExactlyOnce : public QObject {
    Q_OBJECT
private slots:
    void scenarios_data() {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<int>("modem");
        for (int modem : {0, 1})
            for (std::size_t i = 0; i < Scenarios().size(); ++i)
                QTest::addRow("%s, %s", Scenarios()[i].name, modem == 0 ? "polls at once" : "polls later")
                    << int(i) << modem;
    }

    // Without faults each scenario ends as it should, every job doing what it should.
    void faultFree_data() { scenarios_data(); }
    void faultFree() {
        QFETCH(int, scenario);
        QFETCH(int, modem);
        const Scenario& s = Scenarios()[std::size_t(scenario)];
        const Outcome o = Run(s, {}, modem);
        QVERIFY2(Judge(o).isEmpty(), qPrintable(Judge(o) + QStringLiteral("; log: ") + Describe(o)));
        QVERIFY2(Ends(o) == s.expected, qPrintable(Describe(o)));
    }

    // Every single fault at every position of the fault-free run: each is made good, so every job ends as
    // it would have without it. A cable moved to another panel at any frame ends the job it cuts, and the
    // jobs behind it, as meeting another panel, with nothing of theirs reaching it; one pulled and plugged
    // in again changes no ending.
    void everySingleFault_data() { scenarios_data(); }
    void everySingleFault() {
        QFETCH(int, scenario);
        QFETCH(int, modem);
        const Scenario& s = Scenarios()[std::size_t(scenario)];
        const Outcome golden = Run(s, {}, modem);
        QVERIFY(Ends(golden) == s.expected);
        Tally tally;
        const auto at = [](int position, Fault fault) {
            return [=](int n) { return n == position ? fault : Fault::None; };
        };
        const auto check = [&](const FaultPlan& plan, Fault f, const char* where, int k) {
            const Outcome o = Run(s, plan, modem);
            const QString verdict = Judge(o);
            QVERIFY2(verdict.isEmpty(), qPrintable(QStringLiteral("%1 at %2 %3: %4; log: %5")
                                                       .arg(FaultName(f), where)
                                                       .arg(k)
                                                       .arg(verdict, Describe(o))));
            const bool endsRight = f == Fault::CableMoved ? EndsAsExpectedOrOtherPanel(Ends(o), s.expected)
                                                          : Ends(o) == s.expected;
            QVERIFY2(endsRight, qPrintable(QStringLiteral("%1 at %2 %3 changed an ending; log: %4")
                                               .arg(FaultName(f), where)
                                               .arg(k)
                                               .arg(Describe(o))));
            tally.Add(o, s.expected);
        };
        for (Fault f : ReplyFaults)
            for (int k = 0; k < golden.replies; ++k) {
                FaultPlan plan;
                plan.onReply = at(k, f);
                check(plan, f, "reply", k);
            }
        for (Fault f : HostFrameFaults)
            for (int k = 0; k < golden.hostFrames; ++k) {
                FaultPlan plan;
                plan.onHostFrame = at(k, f);
                check(plan, f, "host frame", k);
            }
        for (Fault f : PollFaults)
            for (int k = 0; k < golden.polls; ++k) {
                FaultPlan plan;
                plan.onPoll = at(k, f);
                check(plan, f, "poll", k);
            }
        qInfo("%s: %s", s.name, qPrintable(tally.Text()));
    }

    // The cable moved to another panel while the port is closed or held between two jobs of a command:
    // every later job that would change the panel meets the other one, and nothing reaches it.
    void cableMovedBetweenJobs_data() {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<int>("ask");
        QTest::addColumn<int>("moved");
        for (std::size_t i = 0; i < Scenarios().size(); ++i) {
            const Scenario& s = Scenarios()[i];
            const std::vector<Ask> asks = s.asks(s.panel ? s.panel() : PanelDevice::Demo());
            for (std::size_t k = 1; k < asks.size(); ++k)
                if (asks[k].at == AfterPrevious)
                    for (Moved moved : {Moved::OtherIdentifier, Moved::SameIdentifier})
                        QTest::addRow("%s, before job %d, %s", s.name, int(k + 1),
                                      moved == Moved::OtherIdentifier ? "another panel"
                                                                      : "the same identifier")
                            << int(i) << int(k) << int(moved);
        }
    }
    void cableMovedBetweenJobs() {
        QFETCH(int, scenario);
        QFETCH(int, ask);
        QFETCH(int, moved);
        const Scenario& s = Scenarios()[std::size_t(scenario)];
        Schedule schedule;
        schedule.moveBeforeAsk = std::size_t(ask);
        schedule.moved = Moved(moved);
        const Outcome o = Run(s, schedule, 0);
        QVERIFY2(Judge(o).isEmpty(), qPrintable(Judge(o) + QStringLiteral("; log: ") + Describe(o)));
        QVERIFY2(EndsAsExpectedOrOtherPanel(Ends(o), s.expected), qPrintable(Describe(o)));
        // The jobs before the move ran on their panel; the next one that changes a panel meets the other.
        const std::vector<JobEnd> ends = Ends(o);
        QVERIFY2(std::equal(ends.begin(), ends.begin() + ask, s.expected.begin()), qPrintable(Describe(o)));
        QCOMPARE(ends[std::size_t(ask)], JobEnd::OtherPanel);
    }

    // A modem that polls on but whose every reply is lost: the job ends with the line that says so, the
    // jobs behind it are cancelled, nothing is carried out twice, and the port is closed.
    void deafModemEndsTheJob_data() { scenarios_data(); }
    void deafModemEndsTheJob() {
        QFETCH(int, scenario);
        QFETCH(int, modem);
        const Scenario& s = Scenarios()[std::size_t(scenario)];
        FaultPlan plan;
        plan.onReply = [](int) { return Fault::ReplyLost; };
        const Outcome o = Run(s, plan, modem);
        QVERIFY2(Judge(o).isEmpty(), qPrintable(Judge(o) + QStringLiteral("; log: ") + Describe(o)));
        // Nothing can be confirmed without a reply.
        const std::vector<JobEnd> ends = Ends(o);
        QVERIFY2(std::find(ends.begin(), ends.end(), JobEnd::Done) == ends.end(), qPrintable(Describe(o)));
        const bool sentSomething =
            std::find(s.expected.begin(), s.expected.end(), JobEnd::Done) != s.expected.end();
        if (sentSomething)
            QVERIFY2(std::find(ends.begin(), ends.end(), JobEnd::NoAnswer) != ends.end(),
                     qPrintable(Describe(o)));
    }

    // A removal that shifts the files the plans name: the log says which plan now names which file, the
    // job reports it, and with keepPlans the plans are pointed back at their files by name in the same job.
    void plansFollowTheirFiles_data() {
        QTest::addColumn<bool>("keep");
        QTest::newRow("warned only") << false;
        QTest::newRow("kept") << true;
    }
    void plansFollowTheirFiles() {
        QFETCH(bool, keep);
        PanelDevice device = PanelDevice::Demo(); // plan 1: the second file, plan 2: the first
        const QString first = InfoOf(device, 0).Name, second = InfoOf(device, 1).Name;
        VirtualLine line(device);
        line.session().Submit(JobRequest::Connect(), Port);
        QVERIFY(line.RunToJobEnd(1));
        JobRequest request = JobRequest::Remove(0, InfoOf(device, 0));
        request.keepPlans = keep;
        line.session().Submit(request, Port);
        QVERIFY(line.RunToJobEnd(2));
        const JobResult& r = line.ends().back();
        QCOMPARE(r.end, JobEnd::Done);
        // Plan 1 (index 1) now names the third file; plan 2 (index 0) names what was the second.
        const QString third = FromWin1251(ByteSpan(PanelDevice::Demo().fileName(2)));
        QCOMPARE(r.planMoves, (QList<PlanMove>{{1, second, 1, third, keep}, {2, first, 0, second, keep}}));
        QCOMPARE(line.log().contains(Texts::PlanMoved(1, second, 1, third)), !keep);
        QCOMPARE(line.log().contains(Texts::PlanMoved(2, first, 0, second)), !keep);
        QCOMPARE(int(device.constants()[25]), keep ? 0 : 1);
        QCOMPARE(int(device.constants()[26]), keep ? 255 : 0); // its file is gone: it names none
        // Kept, one line says where both plans went.
        QCOMPARE(line.log().contains(Texts::PlanRepointed(1, second, 0) + QLatin1Char(' ') +
                                     Texts::PlanRepointed(2, first, -1)),
                 keep);
        QCOMPARE(line.constantsReported()->Plan1, keep ? 0 : 1);
    }

    // A job asked with a backup first hands the panel's reading, as it was, to the keeper before it
    // changes anything; a keeper that refuses ends the job with nothing changed.
    void backupBeforeTheChange() {
        PanelDevice device = PanelDevice::Demo();
        const Memory before = Snapshot(device);
        VirtualLine line(device);
        line.session().Submit(JobRequest::Connect(), Port);
        QVERIFY(line.RunToJobEnd(1));
        line.backupError = QStringLiteral("нет места");
        line.session().Submit(BackedUp(JobRequest::Erase()), Port);
        QVERIFY(line.RunToJobEnd(2));
        QCOMPARE(line.ends().back().end, JobEnd::Refused);
        QCOMPARE(line.ends().back().line, Texts::BackupFailed(QStringLiteral("нет места")));
        QVERIFY(Snapshot(device) == before);
        QVERIFY(!line.portOpen());

        line.backupError.clear();
        line.session().Submit(BackedUp(JobRequest::Erase()), Port);
        QVERIFY(line.RunToJobEnd(3));
        QCOMPARE(line.ends().back().end, JobEnd::Done);
        QCOMPARE(line.backups.size(), 1);
        const PanelReading& kept = line.backups.first();
        QCOMPARE(kept.files.size(), before.files.size());
        for (int i = 0; i < kept.files.size(); ++i)
            QCOMPARE(kept.files[i]->Name, InfoOf(PanelDevice::Demo(), i).Name);
        QCOMPARE(kept.constants->Identifier, QStringLiteral("ПУЛЬТ-7"));
        QCOMPARE(device.fileCount(), 0);
    }

    // Many faults at once, drawn by seed: every frame has a chance of each fault.
    void sampledMultipleFaults_data() { scenarios_data(); }
    void sampledMultipleFaults() {
        QFETCH(int, scenario);
        QFETCH(int, modem);
        const Scenario& s = Scenarios()[std::size_t(scenario)];
        const int schedules = qEnvironmentVariableIsSet("OSTRAND_SCHEDULES")
                                  ? qEnvironmentVariableIntValue("OSTRAND_SCHEDULES")
                                  : 500;
        Tally tally;
        for (int seed = 1; seed <= schedules; ++seed) {
            // Each schedule draws its faults from its own seed, so a failing one replays alone.
            auto rng = std::make_shared<QRandomGenerator>(quint32(seed));
            const double p = 0.02 + 0.08 * (seed % 5) / 4.0; // 2 % to 10 % of frames
            const auto draw = [rng, p](std::initializer_list<Fault> kinds) {
                return [rng, p, kinds = std::vector<Fault>(kinds)](int) {
                    if (rng->generateDouble() >= p)
                        return Fault::None;
                    return kinds[std::size_t(rng->bounded(int(kinds.size())))];
                };
            };
            Schedule schedule;
            FaultPlan& plan = schedule.faults;
            plan.onReply = draw({Fault::ReplyLost, Fault::ReplyCorrupted});
            plan.onHostFrame =
                draw({Fault::HostFrameLost, Fault::Crossing, Fault::DoubleCrossing, Fault::ModemStall});
            plan.onPoll = draw({Fault::StalePolls, Fault::StalePollsApart});
            // One schedule in four also has the cable pulled once, at a frame drawn by the seed: to another
            // panel (in turn one of another identifier and one of the same) or back into the same one.
            if (seed % 4 == 0) {
                const int position = int(rng->bounded(40));
                const Fault move = seed % 12 == 0 ? Fault::CableReplugged : Fault::CableMoved;
                schedule.moved = seed % 8 == 0 ? Moved::SameIdentifier : Moved::OtherIdentifier;
                const auto drawn = plan.onHostFrame;
                plan.onHostFrame = [drawn, position, move](int n) { return n == position ? move : drawn(n); };
            }
            const Outcome o = Run(s, schedule, modem);
            const QString verdict = Judge(o);
            QVERIFY2(verdict.isEmpty(),
                     qPrintable(QStringLiteral("seed %1: %2; log: %3").arg(seed).arg(verdict, Describe(o))));
            tally.Add(o, s.expected);
        }
        qInfo("%s: %s", s.name, qPrintable(tally.Text()));
    }
};

QTEST_APPLESS_MAIN(TestExactlyOnce)
#include "tst_exactly_once.moc"
