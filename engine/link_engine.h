// The link engine: the session with its serial port and watchdog, on a thread of its own so that the
// modem's polls are answered whatever the window is painting. It has no widgets; what it sees goes to its
// reports object on the front end's thread, in order.
#pragma once

#include "engine/engine_reports.h"
#include "engine/link_session.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class TComm32;
class TrafficTap;

class LinkEngine final : public QObject, private SessionHost, private SessionEvents {
    Q_OBJECT
public:
    static constexpr int WatchdogMs = 10000;
    // Reports cross to the front end at most this often: waking the front end's thread for every reply
    // would have it compete with the link for the processors thousands of times a second. At 10 ms a
    // 255-file listing still woke it a few times while the link answered the modem, and on two processors
    // those wakes were the tail of the answers' times; at 25 ms the log and the table follow as closely
    // for the eye, and the window's longest pause stays under 50 ms.
    static constexpr int ReportEveryMs = 25;

    // Reports go to `reports` (which lives on the front end's thread); none are kept without one.
    explicit LinkEngine(EngineReports* reports = nullptr);
    ~LinkEngine() override;

    // On the engine's thread: makes the port and the watchdog there and starts the watchdog's count.
    void Start();
    // On the engine's thread: stops the watchdog and releases the port, then hands the engine back to
    // `owner` so it can be deleted there.
    void Stop(QThread* owner);

    LinkSession& session() { return session_; }
    const LinkSession& session() const { return session_; }
    TComm32* port() { return port_; }
    QTimer* watchdog() { return watchdog_; }

    // Reports are gathered and cross together, ReportEveryMs after the first of them, and never before
    // the poll that came with them has been answered. Work that lets another thread go on (a Call) sends
    // them at once.
    void FlushReports();

    // Service tools: on the engine's thread, before or after Start. Every byte the port writes and reads
    // also goes to `tap` (a traffic trace), which the engine keeps until Stop; null turns it off.
    void SetTrafficTap(std::unique_ptr<TrafficTap> tap);
    // Keeps the readings of jobs asked with a backup first; returns why it could not (empty: kept). Called
    // on the engine's thread.
    using BackupWriter = std::function<QString(const PanelReading&, const QString& port)>;
    void SetBackupWriter(BackupWriter writer) { backupWriter_ = std::move(writer); }

protected:
    bool event(QEvent* event) override;

private:
    // SessionHost
    bool OpenPort(const QString& name) override;
    void ClosePort() override;
    bool PortOpen() const override;
    bool HasPort() const override { return port_ != nullptr; }
    void RaiseRTS() override;
    bool WritePort(const std::uint8_t* data, int count) override;
    void RestartWatchdog() override;
    void StopWatchdog() override;
    std::int64_t NowMs() const override { return clock_.elapsed(); }
    QString OpenFailureReason(const QString& name) const override;
    QString OpenFailureRemedy(const QString& name) const override;
    QString WriteBackup(const PanelReading& reading, const QString& port) override {
        return backupWriter_ ? backupWriter_(reading, port) : QString();
    }
    // SessionEvents: each one becomes the reports object's signal of the same meaning, on its thread.
    void AddLog(const QString& text) override { Report(&EngineReports::logLine, text); }
    void SetQueueMaximum(int maximum) override { Report(&EngineReports::queueMaximum, maximum); }
    void SetQueuePosition(int position) override { Report(&EngineReports::queuePosition, position); }
    void FileCountRead(int count) override { Report(&EngineReports::fileCountRead, count); }
    void FileInfoRead(const FileInfo& info, bool readable) override {
        Report(&EngineReports::fileInfoRead, info, readable);
    }
    void FreeSpaceRead(int bytes) override { Report(&EngineReports::freeSpaceRead, bytes); }
    void ConstantsRead(const ConstantsValues& values) override {
        Report(&EngineReports::constantsRead, values);
    }
    void PanelRead(const PanelReading& reading) override { Report(&EngineReports::panelRead, reading); }
    void StatusText(const QString& text) override { Report(&EngineReports::statusText, text); }
    void JobStarted(std::uint64_t id, JobKind kind) override {
        Report(&EngineReports::jobStarted, quint64(id), kind);
    }
    void JobEnded(const JobResult& result) override { Report(&EngineReports::jobEnded, result); }
    // Keeps a copy of the values; the signal is emitted with them when the batch arrives.
    template <typename... Params, typename... Values>
    void Report(void (EngineReports::*signal)(Params...), const Values&... values) {
        if (reports_)
            pending_.push_back([signal, values...](EngineReports& r) { (r.*signal)(values...); });
    }
    // After each event: reports gathered by it go out with the next batch.
    void ScheduleReports();

    EngineReports* reports_;
    std::vector<std::function<void(EngineReports&)>> pending_;
    LinkSession session_{*this, *this};
    TComm32* port_ = nullptr;       // child, made on the engine's thread
    QTimer* watchdog_ = nullptr;    // child, made on the engine's thread
    QTimer* reportTimer_ = nullptr; // child, made on the engine's thread
    QElapsedTimer clock_;
    std::unique_ptr<TrafficTap> tap_; // outlives the port that calls it
    BackupWriter backupWriter_;
};
