// Whole jobs, end to end: the real configurator with its window shown on an X server (run it under
// xvfb-run, as bench/run_e2e.sh does), then hidden, against modem-sim on a pseudo-terminal, beside a bare
// QSerialPort answering the same modem: wall time, the host's poll-to-answer turnaround, the line-time
// bound of the bytes exchanged, the GUI thread's longest stall, the commands the modem carried out, memory.
#include "bench/e2e_support.h"
#include "device/firmware.h"
#include "link/frame.h"
#include "link/message_types.h"
#include "port/comm32.h"
#include "port/port_setting.h"
#include "service/backup_setting.h"
#include "ui/com_cfg.h"
#include "ui/file_table.h"
#include "ui/ostrand.h"
#include "ui/ostrand_application.h"
#include "ui/window_font.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QWindow>

#include <atomic>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace e2e;

namespace {

constexpr int PaceBaud = 1'000'000;
constexpr int JobTimeoutMs = 300'000;
constexpr int FirmwareSize = 65535;
constexpr int ListedFiles = 255;
constexpr int FloorAnswers = 4096;

// Goals of the whole program.
constexpr double GoalP50 = 50;
constexpr double GoalP99 = 250;
constexpr double GoalMax = 2000;
constexpr double GoalRatioOverFloor = 0.01;
constexpr double GoalStallMs = 50;
constexpr double GoalMemory = 1.2;

// The commands each job queues: a firmware image on an empty store (the reading that checks the panel is
// the one the window shows, both passes, then a refresh of no files), and a refresh of a full store.
constexpr long FirmwareCommands = 1 + 2 * ((FirmwareSize + 31) / 32) + 3;
constexpr long RefreshCommands = ListedFiles + 3;

// The configurator as the program entry makes it, its stored port the modem's pty.
class Configurator {
public:
    Configurator() {
        w_.ComCFGForm = new TComCFGForm(&w_);
        QObject::connect(w_.engine.reports(), &EngineReports::jobEnded, &w_, [this](const JobResult& r) {
            if (end_)
                return;
            end_ = clock_.nsecsElapsed();
            endedWell_ = r.end == JobEnd::Done;
            loop_.exit(endedWell_ ? 0 : 2);
        });
        clock_.start();
        // The first byte of each job, seen on the engine's thread before the link takes the chunk.
        w_.engine.Call([this](LinkEngine& e) {
            auto deliver = e.port()->OnReceiveData;
            e.port()->OnReceiveData = [this, deliver](const std::uint8_t* Buffer,
                                                      std::uint16_t BufferLength) {
                qint64 none = 0;
                firstByte_.compare_exchange_strong(none, clock_.nsecsElapsed());
                deliver(Buffer, BufferLength);
            };
        });
    }

    TForm1& w() { return w_; }

    // Through the store itself, so the other values kept beside the port (the backup switch) stay.
    static void StorePort(const QString& pty) {
        const std::unique_ptr<QSettings> store = OpenPortSettings();
        store->setValue(PortSettingKey, pty);
        store->sync();
        if (store->status() != QSettings::NoError)
            Fail(QStringLiteral("cannot write the settings"));
    }

    // Runs one job from its command to its end, which must be "Операция успешно завершена.".
    void Job(JobFigures& f, const std::function<void()>& command) {
        // Each job's log lines are its own.
        w_.Memo1->clear();
        firstByte_ = 0;
        end_ = 0;
        const LineCounters before = Counters();
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop_, [this] { loop_.exit(1); });
        timeout.start(JobTimeoutMs);
        stalls_.Start();
        const double cpuBegin = CpuMs();
        const qint64 begin = clock_.nsecsElapsed();
        try {
            command();
        } catch (const std::exception& e) {
            Fail(QString::fromUtf8(e.what()));
        }
        // The job may have ended within the command (the window's first showing runs its own events).
        const int rc = end_ ? (endedWell_ ? 0 : 2) : loop_.exec();
        f.stallMs = stalls_.Stop();
        if (rc != 0)
            Fail(f.name + QStringLiteral(": the job did not end well; log:\n") + w_.Memo1->toPlainText());
        if (!firstByte_)
            Fail(f.name + QStringLiteral(": no byte from the modem"));
        f.wallMs = double(end_ - begin) / 1e6;
        f.cpuMs = CpuMs() - cpuBegin;
        f.activeMs = double(end_ - firstByte_) / 1e6;
        const LineCounters after = Counters();
        sent_ = after.commandsSent - before.commandsSent;
        repeats_ = after.resends - before.resends + after.storeChecks - before.storeChecks;
        stale_ = after.stalePolls - before.stalePolls;
        if (w_.engine.Call([](LinkEngine& e) { return e.port()->Connected(); }))
            Fail(f.name + QStringLiteral(": the link stayed open"));
    }

    LineCounters Counters() {
        return w_.engine.Call([](LinkEngine& e) { return e.session().counters(); });
    }
    long sent() const { return long(sent_); }
    long repeats() const { return long(repeats_); }
    long stale() const { return long(stale_); }

private:
    TForm1 w_;
    QElapsedTimer clock_;
    QEventLoop loop_;
    StallProbe stalls_;
    std::atomic<qint64> firstByte_{0};
    qint64 end_ = 0;
    bool endedWell_ = false;
    std::int64_t sent_ = 0, repeats_ = 0, stale_ = 0;
};

// The floor: a bare QSerialPort that answers every Poll with one 42-byte block frame, with none of the
// configurator's code, measured by the same modem; its answer goes out by write() and flush(), or by a
// write(2) on the port's descriptor.
JobFigures Floor(const QString& simProgram, bool direct) {
    JobFigures f;
    f.name = direct ? QStringLiteral("bare port, write(2)") : QStringLiteral("bare port, flush()");
    f.window = QStringLiteral("-");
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
    f.expected = FloorAnswers;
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

// Shows the window and waits until the X server has it on screen.
void ShowAndWait(TForm1& w) {
    w.show();
    QElapsedTimer waited;
    waited.start();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!w.windowHandle() || !w.windowHandle()->isExposed())
        Fail(QStringLiteral("the window did not appear on the display"));
}

} // namespace

int main(int argc, char** argv) {
    // The user's figures come from a window on a real display; a never-shown or offscreen window paints
    // nothing and hides the cost that matters.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            Fail(QStringLiteral("no display: run it under xvfb-run, as bench/run_e2e.sh does"));
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    qunsetenv("QT_QPA_PLATFORMTHEME");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // The jobs are measured alone: the backup's reading in front of a firmware write is a refresh of its own.
    SetAutomaticBackupsEnabled(false);
    const QString simProgram = FindSim(argv[0]);
    std::unique_ptr<ProcessorsAwake> awake;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--awake") == 0)
            awake = std::make_unique<ProcessorsAwake>();
    if (awake && !awake->held())
        Fail(QStringLiteral("--awake needs to write /dev/cpu_dma_latency (root)"));

    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("ostrand"));
    TApplication::setFont(WindowFont());
    app.setQuitOnLastWindowClosed(false);
    TApplication::showExceptionHook = [](const QString& text) { Fail(QStringLiteral("error box: ") + text); };

    QTemporaryDir files;
    const QString image = WriteImage(files);
    Configurator c;
    TForm1& w = c.w();

    // Start-up: showing the window opens the link, and the modem's first poll refreshes the panel by itself.
    JobFigures startup;
    startup.name = QStringLiteral("start-up refresh");
    startup.window = QStringLiteral("shown");
    {
        Sim sim(simProgram);
        Configurator::StorePort(sim.Start({}));
        c.Job(startup, [&] { ShowAndWait(w); });
        startup.TakeStats(sim.Stop());
    }
    QCoreApplication::processEvents();
    const long idleKb = StatusKb("VmRSS:");
    const bool peakReset = ResetPeakMemory();

    struct Row {
        JobFigures f;
        long sent, repeats, stale;
    };
    std::vector<Row> rows;
    const auto run = [&](JobFigures f, const QStringList& simArgs, const std::function<void()>& command,
                         bool changesPanel) {
        // A change goes only to the panel the window shows, so the user has read this panel first. That
        // reading is not measured and runs on a twin modem of the same state, so the measured modem's
        // statistics stay the job's alone.
        if (changesPanel) {
            JobFigures read;
            read.name = f.name + QStringLiteral(": reading the panel first");
            Sim twin(simProgram);
            Configurator::StorePort(twin.Start(simArgs));
            w.LoadSettings();
            c.Job(read, [&] { w.ToolButton1Click(); });
            twin.Stop();
        }
        Sim sim(simProgram);
        Configurator::StorePort(sim.Start(simArgs));
        w.LoadSettings();
        c.Job(f, command);
        f.TakeStats(sim.Stop());
        rows.push_back({f, c.sent(), c.repeats(), c.stale()});
    };
    // Each job on a modem of its own, so its statistics are the job's alone: unpaced and paced with the
    // window shown, then unpaced with it hidden.
    for (const auto& [window, paced] :
         {std::pair{"shown", false}, std::pair{"shown", true}, std::pair{"hidden", false}}) {
        if (QString::fromLatin1(window) == "hidden")
            w.hide();
        QStringList pace;
        if (paced)
            pace << "--pace" << QString::number(PaceBaud);
        JobFigures flash;
        flash.name = QStringLiteral("firmware 65535 B");
        flash.window = QString::fromLatin1(window);
        flash.paced = paced;
        flash.expected = FirmwareCommands;
        run(
            flash, QStringList{"--empty"} + pace, [&] { w.QueueFirmware(image); }, true);
        JobFigures list;
        list.name = QStringLiteral("refresh 255 files");
        list.window = QString::fromLatin1(window);
        list.paced = paced;
        list.expected = RefreshCommands;
        run(
            list, QStringList{"--files", QString::number(ListedFiles)} + pace, [&] { w.ToolButton1Click(); },
            false);
        if (w.Files->Cell(1, ListedFiles).isEmpty())
            Fail(QStringLiteral("the refresh did not fill the table"));
    }
    const long peakKb = StatusKb("VmHWM:");
    // The goal's floor answers as the engine does, by write(2) on the descriptor (the engine must know what
    // the device took, see TComm32::Write); the flush() floor is printed beside it.
    const JobFigures floors[] = {Floor(simProgram, true), Floor(simProgram, false)};

    std::printf("ostrand end-to-end (modem-sim on a pseudo-terminal; line 1,000,000 baud 8O1 = %.0f us/byte; "
                "platform %s; processors %s)\n\n",
                MicrosPerByte, qgetenv("QT_QPA_PLATFORM").constData(), awake ? "held awake" : "free to idle");
    std::printf("%-20s %-6s %-5s %5s %5s %5s %7s %6s %8s %8s %8s %5s %5s %6s %7s %6s %6s %6s %7s %7s\n",
                "job", "window", "line", "polls", "cmds", "queued", "out B", "in B", "bound ms", "wall ms",
                "act ms", "p50", "p99", "max", "sum t ms", "ratio", "act/b", "cpu/c", "stall ms", "late ms");
    auto row = [](const JobFigures& f) {
        std::printf(
            "%-20s %-6s %-5s %5ld %5ld %5ld %7ld %6ld %8.1f %8.1f %8.1f %5ld %5ld %6ld %7.1f %6.3f %6.3f "
            "%6.1f %7.1f",
            f.name.toUtf8().constData(), f.window.toUtf8().constData(), f.paced ? "paced" : "pty", f.polls,
            f.commands, f.expected, f.bytesOut, f.bytesIn, f.boundMs(), f.wallMs, f.activeMs, f.p50, f.p99,
            f.max, f.sumMs, f.ratio(), f.wallRatio(), f.cpuPerCommandUs(), f.stallMs);
        if (f.paced)
            std::printf(" %7.1f\n", f.lateMs);
        else
            std::printf(" %7s\n", "-");
    };
    row(startup);
    for (const Row& r : rows)
        row(r.f);
    for (const JobFigures& f : floors)
        row(f);
    std::printf(
        "\nbound: (bytes out + bytes in) x 11 us. ratio: (bound + sum of turnarounds) / bound, unpaced "
        "runs,\n"
        "where the pty carries bytes at once and each turnaround (end of Poll to complete answer) is the\n"
        "host's share. act/b: active time (first byte from the modem to the job's end) / bound; paced, that "
        "is\n"
        "the job as it would run on the line. cmds: commands the modem carried out; queued: commands the "
        "job\n"
        "queues. stall: the longest the GUI thread went without running its event loop. late: how far the\n"
        "paced modem's own writes and reads ran behind their line times. cpu/c: the configurator's CPU time\n"
        "per command, us. The bare ports answer %d polls.\n\n",
        FloorAnswers);
    std::printf(
        "line counters per job (engine): commands sent, sent again or checked, polls left unanswered\n");
    for (const Row& r : rows)
        std::printf("  %-18s %-6s %-5s sent %ld, again %ld, unanswered polls %ld\n",
                    r.f.name.toUtf8().constData(), r.f.window.toUtf8().constData(),
                    r.f.paced ? "paced" : "pty", r.sent, r.repeats, r.stale);
    const LineCounters total = c.Counters();
    std::printf(
        "  whole run: %lld bytes skipped, %lld checksum failures, %lld unmatched replies, %lld frames of "
        "unused types\n\n",
        static_cast<long long>(total.bytesSkipped), static_cast<long long>(total.checksumFailures),
        static_cast<long long>(total.unmatchedReplies), static_cast<long long>(total.unusedTypes));
    std::printf(
        "memory: idle %ld kB (VmRSS after start-up), peak %ld kB (VmHWM during the jobs%s), x%.3f\n\n",
        idleKb, peakKb, peakReset ? ", reset after start-up" : ", since start", double(peakKb) / idleKb);

    // What the same job would give if every answer were as quick as the bare port's average one.
    const JobFigures& bare = floors[0];
    const double floorMeanUs = bare.sumMs * 1000.0 / double(bare.count);
    std::printf("goals (floor: the job's ratio with the bare port's mean turnaround by write(2), %.1f us):\n",
                floorMeanUs);
    for (const Row& r : rows) {
        const JobFigures& f = r.f;
        const double floorRatio = (f.boundMs() + double(f.count) * floorMeanUs / 1000.0) / f.boundMs();
        const bool exact = f.commands == f.expected && r.repeats == 0;
        if (!f.paced) {
            std::printf(
                "  %-18s %-6s p50 %ld <= %.0f us %s, p99 %ld <= %.0f us %s, max %ld <= %.0f us %s, ratio "
                "%.3f <= floor %.3f + %.2f %s, stall %.1f <= %.0f ms %s, commands %ld = %ld %s\n",
                f.name.toUtf8().constData(), f.window.toUtf8().constData(), f.p50, GoalP50,
                Mark(f.p50 <= GoalP50), f.p99, GoalP99, Mark(f.p99 <= GoalP99), f.max, GoalMax,
                Mark(f.max <= GoalMax), f.ratio(), floorRatio, GoalRatioOverFloor,
                Mark(f.ratio() <= floorRatio + GoalRatioOverFloor), f.stallMs, GoalStallMs,
                Mark(f.stallMs <= GoalStallMs), f.commands, f.expected, Mark(exact));
        } else {
            std::printf(
                "  %-18s %-6s paced act/bound %.3f (without the modem's own lateness %.3f), stall %.1f "
                "<= %.0f ms %s, commands %ld = %ld %s\n",
                f.name.toUtf8().constData(), f.window.toUtf8().constData(), f.wallRatio(),
                (f.activeMs - f.lateMs) / f.boundMs(), f.stallMs, GoalStallMs, Mark(f.stallMs <= GoalStallMs),
                f.commands, f.expected, Mark(exact));
        }
    }
    std::printf("  memory peak/idle %.3f <= %.1f %s\n", double(peakKb) / idleKb, GoalMemory,
                Mark(double(peakKb) / idleKb <= GoalMemory));
    return 0;
}
