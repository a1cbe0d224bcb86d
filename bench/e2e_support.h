// What the end-to-end benchmark measures with: a run of the simulated modem and its statistics, the
// figures of one job, the process's memory and CPU time, and a probe of the GUI thread's stalls.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace e2e {

constexpr double MicrosPerByte = 11.0; // 1,000,000 baud, 8O1: start, 8 data, parity, stop

[[noreturn]] inline void Fail(const QString& why) {
    std::fprintf(stderr, "bench_e2e: %s\n", why.toLocal8Bit().constData());
    std::exit(1);
}

// Kilobytes of one field of /proc/self/status.
inline long StatusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts the peak (VmHWM) again from the present size, so start-up transients do not count.
inline bool ResetPeakMemory() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// CPU time of this process so far: the host's own cost, which other loads on the machine barely change.
inline double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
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
    QString window; // "shown", "hidden", or "-" for the bare port
    bool paced = false;
    double wallMs = 0;   // from the command to the job's end
    double activeMs = 0; // from the modem's first byte to the job's end: the part the line governs
    double cpuMs = 0;    // the configurator's CPU time (user + system) during the job
    double stallMs = 0;  // the longest the GUI thread went without running its event loop
    long polls = 0;
    long commands = 0; // carried out by the modem
    long expected = 0; // commands the job queues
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

// Keeps the processors out of their idle states for as long as it lives (PM QoS, /dev/cpu_dma_latency,
// root only). A virtual machine's processor that halts when idle takes 50-100 us to wake, more than the
// whole answer costs: with it held awake, the figures show the program rather than the wake-up.
class ProcessorsAwake {
public:
    ProcessorsAwake() {
        fd_ = ::open("/dev/cpu_dma_latency", O_WRONLY);
        const std::int32_t zero = 0;
        if (fd_ >= 0 && ::write(fd_, &zero, sizeof zero) != sizeof zero) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~ProcessorsAwake() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ProcessorsAwake(const ProcessorsAwake&) = delete;
    ProcessorsAwake& operator=(const ProcessorsAwake&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The GUI thread's longest stall: a precise 1-ms timer on it notes the longest gap between its ticks.
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ && now - last_ > longest_)
                longest_ = now - last_;
            last_ = now;
        });
    }
    void Start() {
        longest_ = last_ = 0;
        clock_.start();
        timer_.start();
    }
    // The longest gap since Start, in milliseconds, less the timer's own millisecond.
    double Stop() {
        timer_.stop();
        return std::max(0.0, double(longest_) / 1e6 - 1.0);
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

} // namespace e2e
