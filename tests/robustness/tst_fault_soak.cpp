// Whole jobs of every kind against a modem and a line that lose, damage, cross and pile up frames, while
// the engine's thread is kept busy now and then: each job must end exact (success, and the modem holds
// what the job meant and the window shows it) or with an error line, never in success with wrong data.
// OSTRAND_SOAK_JOBS, OSTRAND_SOAK_SEED, OSTRAND_SOAK_RATE (probability of each fault),
// OSTRAND_SOAK_POLL_MS (the modem's poll period) and OSTRAND_SOAK_STALL_MS (the longest stall of the
// engine's thread) make longer or harsher runs; scripts/soak.sh runs them.
#include "robustness/job_support.h"

#include "filestore/file_type_name.h"

#include "support/modal.h"
#include "ui/vzEdit.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <array>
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

// Each delivery of `type` in the modem's trace, with the line after it (the reply as it left the modem).
QStringList TraceOf(const QByteArray& trace, const QString& type) {
    const QStringList lines = QString::fromLocal8Bit(trace).split(QLatin1Char('\n'));
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].contains(QStringLiteral("<- host %1 ").arg(type)))
            continue;
        out << lines[i].simplified();
        if (i + 1 < lines.size() && lines[i + 1].contains(QStringLiteral("-> host")))
            out << lines[i + 1].simplified();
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
    return w.Edit1->text() == Text(c.mid(1, std::min(byte(0), 20))) &&
           w.vzIntEdit2->Value() == int(std::int8_t(c[21])) &&
           w.vzIntEdit1->Value() == int(std::int16_t(byte(22) | (byte(23) << 8))) &&
           w.ComboBox1->currentIndex() == item(w.ComboBox1, byte(24)) &&
           w.ComboBox2->currentIndex() == item(w.ComboBox2, byte(25)) &&
           w.ComboBox3->currentIndex() == item(w.ComboBox3, byte(26));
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

} // namespace

class TstFaultSoak : public QObject {
    Q_OBJECT
private slots:
    void init() { RemoveSettings(); }
    void jobsUnderFaults();

private:
    bool startModem(const QStringList& faults, quint64 seed);
    bool endJob();

    QTemporaryDir dir_;
    std::unique_ptr<SimProcess> sim_;
    Window* w_ = nullptr;
    QJsonObject state_; // what the modem held when it was last stopped
    QJsonObject stats_; // what it counted in its last run
    QByteArray trace_;  // its last run's trace
};

// A modem run for one job: the memory the last run left, the same port path, a trace of every frame.
bool TstFaultSoak::startModem(const QStringList& faults, quint64 seed) {
    QStringList args = faults;
    args << "--seed" << QString::number(seed) << "--state" << dir_.filePath("state.json") << "--link"
         << dir_.filePath("modem") << "--trace";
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

void TstFaultSoak::jobsUnderFaults() {
    const int jobs = EnvInt("OSTRAND_SOAK_JOBS", 14);
    const quint32 seed = quint32(EnvInt("OSTRAND_SOAK_SEED", 1));
    const QString rate = qEnvironmentVariable("OSTRAND_SOAK_RATE", QStringLiteral("0.05"));
    const int maxStallMs = EnvInt("OSTRAND_SOAK_STALL_MS", 60);
    QVERIFY(dir_.isValid());
    const QStringList faults{"--corrupt", rate, "--lose-host", rate, "--drop",  rate,
                             "--noise",   rate, "--cross",     rate, "--burst", rate};

    Window w;
    w_ = &w;
    engine_access::JobWatch watch(w->engine);
    engine_access::SetWatchdogInterval(w->engine, WatchdogMs);
    // The first refresh, on a clean line, shows the panel the jobs start from.
    QVERIFY2(startModem({}, 1), qPrintable(sim_->error()));
    WriteSettings("[General]\nComPort=" + dir_.filePath("modem").toUtf8() + "\n");
    w->FormShow();
    QVERIFY(watch.WaitForEnds(1, JobTimeoutMs));
    QCOMPARE(watch.ends().first(), JobEnd::Done);
    QVERIFY(endJob());

    // The engine's thread made busy at random moments, as a loaded machine does: polls pile up meanwhile.
    QRandomGenerator stallRng(seed);
    int stalls = 0;
    QTimer stall;
    stall.setSingleShot(true);
    connect(&stall, &QTimer::timeout, this, [&] {
        const int ms = int(stallRng.bounded(5, maxStallMs + 1));
        w->engine.Post([ms](LinkEngine&) { QThread::msleep(ms); });
        ++stalls;
        stall.start(int(stallRng.bounded(20, 300)));
    });
    stall.start(0);

    QMap<QString, QList<int>> counts; // per kind: exact, error line, wrong data
    QMap<QString, qint64> injected;
    QStringList wrong;
    int repeatedInErrors = 0; // AddFile or RemoveFile carried out twice in jobs that ended in an error line
    for (int job = 1; job <= jobs; ++job) {
        const Memory before = MemoryOf(state_);
        const int rows = w->StringGrid1->rowCount() - 2; // the files the table lists
        Kind kind = Cycle[std::size_t(job - 1) % Cycle.size()];
        int used = 0;
        for (const QByteArray& f : before.files)
            used += int(f.size());
        if (kind == Kind::Upload && Capacity - used < 2000 && rows > 0)
            kind = Kind::Removal;
        if (kind == Kind::Removal && (before.files.isEmpty() || rows < 1))
            kind = Kind::Upload;

        QVERIFY2(
            startModem(faults, quint64(seed) * 100000 + quint64(job)),
            qPrintable(QStringLiteral("job %1: the modem did not start: %2").arg(job).arg(sim_->error())));
        // Each job is read from a fresh log.
        w->Memo1->clear();
        watch.clear();
        Memory expected = before;
        int addFiles = 0;
        int removeFiles = 0;
        switch (kind) {
        case Kind::Upload: {
            const Upload& u = Uploads[std::size_t(job / 7) % 4];
            const QByteArray data = RandomBytes(40 + job * 53 % 600, quint32(job));
            const QString path =
                WriteFile(dir_.filePath(QStringLiteral("план-%1%2").arg(job).arg(u.extension)), data);
            QVERIFY(!path.isEmpty());
            w->QueueFileUpload(path);
            expected.files << StoredFile(u.type, path, data);
            addFiles = 1;
            break;
        }
        case Kind::Constants: {
            // Only annual plans may be a plan: those of the files the window lists.
            QList<int> annual;
            for (int i = 0; i < w->ComboBox2->count(); ++i) {
                const QString type = w->GridCell(2, i + 1);
                if (type == FileTypeName(1) || type == FileTypeName(2))
                    annual << i;
            }
            const QString id = QStringLiteral("ПУЛЬТ-%1").arg(job % 10000, 4, 10, QLatin1Char('0'));
            const int correction = job * 37 % 256 - 128;
            const int offset = job * 15 - 600;
            const int plan1 = annual.isEmpty() ? -1 : annual[job % annual.size()];
            const int plan2 = annual.isEmpty() ? -1 : annual[(job + 1) % annual.size()];
            w->Edit1->setText(id);
            w->vzIntEdit2->SetValue(correction);
            w->vzIntEdit1->SetValue(offset);
            w->ComboBox1->setCurrentIndex(job % 2);
            w->ComboBox2->setCurrentIndex(plan1);
            w->ComboBox3->setCurrentIndex(plan2);
            w->N9->trigger();
            expected.constants = ConstantsBlock(id, correction, offset, job % 2, plan1, plan2);
            break;
        }
        case Kind::Removal: {
            // A job that ended in an error line may have left the table behind the store.
            const int r = 1 + job % int(std::min<qsizetype>(rows, before.files.size()));
            w->StringGrid1->setCurrentCell(r, 1);
            w->StringGrid1DblClick();
            expected.files.removeAt(r - 1);
            removeFiles = 1;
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
            expected.program.replace(0, written.size(), written);
            break;
        }
        case Kind::Refresh:
            w->ToolButton1Click();
            break;
        case Kind::Erase: {
            auto yes = modal::ClickButton(QStringLiteral("&Yes"));
            w->N8->trigger();
            QVERIFY(yes->answered);
            expected.files.clear();
            break;
        }
        }
        QVERIFY2(watch.WaitForEnds(1, JobTimeoutMs),
                 qPrintable(QStringLiteral("job %1 (%2) did not end").arg(job).arg(KindName(kind))));
        const JobEnd end = watch.ends().first();
        const QString endLine = watch.results().first().line;
        QVERIFY2(endJob(), qPrintable(QStringLiteral("job %1: the link or the modem did not stop").arg(job)));
        const QStringList log = w.Log();
        const Memory after = MemoryOf(state_);
        const QJsonObject handled = stats_.value("commands").toObject();
        const int addFilesDone = handled.value("AddFile").toInt();
        const int removeFilesDone = handled.value("RemoveFile").toInt();
        for (const char* key : {"repliesDropped", "framesCorrupted", "noiseBursts", "hostFramesLost",
                                "pollsCrossed", "pollBursts", "commandsTotal"})
            injected[QString::fromLatin1(key)] += qint64(stats_.value(QLatin1String(key)).toDouble());

        Outcome outcome = WrongData;
        QString why;
        if (end != JobEnd::Done) {
            // The end's own line, and no success before it.
            const qsizetype at = log.indexOf(endLine);
            QVERIFY2(at >= 0 && !log.mid(0, at).contains(Done),
                     qPrintable(QStringLiteral("job %1 (%2): no error line for its end: %3")
                                    .arg(job)
                                    .arg(KindName(kind), log.join(QStringLiteral(" | ")))));
            outcome = ErrorLine;
            if (addFilesDone > 1 || removeFilesDone > 1)
                ++repeatedInErrors;
            qInfo().noquote()
                << QStringLiteral("job %1 (%2) ended with: %3").arg(job).arg(KindName(kind), endLine);
        } else if (after != expected) {
            why = QStringLiteral("the modem holds %1 files (%2), %3 expected; constants %4, program %5")
                      .arg(after.files.size())
                      .arg(Describe(SimState::Files(state_)))
                      .arg(expected.files.size())
                      .arg(after.constants == expected.constants ? "as meant" : "differ")
                      .arg(after.program == expected.program ? "as meant" : "differs");
        } else if (addFilesDone != addFiles || removeFilesDone != removeFiles) {
            why = QStringLiteral("AddFile carried out %1 times, RemoveFile %2 times")
                      .arg(addFilesDone)
                      .arg(removeFilesDone);
        } else if (!TableShows(*w, SimState::Files(state_), Capacity)) {
            why = QStringLiteral("the table shows %1").arg(TableText(*w));
        } else if (!PanelShows(*w, after.constants)) {
            why = QStringLiteral("the constants panel differs from the modem's constants %1")
                      .arg(QString::fromLatin1(after.constants.toHex(' ')));
        } else {
            outcome = Exact;
        }
        QList<int>& c = counts[QString::fromLatin1(KindName(kind))];
        c.resize(3);
        ++c[outcome];
        if (outcome == WrongData) {
            const QString detail =
                QStringLiteral("job %1 (%2): success, but %3\n  AddFile: %4\n  RemoveFile: %5")
                    .arg(job)
                    .arg(KindName(kind), why,
                         TraceOf(trace_, QStringLiteral("AddFile")).join(QStringLiteral("\n    ")),
                         TraceOf(trace_, QStringLiteral("RemoveFile")).join(QStringLiteral("\n    ")));
            wrong << detail;
            qInfo().noquote() << detail;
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
    qInfo().noquote() << QStringLiteral(
                             "soak-faults %1 commands; %2 replies dropped, %3 frames corrupted, %4 noise "
                             "bursts, %5 host frames lost, %6 polls crossed, %7 poll bursts, %8 stalls; "
                             "file commands repeated in jobs that ended in an error line: %9")
                             .arg(injected["commandsTotal"])
                             .arg(injected["repliesDropped"])
                             .arg(injected["framesCorrupted"])
                             .arg(injected["noiseBursts"])
                             .arg(injected["hostFramesLost"])
                             .arg(injected["pollsCrossed"])
                             .arg(injected["pollBursts"])
                             .arg(stalls)
                             .arg(repeatedInErrors);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    // The run proves something only if every kind of fault was injected while jobs ran.
    for (const char* key :
         {"repliesDropped", "framesCorrupted", "noiseBursts", "hostFramesLost", "pollsCrossed", "pollBursts"})
        QVERIFY2(injected[QString::fromLatin1(key)] > 0, key);
    QVERIFY(stalls > 0);
    w_ = nullptr;
    sim_.reset();
}

int main(int argc, char** argv) {
    return RunWindowTest<TstFaultSoak>(argc, argv);
}
#include "tst_fault_soak.moc"
