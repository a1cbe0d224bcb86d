// A run of whole jobs against a modem that drops, damages and garbles frames: every job is judged against
// what the modem then holds. OSTRAND_SOAK_JOBS, OSTRAND_SOAK_SEED, OSTRAND_SOAK_RATE (probability of each
// fault), OSTRAND_SOAK_POLL_MS (the modem's poll period) and OSTRAND_SOAK_STALL_MS (the program's thread
// busy that long every tenth of a second, as a slow machine is) make longer or harsher runs.
#include "robustness/job_support.h"

#include "ui/vzEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QSet>
#include <QThread>

#include <array>
#include <memory>

using namespace robust;

namespace {

constexpr int Capacity = 16384;      // the simulated store's default size
constexpr int WatchdogMs = 2000;     // a stalled job ends in seconds, not tens of seconds
constexpr int JobTimeoutMs = 120000; // generous: a job that has not ended by then is stuck
constexpr int LinkClosedMs = 4 * WatchdogMs;

enum class Kind { Constants, Upload, Removal, Firmware };
const char* KindName(Kind k) {
    switch (k) {
    case Kind::Constants:
        return "constants";
    case Kind::Upload:
        return "upload";
    case Kind::Removal:
        return "removal";
    case Kind::Firmware:
        return "firmware";
    }
    return "?";
}

// (a) success and the modem holds what was sent; (b) an error line; (c) success but wrong data.
enum Outcome { Exact, ErrorLine, WrongData };

int EnvInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// Each delivery of `type` in the modem's trace, with the line after it: the reply as it left the modem
// (marked dropped or corrupted; a damaged signature or type shows as another type).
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

// How many different frames of `type` the modem received.
qsizetype DistinctDeliveries(const QByteArray& trace, const QString& type) {
    QSet<QString> frames;
    for (const QString& line : QString::fromLocal8Bit(trace).split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("<- host %1 ").arg(type)))
            frames.insert(line.section(QLatin1Char(':'), 1));
    return frames.size();
}

// The modem's store in short: each file's name, size, and whether its data was never written.
QString Describe(const QList<SimState::File>& files) {
    QStringList out;
    for (const SimState::File& f : files) {
        const QByteArray data = f.bytes.mid(5 + f.name.size() + 2);
        const bool unwritten = !data.isEmpty() && data.count(char(0xFF)) == data.size();
        out << QStringLiteral("%1 (%2 b.%3)")
                   .arg(Text(f.name).trimmed())
                   .arg(f.bytes.size())
                   .arg(unwritten ? QStringLiteral(", data never written") : QString());
    }
    return out.join(QStringLiteral("; "));
}

struct Upload {
    const char* extension;
    std::uint16_t type;
};
const Upload Uploads[] = {{".yp1", 2}, {".T2S", 1}, {".kts", 0x8000}, {".dat", 0}};

} // namespace

class TstFaultSoak : public QObject {
    Q_OBJECT
private slots:
    void init() { RemoveSettings(); }
    void jobsUnderFaults();

private:
    bool startModem(int job);
    bool stopModem();

    QTemporaryDir dir_;
    QString rate_;
    quint32 seed_ = 1;
    int pollMs_ = 0; // the modem's default unless set
    std::unique_ptr<SimProcess> sim_;
    Window* w_ = nullptr;
    QJsonObject state_;            // what the modem held when it was last stopped
    QByteArray trace_;             // the stopped modem's trace
    QMap<QString, qint64> faults_; // injected over the whole run
};

// The modem for one job: the faults with the job's own seed, the memory the last run left, the same port
// path, and a trace of every frame.
bool TstFaultSoak::startModem(int job) {
    sim_ = std::make_unique<SimProcess>(
        QStringList{"--corrupt", rate_, "--drop", rate_, "--noise", rate_, "--seed",
                    QString::number(quint64(seed_) * 100000 + quint64(job)), "--state",
                    dir_.filePath("state.json"), "--link", dir_.filePath("modem"), "--trace"});
    return sim_->start();
}

// Stops the modem, which writes its memory, and waits until the link is down (a finished job closed it;
// after an error line the watchdog does); keeps the memory and the trace.
bool TstFaultSoak::stopModem() {
    if (!sim_ || sim_->stop() != 0)
        return false;
    state_ = sim_->state();
    trace_ = sim_->errorOutput();
    const QJsonObject stats = sim_->stats();
    for (const char* key : {"commandsTotal", "repliesDropped", "framesCorrupted", "noiseBursts"})
        faults_[QString::fromLatin1(key)] += qint64(stats.value(QLatin1String(key)).toDouble());
    return RunUntil([&] { return !(*w_)->Comm321()->Connected(); }, LinkClosedMs);
}

void TstFaultSoak::jobsUnderFaults() {
    const int jobs = EnvInt("OSTRAND_SOAK_JOBS", 40);
    seed_ = quint32(EnvInt("OSTRAND_SOAK_SEED", 1));
    rate_ = qEnvironmentVariable("OSTRAND_SOAK_RATE", QStringLiteral("0.01"));
    pollMs_ = EnvInt("OSTRAND_SOAK_POLL_MS", 0);
    QVERIFY(dir_.isValid());

    Window w;
    w_ = &w;
    w->Timer1().setInterval(WatchdogMs);
    sim_ = std::make_unique<SimProcess>(
        QStringList{"--state", dir_.filePath("state.json"), "--link", dir_.filePath("modem"), "--seed", "1"});
    QVERIFY2(sim_->start(), qPrintable(sim_->error()));
    WriteSettings("[General]\nComPort=" + dir_.filePath("modem").toUtf8() + "\n");
    w->FormShow();
    QVERIFY(RunUntil([&] { return !JobEnd(w.Log()).isEmpty(); }, JobTimeoutMs));
    QCOMPARE(JobEnd(w.Log()), Done);
    QVERIFY(stopModem());
    faults_.clear(); // the first refresh ran without faults

    // A program that answers a poll later than the modem's poll period gets polled again meanwhile.
    QTimer stall;
    if (const int stallMs = EnvInt("OSTRAND_SOAK_STALL_MS", 0); stallMs > 0) {
        connect(&stall, &QTimer::timeout, this, [stallMs] { QThread::msleep(stallMs); });
        stall.start(100);
    }

    QMap<QString, QList<int>> counts; // per kind: (a), (b), (c)
    QStringList wrongCases;
    int repeatedHarmless = 0;
    int tableWrong = 0;
    for (int job = 1; job <= jobs; ++job) {
        QVERIFY2(
            startModem(job),
            qPrintable(QStringLiteral("job %1: the modem did not start: %2").arg(job).arg(sim_->error())));
        const QList<SimState::File> before = SimState::Files(state_);
        Kind kind = std::array{Kind::Constants, Kind::Upload, Kind::Removal, Kind::Firmware}[(job - 1) % 4];
        // Repeated uploads can fill the store in a long run: a full one gets a removal instead.
        int used = 0;
        for (const SimState::File& f : before)
            used += int(f.bytes.size());
        if (kind == Kind::Upload && (Capacity - used < 2000 || w->FreeSpace < 2000) &&
            w->StringGrid1->rowCount() >= 3)
            kind = Kind::Removal;
        if (kind == Kind::Removal && (before.isEmpty() || w->StringGrid1->rowCount() < 3))
            kind = Kind::Upload;

        // The log holds 4096 characters at most; each job is read from a fresh one.
        w->Memo1->clear();
        QList<QByteArray> expectedFiles = FileBytes(before);
        QByteArray expectedConstants;
        QByteArray image;
        QString commandType;
        qsizetype uploadBlocks = 0;
        switch (kind) {
        case Kind::Constants: {
            const int files = w->ComboBox2->count();
            w->Edit1->setText(QStringLiteral("ПУЛЬТ-%1").arg(job));
            w->vzIntEdit2->SetValue(job * 37 % 256 - 128);
            w->vzIntEdit1->SetValue(job * 15 - 600);
            w->ComboBox1->setCurrentIndex(job % 2);
            w->ComboBox2->setCurrentIndex(files ? job % files : -1);
            w->ComboBox3->setCurrentIndex(files ? (job + 1) % files : -1);
            w->N9->trigger();
            expectedConstants = QByteArray(reinterpret_cast<const char*>(w->ConstantsBuffer.data()) + 3, 27);
            break;
        }
        case Kind::Upload: {
            const Upload& u = Uploads[(job / 4) % 4];
            const QString path =
                WriteFile(dir_.filePath(QStringLiteral("план-%1%2").arg(job).arg(u.extension)),
                          RandomBytes(40 + job * 53 % 600, quint32(job)));
            QVERIFY(!path.isEmpty());
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            w->OpenLink();
            w->QueueFileUpload(path);
            w->AddLog(QStringLiteral("Добавление файла..."));
            const QByteArray data = f.readAll();
            expectedFiles << StoredFile(u.type, path, data);
            uploadBlocks = (data.size() + 31) / 32;
            commandType = QStringLiteral("AddFile");
            break;
        }
        case Kind::Removal: {
            const int r = 1 + job % (w->StringGrid1->rowCount() - 2);
            w->StringGrid1->setCurrentCell(r, 1);
            w->StringGrid1DblClick();
            if (r - 1 < expectedFiles.size())
                expectedFiles.removeAt(r - 1);
            commandType = QStringLiteral("RemoveFile");
            break;
        }
        case Kind::Firmware: {
            image = RandomBytes(2048 + (job % 3) * 517, quint32(job) + 7777);
            const QString path = WriteFile(dir_.filePath(QStringLiteral("main-%1.mts").arg(job)), image);
            QVERIFY(!path.isEmpty());
            w->OpenLink();
            w->QueueFirmware(path);
            w->RequestStatus();
            w->AddLog(QStringLiteral("Идет прошивка основной программы..."));
            break;
        }
        }
        QVERIFY2(RunUntil([&] { return !JobEnd(w.Log()).isEmpty(); }, JobTimeoutMs),
                 qPrintable(QStringLiteral("job %1 (%2) did not end").arg(job).arg(KindName(kind))));
        const QString end = JobEnd(w.Log());
        const QStringList logOfJob = w.Log();

        // The modem's memory is readable only once it has stopped.
        QVERIFY2(stopModem(), qPrintable(QStringLiteral("job %1: the modem did not stop cleanly").arg(job)));
        const QList<SimState::File> after = SimState::Files(state_);

        bool exact = false;
        switch (kind) {
        case Kind::Constants:
            exact = SimState::Constants(state_) == expectedConstants;
            break;
        case Kind::Upload:
        case Kind::Removal:
            exact = FileBytes(after) == expectedFiles;
            break;
        case Kind::Firmware:
            exact = SimState::Program(state_).left(image.size()) == image;
            break;
        }
        const Outcome outcome = end != Done ? ErrorLine : exact ? Exact : WrongData;
        QList<int>& c = counts[QString::fromLatin1(KindName(kind))];
        c.resize(3);
        ++c[outcome];

        const QStringList commandTrace = commandType.isEmpty() ? QStringList() : TraceOf(trace_, commandType);
        const qsizetype received = commandTrace.filter(QStringLiteral("<- host")).size();
        if (outcome == WrongData) {
            QString cause = QStringLiteral("%1 delivered %2 times").arg(commandType).arg(received);
            if (kind == Kind::Upload)
                cause += QStringLiteral(", %1 of %2 data blocks delivered")
                             .arg(DistinctDeliveries(trace_, QStringLiteral("WriteFileData")))
                             .arg(uploadBlocks);
            const QString detail =
                QStringLiteral("job %1 (%2): success logged, but the modem held %3 files, %4 "
                               "expected; %5:\n    %6\n  before: %7\n  after:  %8")
                    .arg(job)
                    .arg(KindName(kind))
                    .arg(after.size())
                    .arg(expectedFiles.size())
                    .arg(cause, commandTrace.join(QStringLiteral("\n    ")), Describe(before),
                         Describe(after));
            wrongCases << detail;
            qInfo().noquote() << detail;
            // Firmware and constants are verified by the modem, and a stale reply never retires a later block
            // of theirs; nothing of the file store is verified.
            QVERIFY2(kind == Kind::Upload || kind == Kind::Removal, qPrintable(detail));
        } else if (received > 1) {
            ++repeatedHarmless;
        }
        if (outcome == ErrorLine)
            qInfo().noquote()
                << QStringLiteral("job %1 (%2) ended with: %3").arg(job).arg(KindName(kind), end)
                << logOfJob.join(QStringLiteral(" | "));
        // The refresh that ends every job is not verified either: counted, not asserted.
        if (end == Done && !TableShows(*w, after, Capacity)) {
            ++tableWrong;
            qInfo().noquote()
                << QStringLiteral("job %1 (%2): success logged, but the table differs from the "
                                  "modem's store\n  table: %3\n  modem: %4\n    %5")
                       .arg(job)
                       .arg(KindName(kind))
                       .arg(TableText(*w), Describe(after),
                            TraceOf(trace_, QStringLiteral("GetFileInfo")).join(QStringLiteral("\n    ")));
        }
    }

    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        qInfo().noquote() << QStringLiteral("%1: (a) exact %2, (b) error line %3, (c) wrong data %4")
                                 .arg(it.key(), -9)
                                 .arg(it.value()[Exact])
                                 .arg(it.value()[ErrorLine])
                                 .arg(it.value()[WrongData]);
    qInfo().noquote() << QStringLiteral(
                             "%1 jobs, fault rate %2, seed %3, poll period %4; store commands "
                             "repeated without harm: %5; wrong data: %6; table wrong after success: %7")
                             .arg(jobs)
                             .arg(rate_)
                             .arg(seed_)
                             .arg(pollMs_ > 0 ? QStringLiteral("%1 ms").arg(pollMs_)
                                              : QStringLiteral("default"))
                             .arg(repeatedHarmless)
                             .arg(wrongCases.size())
                             .arg(tableWrong);
    qInfo().noquote() << QStringLiteral(
                             "modem: %1 commands handled, %2 replies dropped, %3 frames corrupted, "
                             "%4 noise bursts")
                             .arg(faults_["commandsTotal"])
                             .arg(faults_["repliesDropped"])
                             .arg(faults_["framesCorrupted"])
                             .arg(faults_["noiseBursts"]);
    // The run proves something only if faults were injected while jobs ran.
    QVERIFY(faults_["repliesDropped"] + faults_["framesCorrupted"] > 0);
    w_ = nullptr;
    sim_.reset();
}

int main(int argc, char** argv) {
    return RunWindowTest<TstFaultSoak>(argc, argv);
}
#include "tst_fault_soak.moc"
