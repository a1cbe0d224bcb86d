// Whole jobs, end to end: the configurator, headless, against modem-sim on a pseudo-terminal; wall time,
// the host's poll-to-answer turnaround, the line-time bound of the bytes exchanged, and memory.
#include "device/firmware.h"
#include "link/frame.h"
#include "link/message_types.h"
#include "port/comm32.h"
#include "ui/com_cfg.h"
#include "ui/ostrand.h"
#include "ui/ostrand_application.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double MicrosPerByte = 11.0; // 1,000,000 baud, 8O1: start, 8 data, parity, stop
constexpr int PaceBaud = 1'000'000;
constexpr int JobTimeoutMs = 300'000;
constexpr int FirmwareSize = 65535;
constexpr int ListedFiles = 255;
constexpr int FloorAnswers = 4096;
const QString Done = QStringLiteral("Операция успешно завершена.");

// Goals of the whole program.
constexpr double GoalP50 = 50;
constexpr double GoalP99 = 250;
constexpr double GoalRatio = 1.05;
constexpr double GoalMemory = 1.2;

[[noreturn]] void Fail(const QString& why) {
    std::fprintf(stderr, "bench_e2e: %s\n", why.toLocal8Bit().constData());
    std::exit(1);
}

// Kilobytes of one field of /proc/self/status.
long StatusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// CPU time of this process so far: the host's own cost, which other loads on the machine barely change.
double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Starts the peak (VmHWM) again from the present size, so start-up transients do not count.
bool ResetPeakMemory() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// One run of the simulated modem; its statistics are read after it has been stopped.
class Sim {
public:
    explicit Sim(const QString& program) : program_(program) {}
    ~Sim() { Stop(); }

    QString Start(QStringList args) {
        args << "--stats" << dir_.filePath("stats.json");
        process_.setStandardErrorFile(dir_.filePath("stderr.txt"));
        process_.start(program_, args);
        if (!process_.waitForStarted(10000))
            Fail(QStringLiteral("modem-sim did not start: ") + process_.errorString());
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000))
                Fail(QStringLiteral("modem-sim gave no pseudo-terminal"));
        return QString::fromLocal8Bit(process_.readLine()).trimmed();
    }

    QJsonObject Stop() {
        if (process_.state() == QProcess::NotRunning)
            return {};
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
            Fail(QStringLiteral("modem-sim did not stop"));
        }
        QFile f(dir_.filePath("stats.json"));
        if (!f.open(QIODevice::ReadOnly))
            Fail(QStringLiteral("modem-sim wrote no statistics"));
        return QJsonDocument::fromJson(f.readAll()).object();
    }

private:
    QString program_;
    QTemporaryDir dir_;
    QProcess process_;
};

struct JobFigures {
    QString name;
    bool paced = false;
    double wallMs = 0;    // from the command to the job's end
    double activeMs = 0;  // from the modem's first byte to the job's end: the part the line governs
    double commandMs = 0; // the command's own run, before the event loop can answer any Poll
    double cpuMs = 0;     // the configurator's CPU time (user + system) during the job
    long polls = 0;
    long commands = 0;
    long bytesOut = 0; // modem to host
    long bytesIn = 0;  // host to modem
    long count = 0;
    long p50 = 0;
    long p99 = 0;
    long max = 0;
    double sumMs = 0;  // the host's turnarounds added up
    double lateMs = 0; // paced: the modem's bytes behind their line times, added up

    double boundMs() const { return double(bytesOut + bytesIn) * MicrosPerByte / 1000.0; }
    // Unpaced, the pty carries bytes at once: the line's time is the bound, the host adds its turnarounds.
    double ratio() const { return (boundMs() + sumMs) / boundMs(); }
    double wallRatio() const { return activeMs / boundMs(); }
    // Paced: what is neither the line nor the host's turnarounds (the modem's own pacing and work).
    double restMs() const { return activeMs - boundMs() - sumMs; }
    double cpuPerCommandUs() const { return commands ? cpuMs * 1000.0 / double(commands) : 0; }

    void TakeStats(const QJsonObject& s) {
        polls = long(s.value("polls").toDouble());
        commands = long(s.value("commandsTotal").toDouble());
        bytesOut = long(s.value("bytesWritten").toDouble());
        bytesIn = long(s.value("bytesRead").toDouble());
        lateMs = s.value("paceLateMicros").toDouble() / 1000.0;
        const QJsonObject t = s.value("turnaroundMicros").toObject();
        count = long(t.value("count").toDouble());
        p50 = long(t.value("p50").toDouble());
        p99 = long(t.value("p99").toDouble());
        max = long(t.value("max").toDouble());
        sumMs = t.value("sum").toDouble() / 1000.0;
        if (bytesOut == 0 || bytesIn == 0)
            Fail(QStringLiteral("modem-sim reported no bytes for ") + name);
    }
};

// The configurator as the program entry makes it, never shown, its stored port the modem's pty.
class Configurator {
public:
    Configurator() {
        w_.ComCFGForm = new TComCFGForm(&w_);
        // First byte of each job, seen before the link takes the chunk.
        w_.Comm321()->OnReceiveData = [this](const std::uint8_t* Buffer, std::uint16_t BufferLength) {
            if (!firstByte_)
                firstByte_ = clock_.nsecsElapsed();
            w_.link.Comm321ReceiveData(Buffer, BufferLength);
        };
        QObject::connect(w_.Memo1, &QPlainTextEdit::textChanged, &w_, [this] {
            if (!end_ && w_.Memo1->toPlainText().contains(Done)) {
                end_ = clock_.nsecsElapsed();
                loop_.quit();
            }
        });
        clock_.start();
    }

    TForm1& w() { return w_; }

    static void StorePort(const QString& pty) {
        const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Velmora");
        QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("/Ostrand.conf"));
        if (!f.open(QIODevice::WriteOnly) || f.write("[General]\nComPort=" + pty.toUtf8() + "\n") < 0)
            Fail(QStringLiteral("cannot write the settings"));
    }

    // Runs one job from its command to "Операция успешно завершена.".
    void Job(JobFigures& f, const std::function<void()>& command) {
        // The log stops taking text when full; each job starts on an empty one.
        w_.Memo1->clear();
        firstByte_ = end_ = 0;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop_, [this] { loop_.exit(1); });
        timeout.start(JobTimeoutMs);
        const double cpuBegin = CpuMs();
        const qint64 begin = clock_.nsecsElapsed();
        try {
            command();
        } catch (const std::exception& e) {
            Fail(QString::fromUtf8(e.what()));
        }
        f.commandMs = double(clock_.nsecsElapsed() - begin) / 1e6;
        if (!end_ && loop_.exec() != 0)
            Fail(f.name + QStringLiteral(": the job did not end; log:\n") + w_.Memo1->toPlainText());
        if (!firstByte_)
            Fail(f.name + QStringLiteral(": no byte from the modem"));
        f.wallMs = double(end_ - begin) / 1e6;
        f.cpuMs = CpuMs() - cpuBegin;
        f.activeMs = double(end_ - firstByte_) / 1e6;
        // The link closes right after the job's end line.
        QCoreApplication::processEvents();
        if (w_.Comm321()->Connected())
            Fail(f.name + QStringLiteral(": the link stayed open"));
    }

private:
    TForm1 w_;
    QElapsedTimer clock_;
    QEventLoop loop_;
    qint64 firstByte_ = 0;
    qint64 end_ = 0;
};

// The floor: a bare QSerialPort that answers every Poll with one 42-byte block frame, with none of the
// configurator's code, measured by the same modem; its answer goes out by write() and flush(), or by a
// write(2) on the port's descriptor.
JobFigures Floor(const QString& simProgram, bool direct) {
    JobFigures f;
    f.name = direct ? QStringLiteral("bare port, write(2)") : QStringLiteral("bare port, flush()");
    Sim sim(simProgram);
    QSerialPort port;
    port.setPortName(sim.Start({"--empty"}));
    if (!port.open(QIODevice::ReadWrite))
        Fail(QStringLiteral("floor: cannot open the pty"));
    port.setBaudRate(1000000);
    port.setParity(QSerialPort::OddParity);

    std::uint8_t poll[MinTypedFrameSize];
    BuildFrame(TypeCode(MsgType::Poll), {}, poll);
    const QByteArray pollFrame(reinterpret_cast<const char*>(poll), sizeof poll);
    ProgramBlock block{};
    block[2] = ProgramBlockData;
    std::uint8_t answer[ProgramBlockLength + FrameOverhead];
    BuildFrame(TypeCode(MsgType::WriteProgram), block, answer);

    QByteArray pending;
    int answered = 0;
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 firstByte = 0;
    clock.start();
    QObject::connect(&port, &QSerialPort::readyRead, &loop, [&] {
        if (!firstByte)
            firstByte = clock.nsecsElapsed();
        pending += port.readAll();
        qsizetype at;
        while ((at = pending.indexOf(pollFrame)) >= 0 && answered < FloorAnswers) {
            pending.remove(0, at + pollFrame.size());
            if (!direct) {
                port.write(reinterpret_cast<const char*>(answer), sizeof answer);
                port.flush();
            } else if (::write(int(port.handle()), answer, sizeof answer) != sizeof answer) {
                Fail(QStringLiteral("floor: the answer did not go out whole"));
            }
            if (++answered == FloorAnswers)
                loop.quit();
        }
        if (pending.size() > pollFrame.size())
            pending.remove(0, pending.size() - pollFrame.size());
    });
    QTimer::singleShot(JobTimeoutMs, &loop, [&] { loop.exit(1); });
    const double cpuBegin = CpuMs();
    const int rc = loop.exec();
    f.cpuMs = CpuMs() - cpuBegin;
    if (rc != 0)
        Fail(QStringLiteral("floor: the modem stopped polling"));
    f.activeMs = f.wallMs = double(clock.nsecsElapsed() - firstByte) / 1e6;
    port.close();
    f.TakeStats(sim.Stop());
    return f;
}

QString WriteImage(const QTemporaryDir& dir) {
    QByteArray image(FirmwareSize, Qt::Uninitialized);
    QRandomGenerator rng(1);
    for (char& c : image)
        c = char(rng.bounded(256));
    const QString path = dir.filePath(QStringLiteral("main.mts"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(image) != image.size())
        Fail(QStringLiteral("cannot write the image"));
    return path;
}

QString FindSim(const char* argv0) {
    QString sim = qEnvironmentVariable("MODEM_SIM");
    if (sim.isEmpty()) // the benchmark lives in <build>/bench, the modem in <build>
        sim = QFileInfo(QString::fromLocal8Bit(argv0)).absoluteDir().filePath(QStringLiteral("../modem-sim"));
    if (!QFileInfo(sim).isExecutable())
        Fail(QStringLiteral("no modem-sim at ") + sim + QStringLiteral(" (build it, or set MODEM_SIM)"));
    return QFileInfo(sim).canonicalFilePath();
}

const char* Mark(bool met) {
    return met ? "ok" : "MISSED";
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString simProgram = FindSim(argv[0]);

    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("ostrand"));
    TApplication::setFont(TForm1::WindowFont());
    app.setQuitOnLastWindowClosed(false);
    TApplication::showExceptionHook = [](const QString& text) { Fail(QStringLiteral("error box: ") + text); };

    QTemporaryDir files;
    const QString image = WriteImage(files);
    Configurator c;
    TForm1& w = c.w();

    // 1. Start-up: the modem's first poll refreshes the panel by itself.
    JobFigures startup;
    startup.name = QStringLiteral("start-up refresh");
    {
        Sim sim(simProgram);
        Configurator::StorePort(sim.Start({}));
        c.Job(startup, [&] { w.FormShow(); });
        startup.TakeStats(sim.Stop());
    }
    QCoreApplication::processEvents();
    const long idleKb = StatusKb("VmRSS:");
    const bool peakReset = ResetPeakMemory();

    // 2.-5. Each job on a modem of its own, so its statistics are the job's alone.
    std::vector<JobFigures> jobs;
    for (const bool paced : {false, true}) {
        QStringList pace;
        if (paced)
            pace << "--pace" << QString::number(PaceBaud);
        JobFigures flash;
        flash.name = QStringLiteral("firmware 65535 B");
        flash.paced = paced;
        {
            Sim sim(simProgram);
            Configurator::StorePort(sim.Start(pace));
            w.LoadSettings();
            c.Job(flash, [&] {
                w.OpenLink();
                w.QueueFirmware(image);
                w.RequestStatus();
            });
            flash.TakeStats(sim.Stop());
        }
        jobs.push_back(flash);

        JobFigures list;
        list.name = QStringLiteral("refresh 255 files");
        list.paced = paced;
        {
            Sim sim(simProgram);
            Configurator::StorePort(sim.Start(QStringList{"--files", QString::number(ListedFiles)} + pace));
            w.LoadSettings();
            c.Job(list, [&] { w.ToolButton1Click(); });
            list.TakeStats(sim.Stop());
        }
        if (w.GridCell(1, ListedFiles).isEmpty())
            Fail(QStringLiteral("the refresh did not fill the table"));
        jobs.push_back(list);
    }
    const long peakKb = StatusKb("VmHWM:");
    const JobFigures floors[] = {Floor(simProgram, false), Floor(simProgram, true)};

    std::printf(
        "ostrand end-to-end (modem-sim on a pseudo-terminal; line 1,000,000 baud 8O1 = %.0f us/byte)\n\n",
        MicrosPerByte);
    std::printf("%-20s %-5s %5s %5s %6s %6s %8s %7s %8s %8s %5s %5s %6s %7s %6s %6s %6s %7s %7s\n", "job",
                "line", "polls", "cmds", "out B", "in B", "bound ms", "cmd ms", "wall ms", "act ms", "p50",
                "p99", "max", "sum t ms", "ratio", "act/b", "cpu/c", "rest ms", "late ms");
    auto row = [](const JobFigures& f) {
        std::printf("%-20s %-5s %5ld %5ld %6ld %6ld %8.1f %7.1f %8.1f %8.1f %5ld %5ld %6ld %7.1f %6.3f %6.3f "
                    "%6.1f",
                    f.name.toUtf8().constData(), f.paced ? "paced" : "pty", f.polls, f.commands, f.bytesOut,
                    f.bytesIn, f.boundMs(), f.commandMs, f.wallMs, f.activeMs, f.p50, f.p99, f.max, f.sumMs,
                    f.ratio(), f.wallRatio(), f.cpuPerCommandUs());
        if (f.paced)
            std::printf(" %7.1f %7.1f\n", f.restMs(), f.lateMs);
        else
            std::printf(" %7s %7s\n", "-", "-");
    };
    row(startup);
    for (const JobFigures& f : jobs)
        row(f);
    for (const JobFigures& f : floors)
        row(f);
    std::printf(
        "\nbound: (bytes out + bytes in) x 11 us. ratio: (bound + sum of turnarounds) / bound, unpaced "
        "runs,\n"
        "where the pty carries bytes at once and each turnaround (end of Poll to complete answer) is the\n"
        "host's share. act/b: active time (first byte from the modem to the job's end) / bound; paced,\n"
        "that is the job as it would run on the line. rest: paced active time less bound and turnarounds;\n"
        "late: how far the modem's own paced writes and reads ran behind their line times (it competes for\n"
        "the CPU). cpu/c: the configurator's CPU time per command, us. The bare ports answer %d polls.\n\n",
        FloorAnswers);
    std::printf(
        "memory: idle %ld kB (VmRSS after start-up), peak %ld kB (VmHWM during the jobs%s), x%.3f\n\n",
        idleKb, peakKb, peakReset ? ", reset after start-up" : ", since start", double(peakKb) / idleKb);

    // What the same job would give if every answer were as quick as the bare port's average one.
    const JobFigures& bare = floors[0];
    const double floorMeanUs = bare.sumMs * 1000.0 / double(bare.count);
    std::printf("goals (floor: the job's ratio with the bare port's mean turnaround, %.1f us):\n",
                floorMeanUs);
    for (const JobFigures& f : jobs) {
        const double floorRatio = (f.boundMs() + double(f.count) * floorMeanUs / 1000.0) / f.boundMs();
        if (!f.paced) {
            std::printf(
                "  %-18s turnaround p50 %ld <= %.0f us %s, p99 %ld <= %.0f us %s, ratio %.3f <= %.2f %s"
                " (floor %.3f)\n",
                f.name.toUtf8().constData(), f.p50, GoalP50, Mark(f.p50 <= GoalP50), f.p99, GoalP99,
                Mark(f.p99 <= GoalP99), f.ratio(), GoalRatio, Mark(f.ratio() <= GoalRatio), floorRatio);
        } else {
            std::printf("  %-18s paced act/bound %.3f <= %.2f %s; without the modem's own lateness %.3f\n",
                        f.name.toUtf8().constData(), f.wallRatio(), GoalRatio,
                        Mark(f.wallRatio() <= GoalRatio), (f.activeMs - f.lateMs) / f.boundMs());
        }
    }
    std::printf("  memory peak/idle %.3f <= %.1f %s\n", double(peakKb) / idleKb, GoalMemory,
                Mark(double(peakKb) / idleKb <= GoalMemory));
    return 0;
}
