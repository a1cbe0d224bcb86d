// Exactly once over a faulty line, proved by trying faults rather than hoping: every job kind against every
// single fault at every position (a reply lost or damaged, a host frame lost, a re-poll crossing our
// answer, stale polls piling up), then seeded samples of many faults at once. Each schedule must end
// either in success with the modem's memory exactly as the job intends and no file command carried out
// twice, or in an error line without a success line. OSTRAND_SCHEDULES sets the sample's size per job.
#include "virtual_line.h"

#include "link/text_1251.h"

#include <QRandomGenerator>
#include <QTest>

using namespace vline;

namespace {

const QString Done = QStringLiteral("Операция успешно завершена.");
const QStringList ErrorLines = {
    QStringLiteral("Ошибка верификации записанных данных!"),
    QStringLiteral("Модем не подключен!"),
    QStringLiteral("Модем не отвечает на команды!"),
    QStringLiteral("Число файлов в пульте не сходится с ожидаемым, операция прервана!"),
};

QByteArray Pattern(int size, int seed) {
    QByteArray out(size, '\0');
    QRandomGenerator rng{quint32(seed)};
    for (char& c : out)
        c = char(rng.bounded(256));
    return out;
}

struct Job {
    const char* name;
    std::function<void(LinkSession&)> start;
};

const std::vector<Job>& Jobs() {
    static const std::vector<Job> jobs = {
        {"constants save",
         [](LinkSession& s) {
             s.SaveConstants({QStringLiteral("ТЕСТ-1"), 5, 240, 0, 0, 2});
         }},
        {"firmware 100 B", [](LinkSession& s) { s.Flash(Pattern(100, 1)); }},
        {"upload 70 B", [](LinkSession& s) { s.Upload(QStringLiteral("C:\\PLAN.YP1"), Pattern(70, 2)); }},
        {"removal", [](LinkSession& s) { s.RemoveFile(1); }},
        {"erase", [](LinkSession& s) { s.EraseFiles(); }},
        {"refresh", [](LinkSession& s) { s.Refresh(); }},
    };
    return jobs;
}

// What the modem's memory holds.
struct Memory {
    QList<QByteArray> files;
    QByteArray program;
    PanelDevice::Constants constants{};
    bool operator==(const Memory&) const = default;
};

Memory Snapshot(const PanelDevice& d) {
    Memory m;
    for (int i = 0; i < d.fileCount(); ++i)
        m.files << d.fileBytes(i);
    m.program = d.program();
    m.constants = d.constants();
    return m;
}

struct Outcome {
    bool ended = false;
    std::optional<JobEnd> end;
    QStringList log; // from the job's start
    Memory memory;
    int adds = 0;
    int removals = 0;
    int hostFrames = 0, replies = 0, polls = 0;
    LineCounters counters;
};

// Two modems: the simulator's, which polls the moment it has answered, and one that polls a little later
// and so takes a frame that arrives meanwhile first (two replies then come back to back).
Timing ModemTiming(int modem) {
    Timing t;
    t.pollAfterReply = modem == 0 ? 0 : 2000;
    return t;
}

// Runs one job on a fresh demo panel: the link comes up, the modem's first-poll refresh runs fault-free,
// then the plan's faults apply to the job.
Outcome Run(const Job& job, const FaultPlan& plan, int modem) {
    PanelDevice device = PanelDevice::Demo();
    VirtualLine line(device, plan, ModemTiming(modem));
    line.session().OpenLink(QStringLiteral("virtual"));
    Outcome o;
    if (!line.RunToJobEnd(1) || line.ends().front() != JobEnd::Done)
        return o;
    const qsizetype logStart = line.log().size();
    const std::map<int, int> before = line.carriedOut();
    line.Arm();
    line.session().OpenLink(QStringLiteral("virtual"));
    job.start(line.session());
    o.ended = line.RunToJobEnd(2);
    if (o.ended)
        o.end = line.ends()[1];
    o.log = line.log().mid(logStart);
    o.memory = Snapshot(device);
    const auto count = [&](MsgType t) {
        const int code = TypeCode(t);
        const auto after = line.carriedOut().find(code);
        const auto was = before.find(code);
        return (after == line.carriedOut().end() ? 0 : after->second) -
               (was == before.end() ? 0 : was->second);
    };
    o.adds = count(MsgType::AddFile);
    o.removals = count(MsgType::RemoveFile);
    o.hostFrames = line.hostFrames();
    o.replies = line.replies();
    o.polls = line.polls();
    o.counters = line.session().counters();
    return o;
}

// Checks one schedule against the fault-free run; empty when it holds, else why not.
QString Judge(const Outcome& golden, const Outcome& o) {
    if (!o.ended)
        return QStringLiteral("the job never ended");
    if (o.adds > golden.adds || o.removals > golden.removals)
        return QStringLiteral("a file command was carried out twice (AddFile %1, RemoveFile %2)")
            .arg(o.adds)
            .arg(o.removals);
    if (*o.end == JobEnd::Done) {
        if (!(o.memory == golden.memory))
            return QStringLiteral("success was logged but the modem's memory differs");
        if (o.adds != golden.adds || o.removals != golden.removals)
            return QStringLiteral("success was logged but a file command was not carried out");
        return {};
    }
    // The job ended with an error: its line is there, and no success line came before it.
    const qsizetype error = [&] {
        for (qsizetype i = 0; i < o.log.size(); ++i)
            if (ErrorLines.contains(o.log[i]))
                return i;
        return qsizetype(-1);
    }();
    if (error < 0)
        return QStringLiteral("the job ended without success and without an error line");
    if (o.log.mid(0, error).contains(Done))
        return QStringLiteral("a success line came before the error");
    return {};
}

QString Describe(const Outcome& o) {
    return o.log.join(QStringLiteral(" | "));
}

struct Tally {
    int schedules = 0;
    int done = 0;
    std::map<int, int> errors; // by JobEnd
    std::int64_t resends = 0, checks = 0, stalePolls = 0;
    QString Text() const {
        QStringList parts;
        for (const auto& [end, n] : errors)
            parts << QStringLiteral("%1 x%2").arg(end).arg(n);
        return QStringLiteral("%1 schedules, %2 successful, errors: %3; the link sent %4 commands again, "
                              "checked the file count %5 times and left %6 polls unanswered")
            .arg(schedules)
            .arg(done)
            .arg(parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", ")))
            .arg(resends)
            .arg(checks)
            .arg(stalePolls);
    }
    void Add(const Outcome& o) {
        ++schedules;
        resends += o.counters.resends;
        checks += o.counters.storeChecks;
        stalePolls += o.counters.stalePolls;
        if (o.end == JobEnd::Done)
            ++done;
        else if (o.end)
            ++errors[int(*o.end)];
    }
};

} // namespace

class TestExactlyOnce : public QObject {
    Q_OBJECT
private slots:
    void jobs_data() {
        QTest::addColumn<int>("job");
        QTest::addColumn<int>("modem");
        for (int modem : {0, 1})
            for (std::size_t i = 0; i < Jobs().size(); ++i)
                QTest::addRow("%s, %s", Jobs()[i].name, modem == 0 ? "polls at once" : "polls later")
                    << int(i) << modem;
    }

    // Without faults each job succeeds, and does what it should to the modem.
    void faultFree_data() { jobs_data(); }
    void faultFree() {
        QFETCH(int, job);
        QFETCH(int, modem);
        const Outcome o = Run(Jobs()[std::size_t(job)], {}, modem);
        QVERIFY2(o.end == JobEnd::Done, qPrintable(Describe(o)));
        const Memory demo = Snapshot(PanelDevice::Demo());
        const QString name = QString::fromLatin1(Jobs()[std::size_t(job)].name);
        if (name == "removal") {
            QCOMPARE(o.memory.files.size(), demo.files.size() - 1);
            QCOMPARE(o.memory.files[1], demo.files[2]);
        } else if (name == "erase") {
            QVERIFY(o.memory.files.isEmpty());
        } else if (name == "upload 70 B") {
            QCOMPARE(o.memory.files.size(), demo.files.size() + 1);
            QCOMPARE(o.memory.files.last().right(70), Pattern(70, 2));
        } else if (name == "firmware 100 B") {
            QCOMPARE(o.memory.program.left(100), Pattern(100, 1));
        } else if (name == "constants save") {
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(o.memory.constants.data()), 7),
                     QByteArray::fromHex("06") + ToWin1251(QStringLiteral("ТЕСТ-1")));
        } else {
            QVERIFY(o.memory == demo);
        }
    }

    // Every single fault at every position of the fault-free run.
    void everySingleFault_data() { jobs_data(); }
    void everySingleFault() {
        QFETCH(int, job);
        QFETCH(int, modem);
        const Job& j = Jobs()[std::size_t(job)];
        const Outcome golden = Run(j, {}, modem);
        QVERIFY(golden.end == JobEnd::Done);
        Tally tally;
        const auto at = [](int position, Fault fault) {
            return [=](int n) { return n == position ? fault : Fault::None; };
        };
        for (Fault f : {Fault::ReplyLost, Fault::ReplyCorrupted})
            for (int k = 0; k < golden.replies; ++k) {
                FaultPlan plan;
                plan.onReply = at(k, f);
                const Outcome o = Run(j, plan, modem);
                QVERIFY2(Judge(golden, o).isEmpty(), qPrintable(QStringLiteral("%1 at reply %2: %3; log: %4")
                                                                    .arg(FaultName(f))
                                                                    .arg(k)
                                                                    .arg(Judge(golden, o), Describe(o))));
                tally.Add(o);
            }
        for (Fault f : {Fault::HostFrameLost, Fault::Crossing})
            for (int k = 0; k < golden.hostFrames; ++k) {
                FaultPlan plan;
                plan.onHostFrame = at(k, f);
                const Outcome o = Run(j, plan, modem);
                QVERIFY2(Judge(golden, o).isEmpty(),
                         qPrintable(QStringLiteral("%1 at host frame %2: %3; log: %4")
                                        .arg(FaultName(f))
                                        .arg(k)
                                        .arg(Judge(golden, o), Describe(o))));
                tally.Add(o);
            }
        for (int k = 0; k < golden.polls; ++k) {
            FaultPlan plan;
            plan.onPoll = at(k, Fault::StalePolls);
            const Outcome o = Run(j, plan, modem);
            QVERIFY2(Judge(golden, o).isEmpty(),
                     qPrintable(QStringLiteral("stale polls at poll %1: %2; log: %3")
                                    .arg(k)
                                    .arg(Judge(golden, o), Describe(o))));
            tally.Add(o);
        }
        // A single fault is always made good: the job succeeds.
        QCOMPARE(tally.done, tally.schedules);
        qInfo("%s: %s", j.name, qPrintable(tally.Text()));
    }

    // A modem that polls on but whose every reply is lost: each job ends with the line that says so, no
    // success, and no file command carried out twice, however long it is left to try.
    void deafModemEndsTheJob_data() { jobs_data(); }
    void deafModemEndsTheJob() {
        QFETCH(int, job);
        QFETCH(int, modem);
        const Job& j = Jobs()[std::size_t(job)];
        FaultPlan plan;
        plan.onReply = [](int) { return Fault::ReplyLost; };
        const Outcome o = Run(j, plan, modem);
        QCOMPARE(o.end, std::optional(JobEnd::NoAnswer));
        QVERIFY2(Judge(Run(j, {}, modem), o).isEmpty(), qPrintable(Describe(o)));
        QVERIFY(o.log.contains(QStringLiteral("Модем не отвечает на команды!")));
    }

    // A removal queued before any file count was read, its reply lost: the check cannot tell whether the
    // modem carried it out, so the job ends with its line, the queue is cleared and the list read again;
    // the file went once.
    void uncheckableRemovalEndsTheJob() {
        PanelDevice device = PanelDevice::Demo();
        FaultPlan plan;
        plan.onReply = [](int n) { return n == 0 ? Fault::ReplyLost : Fault::None; };
        VirtualLine line(device, plan);
        line.Arm();
        line.session().OpenLink(QStringLiteral("virtual"));
        line.session().RemoveFile(0);
        QVERIFY(line.RunToJobEnd(1));
        QCOMPARE(line.ends().front(), JobEnd::StoreMismatch);
        const QStringList log = line.log();
        const qsizetype error =
            log.indexOf(QStringLiteral("Число файлов в пульте не сходится с ожидаемым, операция прервана!"));
        QVERIFY2(error >= 0, qPrintable(log.join(" | ")));
        QVERIFY(!log.mid(0, error).contains(Done));
        QCOMPARE(log.value(error + 1), QStringLiteral("Очередь команд очищена!"));
        // The list is read again: its job ends, showing the store the modem now holds.
        QVERIFY(line.RunToJobEnd(2));
        QCOMPARE(line.ends()[1], JobEnd::Done);
        QCOMPARE(line.carriedOut().at(TypeCode(MsgType::RemoveFile)), 1);
        QCOMPARE(device.fileCount(), PanelDevice::Demo().fileCount() - 1);
        QCOMPARE(line.files().size(), device.fileCount());
    }

    // Many faults at once, drawn by seed: every frame has a chance of each fault.
    void sampledMultipleFaults_data() { jobs_data(); }
    void sampledMultipleFaults() {
        QFETCH(int, job);
        QFETCH(int, modem);
        const Job& j = Jobs()[std::size_t(job)];
        const Outcome golden = Run(j, {}, modem);
        const int schedules = qEnvironmentVariableIsSet("OSTRAND_SCHEDULES")
                                  ? qEnvironmentVariableIntValue("OSTRAND_SCHEDULES")
                                  : 300;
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
            FaultPlan plan;
            plan.onReply = draw({Fault::ReplyLost, Fault::ReplyCorrupted});
            plan.onHostFrame = draw({Fault::HostFrameLost, Fault::Crossing});
            plan.onPoll = draw({Fault::StalePolls});
            const Outcome o = Run(j, plan, modem);
            const QString verdict = Judge(golden, o);
            QVERIFY2(verdict.isEmpty(),
                     qPrintable(QStringLiteral("seed %1: %2; log: %3").arg(seed).arg(verdict, Describe(o))));
            tally.Add(o);
        }
        qInfo("%s: %s", j.name, qPrintable(tally.Text()));
    }
};

QTEST_APPLESS_MAIN(TestExactlyOnce)
#include "tst_exactly_once.moc"
