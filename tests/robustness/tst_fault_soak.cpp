// Whole jobs of every kind against a modem and a line that lose, damage, cross and pile up frames, and a
// modem that stalls before it takes a frame while its polls go on, with the engine's thread kept busy now
// and then; now and then a second job is asked while an upload or a firmware job runs, and waits its turn.
// Each job must end exact (success, and the modem holds what the job meant and the window shows it) or with
// an error line, never in success with wrong data. Now and then the cable moves to another panel in the
// middle of a round: nothing of a job may reach that panel, so no job succeeds on it. OSTRAND_SOAK_JOBS,
// OSTRAND_SOAK_SEED, OSTRAND_SOAK_RATE (probability of each fault), OSTRAND_SOAK_POLL_MS (the modem's poll
// period) and OSTRAND_SOAK_STALL_MS (the longest stall of the engine's thread) make longer or harsher runs;
// scripts/soak.sh runs them.
#include "robustness/job_support.h"

#include "filestore/file_type_name.h"

#include "support/modal.h"
#include "texts/link_texts.h"
#include "texts/window_texts.h"
#include "ui/vzEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

using namespace robust;

namespace {

constexpr int Capacity = 16384;      // the simulated store's default size
constexpr int WatchdogMs = 2000;     // a job whose modem falls silent ends in seconds
constexpr int JobTimeoutMs = 120000; // generous: a job that has not ended by then is stuck

enum class Kind { Upload, Constants, Removal, Firmware, Refresh, Erase };
// Uploads come twice as often, so removals and the erase find files to take.
constexpr std::array Cycle{Kind::Upload,   Kind::Constants, Kind::Upload, Kind::Removal,
                           Kind::Firmware, Kind::Refresh,   Kind::Erase};

const char* KindName(Kind k) {
    switch (k) {
    case Kind::Upload:
        return "upload";
    case Kind::Constants:
        return "constants";
    case Kind::Removal:
        return "removal";
    case Kind::Firmware:
        return "firmware";
    case Kind::Refresh:
        return "refresh";
    case Kind::Erase:
        return "erase";
    }
    return "?";
}

enum Outcome { Exact, ErrorLine, WrongData };

int EnvInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// Each delivery of `type` in the modem's trace, with the next frame the modem sent other than a Poll (the
// reply as it left the modem; Polls may come between while it stalls).
QStringList TraceOf(const QByteArray& trace, const QString& type) {
    const QStringList lines = QString::fromLocal8Bit(trace).split(QLatin1Char('\n'));
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].contains(QStringLiteral("<- host %1 ").arg(type)))
            continue;
        out << lines[i].simplified();
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            if (!lines[j].contains(QStringLiteral("-> host")) ||
                lines[j].contains(QStringLiteral("-> host Poll")))
                continue;
            out << lines[j].simplified();
            break;
        }
    }
    return out;
}

// The modem's store in short: each file's name and size.
QString Describe(const QList<SimState::File>& files) {
    QStringList out;
    for (const SimState::File& f : files)
        out << QStringLiteral("%1 (%2 b.)").arg(Text(f.name).trimmed()).arg(f.bytes.size());
    return out.join(QStringLiteral("; "));
}

// The 27 constants bytes a save of these values writes; identifiers of 10 characters only, so the bytes
// behind them stay as the run began (zero).
QByteArray ConstantsBlock(const QString& identifier, int correction, int offset, int daylight, int plan1,
                          int plan2) {
    const QByteArray id = ToWin1251(identifier);
    QByteArray block(27, '\0');
    block[0] = char(id.size());
    block.replace(1, id.size(), id);
    block[21] = char(correction);
    block[22] = char(offset & 0xFF);
    block[23] = char((offset >> 8) & 0xFF);
    block[24] = char(daylight);
    block[25] = char(plan1 & 0xFF);
    block[26] = char(plan2 & 0xFF);
    return block;
}

// True when the constants panel shows the modem's 27 constants bytes.
bool PanelShows(const TForm1& w, const QByteArray& c) {
    if (c.size() != 27)
        return false;
    const auto byte = [&](int i) { return int(std::uint8_t(c[i])); };
    const auto item = [](const QComboBox* chooser, int index) {
        return index < chooser->count() ? index : -1;
    };
    // Each plan item carries the plan byte it stands for: a file's index, 255 for none, or a number with
    // no file behind it.
    return w.Constants->Edit1->text() == Text(c.mid(1, std::min(byte(0), 20))) &&
           w.Constants->vzIntEdit2->Value() == int(std::int8_t(c[21])) &&
           w.Constants->vzIntEdit1->Value() == int(std::int16_t(byte(22) | (byte(23) << 8))) &&
           w.Constants->ComboBox1->currentIndex() == item(w.Constants->ComboBox1, byte(24)) &&
           w.Constants->ComboBox2->currentData().toInt() == byte(25) &&
           w.Constants->ComboBox3->currentData().toInt() == byte(26);
}

struct Upload {
    const char* extension;
    std::uint16_t type;
};
const Upload Uploads[] = {{".yp1", 2}, {".T2S", 1}, {".kts", 0x8000}, {".dat", 0}};

// What the modem holds.
struct Memory {
    QList<QByteArray> files;
    QByteArray constants;
    QByteArray program;
    bool operator==(const Memory&) const = default;
};

Memory MemoryOf(const QJsonObject& state) {
    return {FileBytes(SimState::Files(state)), SimState::Constants(state), SimState::Program(state)};
}

// The parts of the modem's memory a job may change.
enum Part : unsigned { Files = 1, Constants = 2, Program = 4 };

// What a job was asked to do: the parts of the memory it changes and how, and the file commands it takes.
struct Intent {
    Kind kind = Kind::Refresh;
    bool second = false; // asked while an upload or a firmware job ran
    unsigned parts = 0;
    std::function<void(Memory&)> apply = [](Memory&) {};
    int addFiles = 0;
    int removeFiles = 0;
    // A save the window refused because a reading cut short (or one still running) left the constants
    // unread: no job was asked.
    bool refusedUnread = false;

    QString name() const {
        return (second ? QStringLiteral("2nd-") : QString()) + QString::fromLatin1(KindName(kind));
    }
    JobKind jobKind() const {
        switch (kind) {
        case Kind::Upload:
            return JobKind::Upload;
        case Kind::Constants:
            return JobKind::SaveConstants;
        case Kind::Removal:
            return JobKind::Remove;
        case Kind::Firmware:
            return JobKind::Flash;
        case Kind::Refresh:
            return JobKind::Refresh;
        case Kind::Erase:
            return JobKind::Erase;
        }
        return JobKind::Refresh;
    }
};

// The faults the modem counts, as its statistics name them.
constexpr std::array FaultKeys{"repliesDropped", "framesCorrupted", "noiseBursts", "hostFramesLost",
                               "pollsCrossed",   "pollBursts",      "pollPileups", "stalls"};

QJsonObject ReadJsonFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

} // namespace

class TstFaultSoak : public QObject {
    Q_OBJECT
private slots:
    void init() { RemoveSettings(); }
    void jobsUnderFaults();

private:
    // `moveAfter`: the cable moves to panel B after that many commands (0: it stays).
    bool startModem(const QStringList& faults, quint64 seed, int moveAfter = 0);
    bool endJob();
    // Asks the window for a job of `kind`; `rows` are the files the table lists.
    void Ask(Kind kind, int job, const Memory& before, int rows, Intent* out);
    // Keeps what the modem and the window said of a round that went wrong; the file's path.
    QString Keep(quint32 seed, int job, const QString& what);

    QTemporaryDir dir_;
    std::unique_ptr<SimProcess> sim_;
    Window* w_ = nullptr;
    QJsonObject state_; // what the modem held when it was last stopped
    QJsonObject stats_; // what it counted in its last run
    QByteArray trace_;  // its last run's trace
};

// A modem run for one job: the memory the last run left, the same port path, a trace of every frame.
bool TstFaultSoak::startModem(const QStringList& faults, quint64 seed, int moveAfter) {
    QStringList args = faults;
    args << "--seed" << QString::number(seed) << "--state" << dir_.filePath("state.json") << "--link"
         << dir_.filePath("modem") << "--trace";
    if (moveAfter > 0) {
        // B starts as the other demo panel every time: whatever reached it shows in its statistics.
        QFile::remove(dir_.filePath("b.json"));
        args << "--swap-after" << QString::number(moveAfter) << "--state-b" << dir_.filePath("b.json");
    }
    if (const int pollMs = EnvInt("OSTRAND_SOAK_POLL_MS", 0); pollMs > 0)
        args << "--poll-ms" << QString::number(pollMs);
    sim_ = std::make_unique<SimProcess>(args);
    return sim_->start();
}

// Once the job has ended, the port is closed and the watchdog stopped by the engine itself; the modem stops
// and writes its memory.
bool TstFaultSoak::endJob() {
    Window& w = *w_;
    w->CatchUp();
    if (engine_access::PortOpen(w->engine) ||
        w->engine.Call([](LinkEngine& e) { return e.watchdog()->isActive(); }))
        return false;
    if (sim_->stop() != 0)
        return false;
    state_ = sim_->state();
    stats_ = sim_->stats();
    trace_ = sim_->errorOutput();
    return !state_.isEmpty();
}

QString TstFaultSoak::Keep(quint32 seed, int job, const QString& what) {
    const QString path =
        QDir::temp().filePath(QStringLiteral("ostrand-soak-seed%1-job%2.txt").arg(seed).arg(job));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("(not kept: %1)").arg(f.errorString());
    f.write(what.toUtf8());
    f.write("\n== the window's log\n");
    f.write(w_->Log().join(QLatin1Char('\n')).toUtf8());
    f.write("\n== the modem's trace (seed " + QByteArray::number(quint64(seed) * 100000 + quint64(job)) +
            ")\n");
    f.write(sim_ ? sim_->errorOutput() : trace_);
    return path;
}

void TstFaultSoak::Ask(Kind kind, int job, const Memory& before, int rows, Intent* out) {
    Window& w = *w_;
    Intent& in = *out;
    in.kind = kind;
    switch (kind) {
    case Kind::Upload: {
        const Upload& u = Uploads[std::size_t(job / 7) % 4];
        const QByteArray data = RandomBytes(40 + job * 53 % 600, quint32(job));
        const QString path =
            WriteFile(dir_.filePath(QStringLiteral("план-%1%2").arg(job).arg(u.extension)), data);
        QVERIFY(!path.isEmpty());
        // A file of no known type is asked about first; the soak means it.
        std::shared_ptr<modal::Answer> yes;
        if (u.type == 0)
            yes = modal::ClickButton(QStringLiteral("&Yes"));
        w->QueueFileUpload(path);
        if (yes)
            QVERIFY(yes->answered);
        in.parts = Files;
        in.apply = [stored = StoredFile(u.type, path, data)](Memory& m) { m.files << stored; };
        in.addFiles = 1;
        break;
    }
    case Kind::Constants: {
        // Only annual plans may be a plan: those of the files the window lists.
        QList<int> annual;
        for (int i = 0; i < w->Constants->ComboBox2->count(); ++i) {
            const QString type = w->Files->Cell(2, i + 1);
            if (type == FileTypeName(1) || type == FileTypeName(2))
                annual << i;
        }
        const QString id = QStringLiteral("ПУЛЬТ-%1").arg(job % 10000, 4, 10, QLatin1Char('0'));
        const int correction = job * 37 % 256 - 128;
        // Zones the world has (UTC-12:00..UTC+14:00), so no save stops to ask.
        const int offset = job * 15 % 1440 - 600;
        const int plan1 = annual.isEmpty() ? -1 : annual[job % annual.size()];
        const int plan2 = annual.isEmpty() ? -1 : annual[(job + 1) % annual.size()];
        w->Constants->Edit1->setText(id);
        w->Constants->vzIntEdit2->SetValue(correction);
        w->Constants->vzIntEdit1->SetValue(offset);
        w->Constants->ComboBox1->setCurrentIndex(job % 2);
        w->Constants->ComboBox2->setCurrentIndex(plan1);
        w->Constants->ComboBox3->setCurrentIndex(plan2);
        const qsizetype lines = w.Log().size();
        w->N9->trigger();
        w->CatchUp();
        in.refusedUnread = w.Log().mid(lines).contains(Texts::ConstantsNotRead());
        in.parts = Constants;
        in.apply = [block = ConstantsBlock(id, correction, offset, job % 2, plan1, plan2)](Memory& m) {
            m.constants = block;
        };
        break;
    }
    case Kind::Removal: {
        // A job that ended in an error line may have left the table behind the store.
        const int r = 1 + job % int(std::min<qsizetype>(rows, before.files.size()));
        w->Files->StringGrid1->setCurrentCell(r, 1);
        w->StringGrid1DblClick();
        in.parts = Files;
        in.apply = [r](Memory& m) { m.files.removeAt(r - 1); };
        in.removeFiles = 1;
        break;
    }
    case Kind::Firmware: {
        const QByteArray image = RandomBytes(2048 + (job % 3) * 517, quint32(job) + 7777);
        const QString path = WriteFile(dir_.filePath(QStringLiteral("main-%1.mts").arg(job)), image);
        QVERIFY(!path.isEmpty());
        w->QueueFirmware(path);
        // The last block is filled up with what the same places held in the block before it.
        const qsizetype tail = image.size() % 32;
        const QByteArray written = tail ? image + image.mid(image.size() - 32, 32 - tail) : image;
        in.parts = Program;
        in.apply = [written](Memory& m) { m.program.replace(0, written.size(), written); };
        break;
    }
    case Kind::Refresh:
        w->ToolButton1Click();
        break;
    case Kind::Erase: {
        auto yes = modal::ClickButton(QStringLiteral("&Yes"));
        w->N8->trigger();
        QVERIFY(yes->answered);
        in.parts = Files;
        in.apply = [](Memory& m) { m.files.clear(); };
        break;
    }
    }
}

void TstFaultSoak::jobsUnderFaults() {
    const int jobs = EnvInt("OSTRAND_SOAK_JOBS", 24);
    const quint32 seed = quint32(EnvInt("OSTRAND_SOAK_SEED", 1));
    const QString rate = qEnvironmentVariable("OSTRAND_SOAK_RATE", QStringLiteral("0.05"));
    const int maxStallMs = EnvInt("OSTRAND_SOAK_STALL_MS", 60);
    QVERIFY(dir_.isValid());
    const QStringList faults{"--corrupt", rate, "--lose-host", rate, "--drop",  rate, "--noise",  rate,
                             "--cross",   rate, "--burst",     rate, "--stall", rate, "--pileup", rate};

    Window w;
    w_ = &w;
    engine_access::JobWatch watch(w->engine);
    engine_access::SetWatchdogInterval(w->engine, WatchdogMs);
    // The first refresh, on a clean line, shows the panel the jobs start from.
    QVERIFY2(startModem({}, 1), qPrintable(sim_->error()));
    // The plans stay as the panel holds them: the soak follows the files' bytes, and the plans following
    // their files have tests of their own.
    WriteSettings("[General]\nComPort=" + dir_.filePath("modem").toUtf8() + "\nPlansFollowFiles=false\n");
    w->FormShow();
    QVERIFY(watch.WaitForEnds(1, JobTimeoutMs));
    QCOMPARE(watch.ends().first(), JobEnd::Done);
    QVERIFY(endJob());

    // The engine's thread made busy at random moments, as a loaded machine does: polls pile up meanwhile.
    QRandomGenerator stallRng(seed);
    int engineStalls = 0;
    QTimer stall;
    stall.setSingleShot(true);
    connect(&stall, &QTimer::timeout, this, [&] {
        const int ms = int(stallRng.bounded(5, maxStallMs + 1));
        w->engine.Post([ms](LinkEngine&) { QThread::msleep(ms); });
        ++engineStalls;
        stall.start(int(stallRng.bounded(20, 300)));
    });
    stall.start(0);

    // A second job is asked once the first has started and the queue indicator has moved a drawn number of
    // times: at a point of the first job's progress, whatever the machine's speed.
    QRandomGenerator pairRng(seed + 0x9E3779B9u);
    int started = 0;
    int moves = 0;
    connect(w->engine.reports(), &EngineReports::jobStarted, this, [&] { ++started; });
    connect(w->engine.reports(), &EngineReports::queuePosition, this, [&] { moves += started > 0; });

    QMap<QString, QList<int>> counts; // per kind: exact, error line, wrong data
    QMap<QString, qint64> injected;
    QStringList wrong;
    int repeatedInErrors = 0; // AddFile or RemoveFile carried out twice in jobs that ended in an error line
    int candidates = 0;       // uploads and firmware jobs: every second one has a second job asked behind it
    int pairs = 0;
    int pairsWaited = 0; // the second job was asked while the first still ran
    int savesRefusedUnread = 0;
    int cableMoves = 0;
    int successOnWrongPanel = 0;
    int readingsAcrossAMove = 0;
    // Every fifth round, the cable moves after a drawn number of commands: before, during or after its jobs.
    QRandomGenerator moveRng(seed + 0x5bd1e995u);
    // A save the window refused asks no job: nothing of it is to be waited for or found on the modem.
    const auto dropRefused = [&](std::vector<Intent>& intents) {
        if (!intents.empty() && intents.back().refusedUnread) {
            intents.pop_back();
            ++savesRefusedUnread;
        }
    };
    for (int job = 1, asked = 0; asked < jobs; ++job) {
        const Memory before = MemoryOf(state_);
        const int rows = w->Files->StringGrid1->rowCount() - 2; // the files the table lists
        Kind kind = Cycle[std::size_t(job - 1) % Cycle.size()];
        int used = 0;
        for (const QByteArray& f : before.files)
            used += int(f.size());
        if (kind == Kind::Upload && Capacity - used < 2000 && rows > 0)
            kind = Kind::Removal;
        if (kind == Kind::Removal && (before.files.isEmpty() || rows < 1))
            kind = Kind::Upload;

        const int moveAfter = job % 5 == 3 ? int(moveRng.bounded(1, 60)) : 0;
        QVERIFY2(
            startModem(faults, quint64(seed) * 100000 + quint64(job), moveAfter),
            qPrintable(QStringLiteral("job %1: the modem did not start: %2").arg(job).arg(sim_->error())));
        // Each round is read from a fresh log.
        w->Memo1->clear();
        watch.clear();
        started = 0;
        moves = 0;
        std::vector<Intent> intents(1);
        Ask(kind, job, before, rows, &intents[0]);
        if (QTest::currentTestFailed())
            return;
        dropRefused(intents);
        ++asked;
        if ((kind == Kind::Upload || kind == Kind::Firmware) && ++candidates % 2 == 0 && asked < jobs) {
            const int at = int(pairRng.bounded(0, 7));
            QVERIFY(RunUntil([&] { return (started > 0 && moves >= at) || !watch.ends().isEmpty(); },
                             JobTimeoutMs, 1));
            intents.emplace_back();
            intents.back().second = true;
            Ask((candidates / 2) % 2 ? Kind::Refresh : Kind::Constants, job, before, rows, &intents.back());
            dropRefused(intents);
            ++asked;
            ++pairs;
        }
        const QString round =
            QStringLiteral("job %1 (%2%3)")
                .arg(job)
                .arg(KindName(kind))
                .arg(intents.size() > 1 ? QStringLiteral(", then ") + intents[1].name() : "");
        if (intents.empty()) {
            QVERIFY2(endJob(),
                     qPrintable(QStringLiteral("%1: the link or the modem did not stop").arg(round)));
            continue;
        }
        if (!watch.WaitForEnds(int(intents.size()), JobTimeoutMs)) {
            const QString kept = Keep(seed, job, round + QStringLiteral(" did not end"));
            QFAIL(qPrintable(QStringLiteral("%1 did not end (seed %2; trace and log in %3)")
                                 .arg(round)
                                 .arg(seed)
                                 .arg(kept)));
        }
        const QList<JobResult> results = watch.results();
        QVERIFY2(endJob(), qPrintable(QStringLiteral("%1: the link or the modem did not stop").arg(round)));
        // Every job of a round was asked for panel A: a change on B is a change on the wrong panel, and a job
        // that succeeded then succeeded there.
        cableMoves += stats_.value("cableMoves").toInt();
        const QJsonObject onB = stats_["panels"].toObject()["B"].toObject()["changes"].toObject();
        if (!onB.isEmpty()) {
            for (const JobResult& r : results)
                successOnWrongPanel += r.end == JobEnd::Done;
            wrong << QStringLiteral("%1: panel B carried out %2 (seed %3; trace and log in %4)")
                         .arg(round, QString::fromUtf8(QJsonDocument(onB).toJson(QJsonDocument::Compact)))
                         .arg(seed)
                         .arg(Keep(seed, job, round + QStringLiteral(": changes on panel B")));
            qInfo().noquote() << wrong.last();
        }
        // Jobs end one at a time, in the order asked.
        QCOMPARE(results.size(), qsizetype(intents.size()));
        for (std::size_t i = 0; i < intents.size(); ++i)
            QCOMPARE(results[qsizetype(i)].kind, intents[i].jobKind());
        const QStringList log = w.Log();
        pairsWaited += intents.size() > 1 && log.contains(Texts::JobWaits());
        const Memory after = MemoryOf(state_);
        const QJsonObject handled = stats_.value("commands").toObject();
        const int addFilesDone = handled.value("AddFile").toInt();
        const int removeFilesDone = handled.value("RemoveFile").toInt();
        for (const char* key : FaultKeys)
            injected[QString::fromLatin1(key)] += qint64(stats_.value(QLatin1String(key)).toDouble());
        injected["commandsTotal"] += qint64(stats_.value("commandsTotal").toDouble());

        // Each job that did not succeed: its own line, after the job before it ended and with no success
        // between. What such a job meant to change is not known; the rest of the memory must be exact.
        unsigned unknown = 0;
        Memory expected = before;
        int adds = 0;
        int removes = 0;
        qsizetype from = 0;
        int lastRan = -1;
        for (std::size_t i = 0; i < intents.size(); ++i) {
            const JobResult& r = results[qsizetype(i)];
            const qsizetype at = log.indexOf(r.line, from);
            if (r.end != JobEnd::Cancelled)
                lastRan = int(i);
            if (r.end == JobEnd::Done) {
                intents[i].apply(expected);
                adds += intents[i].addFiles;
                removes += intents[i].removeFiles;
            } else {
                QVERIFY2(at >= 0 && !log.mid(from, at - from).contains(Done),
                         qPrintable(QStringLiteral("%1: no error line for the end of its %2: %3")
                                        .arg(round, intents[i].name(), log.join(QStringLiteral(" | ")))));
                unknown |= intents[i].parts;
                if (addFilesDone > 1 || removeFilesDone > 1)
                    ++repeatedInErrors;
                qInfo().noquote()
                    << QStringLiteral("%1: %2 ended with: %3").arg(round, intents[i].name(), r.line);
            }
            if (at >= 0)
                from = at + 1;
        }

        // A difference is laid at the door of the finished job that was to change that part, else of the
        // last finished one.
        std::vector<QString> why(intents.size());
        const auto blame = [&](unsigned part, const QString& reason) {
            int j = -1;
            for (std::size_t i = 0; i < intents.size(); ++i)
                if (results[qsizetype(i)].end == JobEnd::Done &&
                    (j < 0 || !(intents[std::size_t(j)].parts & part)))
                    j = int(i);
            if (j >= 0 && why[std::size_t(j)].isEmpty())
                why[std::size_t(j)] = reason;
        };
        if (!(unknown & Files) && after.files != expected.files) {
            qsizetype differs = 0;
            while (differs < std::min(after.files.size(), expected.files.size()) &&
                   after.files[differs] == expected.files[differs])
                ++differs;
            blame(Files, QStringLiteral("the modem holds %1 files (%2), %3 expected, the first to differ is "
                                        "number %4")
                             .arg(after.files.size())
                             .arg(Describe(SimState::Files(state_)))
                             .arg(expected.files.size())
                             .arg(differs + 1));
        }
        if (!(unknown & Files) && (addFilesDone != adds || removeFilesDone != removes))
            blame(Files, QStringLiteral("AddFile carried out %1 times, RemoveFile %2 times")
                             .arg(addFilesDone)
                             .arg(removeFilesDone));
        if (!(unknown & Constants) && after.constants != expected.constants)
            blame(Constants, QStringLiteral("the modem's constants are %1, %2 expected")
                                 .arg(QString::fromLatin1(after.constants.toHex(' ')),
                                      QString::fromLatin1(expected.constants.toHex(' '))));
        if (!(unknown & Program) && after.program != expected.program)
            blame(Program, QStringLiteral("the modem's program differs from the one meant"));
        // The window shows the panel as the last job that ran read it: A, or B when the cable moved there (a
        // reading asks for no panel). A reading the move cut in two shows rows of both; it is counted, not
        // laid at a job's door: the changes above are what must never go wrong.
        const bool moved = stats_.value("cableMoves").toInt() > 0;
        if (lastRan >= 0 && results[lastRan].end == JobEnd::Done && moved) {
            const QJsonObject b = ReadJsonFile(dir_.filePath("b.json"));
            const bool showsA =
                TableShows(*w, SimState::Files(state_), Capacity) && PanelShows(*w, after.constants);
            const bool showsB =
                TableShows(*w, SimState::Files(b), Capacity) && PanelShows(*w, SimState::Constants(b));
            if (!showsA && !showsB) {
                ++readingsAcrossAMove;
                qInfo().noquote()
                    << QStringLiteral("%1: a reading across the move shows %2").arg(round, TableText(*w));
            }
        } else if (lastRan >= 0 && results[lastRan].end == JobEnd::Done) {
            if (!TableShows(*w, SimState::Files(state_), Capacity))
                blame(0, QStringLiteral("the table shows %1").arg(TableText(*w)));
            else if (!PanelShows(*w, after.constants))
                blame(0, QStringLiteral("the constants panel differs from the modem's constants %1")
                             .arg(QString::fromLatin1(after.constants.toHex(' '))));
        }

        for (std::size_t i = 0; i < intents.size(); ++i) {
            const Outcome outcome = results[qsizetype(i)].end != JobEnd::Done ? ErrorLine
                                    : why[i].isEmpty()                        ? Exact
                                                                              : WrongData;
            QList<int>& c = counts[intents[i].name()];
            c.resize(3);
            ++c[outcome];
            if (outcome != WrongData)
                continue;
            const QString detail =
                QStringLiteral("%1: %2 succeeded, but %3\n  AddFile: %4\n  RemoveFile: %5")
                    .arg(round, intents[i].name(), why[i],
                         TraceOf(trace_, QStringLiteral("AddFile")).join(QStringLiteral("\n    ")),
                         TraceOf(trace_, QStringLiteral("RemoveFile")).join(QStringLiteral("\n    ")));
            wrong << detail + QStringLiteral("\n  seed %1; trace and log in %2")
                                  .arg(seed)
                                  .arg(Keep(seed, job, detail));
            qInfo().noquote() << wrong.last();
        }
    }
    stall.stop();

    // One line per kind, read by scripts/soak.sh: kind, exact, error line, wrong data.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        qInfo().noquote() << QStringLiteral("soak-outcome %1 %2 %3 %4")
                                 .arg(it.key())
                                 .arg(it.value()[Exact])
                                 .arg(it.value()[ErrorLine])
                                 .arg(it.value()[WrongData]);
    // And one of what was injected, as name=count, added up over seeds by scripts/soak.sh.
    QStringList tally{QStringLiteral("commands=%1").arg(injected["commandsTotal"])};
    for (const char* key : FaultKeys)
        tally << QStringLiteral("%1=%2").arg(QLatin1String(key)).arg(injected[QString::fromLatin1(key)]);
    tally << QStringLiteral("engineStalls=%1").arg(engineStalls) << QStringLiteral("pairs=%1").arg(pairs)
          << QStringLiteral("pairsWaited=%1").arg(pairsWaited)
          << QStringLiteral("fileCommandsRepeatedInErrors=%1").arg(repeatedInErrors)
          << QStringLiteral("savesRefusedUnread=%1").arg(savesRefusedUnread)
          << QStringLiteral("cableMoves=%1").arg(cableMoves)
          << QStringLiteral("successOnWrongPanel=%1").arg(successOnWrongPanel)
          << QStringLiteral("readingsAcrossAMove=%1").arg(readingsAcrossAMove);
    qInfo().noquote() << QStringLiteral("soak-faults ") + tally.join(QLatin1Char(' '));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    // The run proves something only if every kind of fault was injected while jobs ran, and a second job
    // was asked while the first ran.
    for (const char* key : FaultKeys)
        QVERIFY2(injected[QString::fromLatin1(key)] > 0, key);
    QVERIFY(engineStalls > 0);
    QVERIFY(pairsWaited > 0);
    QVERIFY(cableMoves > 0);
    w_ = nullptr;
    sim_.reset();
}

int main(int argc, char** argv) {
    return RunWindowTest<TstFaultSoak>(argc, argv);
}
#include "tst_fault_soak.moc"
