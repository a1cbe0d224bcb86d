// The conversation with the modem, with no thread, no timer and no device of its own: link control, the
// command queue and the receive path, and the jobs: each one asked for, waiting its turn, started on a
// freshly checked panel, and ended exactly once. The engine runs it on the link's thread; tests drive it
// on a virtual line.
#pragma once

#include "device/constants.h"
#include "engine/job.h"
#include "filestore/file_list.h"
#include "link/command_queue.h"
#include "link/line_counters.h"
#include "link/link_hooks.h"
#include "link/message_types.h"
#include "link/reply_dispatcher.h"
#include "link/rx_scanner.h"
#include "service/panel_fingerprint.h"
#include "service/panel_profile.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// The serial port and the watchdog as the session sees them.
class SessionHost {
public:
    // Opens the named port (1,000,000 baud, 8O1); false when it cannot be opened, whatever the cause.
    virtual bool OpenPort(const QString& name) = 0;
    // The port's own close: discards what is pending, logs nothing.
    virtual void ClosePort() = 0;
    virtual bool PortOpen() const = 0;
    // False when the port object is gone (the program must be restarted).
    virtual bool HasPort() const = 0;
    virtual void RaiseRTS() = 0;
    virtual bool WritePort(const std::uint8_t* data, int count) = 0;
    // The 10-second watchdog: a fresh count, or off until the next restart.
    virtual void RestartWatchdog() = 0;
    virtual void StopWatchdog() = 0;
    virtual std::int64_t NowMs() const = 0;
    // Why the last OpenPort of `name` failed, in the user's words, and what usually helps; empty when
    // nothing more is known.
    virtual QString OpenFailureReason(const QString& name) const {
        Q_UNUSED(name);
        return {};
    }
    virtual QString OpenFailureRemedy(const QString& name) const {
        Q_UNUSED(name);
        return {};
    }
    // Keeps a complete reading of the panel on `port` as a backup; empty when it is kept, else why not in
    // the user's words. A host that keeps no backups takes every reading.
    virtual QString WriteBackup(const PanelReading& reading, const QString& port) {
        Q_UNUSED(reading);
        Q_UNUSED(port);
        return {};
    }

protected:
    ~SessionHost() = default;
};

// What the session reports, in the order it happens.
class SessionEvents {
public:
    virtual void AddLog(const QString& text) = 0;
    // The queue indicator: the commands of the running job and of those waiting.
    virtual void SetQueueMaximum(int maximum) = 0;
    virtual void SetQueuePosition(int position) = 0;
    // A refresh: the number of stored files, then each file's row (readable false: a reply too short to
    // read, which still holds its file's place), the free space, the constants.
    virtual void FileCountRead(int count) = 0;
    virtual void FileInfoRead(const FileInfo& info, bool readable) = 0;
    virtual void FreeSpaceRead(int bytes) = 0;
    virtual void ConstantsRead(const ConstantsValues& values) = 0;
    // A reading shown row by row above has completed with every part: the whole of it, once. A backup's
    // reading is not shown, and a refresh cut short is never reported here.
    virtual void PanelRead(const PanelReading& reading) = 0;
    // A refusal for the status bar ("Файл слишком большой").
    virtual void StatusText(const QString& text) = 0;
    virtual void JobStarted(std::uint64_t id, JobKind kind) = 0;
    virtual void JobEnded(const JobResult& result) = 0;

protected:
    ~SessionEvents() = default;
};

class LinkSession final : private LinkLog, private LinkPort, private ReplyHandlers, private FrameSink {
public:
    LinkSession(SessionHost& host, SessionEvents& events);
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    // A job for the panel on `port`: it starts now, or waits its turn behind the running one (which the
    // log says). Its id comes back with its start and its end.
    std::uint64_t Submit(JobRequest request, const QString& port);
    // Ends the running job and cancels those waiting, with the port closed: the port probe, leaving the
    // program, an interrupted command line. Nothing of them goes to whatever port opens next. It ends a
    // hold too.
    void Interrupt();
    // A command of several jobs (a command-line command, a workshop unit, a restore) holds its port from
    // its first job to its last: the port opens at the first job and stays open, and the holder's, between
    // its jobs (idle: polls get no answer, the watchdog rests), so no other program can take it in between.
    // A job for another port is refused while the hold lasts: it would have to close the holder's port. The
    // modem going silent closes the port as ever; the holder's next job opens it again. False when another
    // port is held or a job runs on another port.
    bool Hold(const QString& port);
    // Ends the hold: the port closes with the watchdog stopped now, or when the running job ends.
    void Release();
    bool Held() const { return held_; }
    bool Busy() const { return job_.has_value(); }
    std::optional<JobKind> RunningKind() const;
    int Waiting() const { return static_cast<int>(waiting_.size()); }
    // What the running job is doing now, read from its queue; nullopt when no job runs.
    std::optional<JobProgress> Progress() const;

    // Link control. OpenLink opens the named port if it is closed (RTS raised) and restarts the watchdog;
    // a port open under another name is closed first. True when the port is open afterwards.
    bool OpenLink(const QString& portName);
    // Closes the port if open and empties the queue.
    void CloseLink();
    // The watchdog's tick: "Модем не подключен!", the link closed, the jobs ended.
    void Timer1Timer();
    // The device went away (unplugged adapter): the link ends at once, as the watchdog would end it.
    void OnDeviceLost();
    // One received chunk.
    void ReceiveData(const std::uint8_t* Buffer, std::size_t BufferLength);
    // Probes the names in order with the link's own port, closed first and closed again at the end. A job
    // on the port is ended first: the probe takes the port from under it. The names that opened.
    QStringList ScanPorts(const QStringList& names);

    const CommandQueue& queue() const { return queue_; }
    const LineCounters& counters() const { return counters_; }
    const DeliveryGuard& guard() const { return dispatcher_.guard(); }
    bool LinkUp() const { return dispatcher_.LinkUp; }
    const QString& portName() const { return portName_; }

    // A gap this long with nothing read from the line, in the middle of a checked job, makes it confirm the
    // panel before anything more goes out. A working modem polls as soon as it has answered, and every
    // 20 ms when idle (the simulated one); a stalled modem holds a frame 20 to 80 ms with its polls going
    // on, and a stalled engine thread reads late by as long as it stalls (the soak's 60 ms). Moving a
    // cable to another panel takes seconds. A needless check costs one ReadConstants; a missed one could
    // write to another panel.
    static constexpr std::int64_t PollGapMs = 1000;
    // A reading a gap fell inside is begun again this often; after that it counts as cut, never as a panel.
    static constexpr int ReadingRestarts = 2;

    // Free bytes of the panel's store as last reported.
    std::int32_t FreeSpace = 10000;
    // The constants payload kept for the whole run: read requests carry what the last save left in it.
    ConstantsPayload ConstantsBuffer{};

private:
    // What a queued command's reply means to its job (the queue's tag).
    enum Step : std::uint8_t {
        Plain,         // nothing beyond its acknowledgement
        ListCount,     // a refresh: rebuild the list and read every file
        ListInfo,      // a refresh: one file's row
        ListFree,      // a refresh: the free space
        ListConstants, // a refresh: the constants
        ProbeCount,    // the store's count before the job changes it
        ProbeFree,     // an upload: the free space before it
        ProbeInfo,     // a removal: the file now at the index
        ConfirmAdd,    // an upload: the count after AddFile, before any data goes out
        VerifyBlock,   // a verify reply: the job stops at the first difference
    };

    struct Job {
        std::uint64_t id = 0;
        JobRequest request;
        QString port;
        // Filled as it runs.
        LineCounters countersAtStart;
        std::int64_t startMs = 0;
        bool awaitingPoll = false;          // Connect: the panel is read at the first poll
        std::optional<int> countBefore;     // ProbeCount
        std::optional<int> expectListCount; // a removal or erase, confirmed by the refresh's count
        int addsConfirmed = 0;              // uploads whose AddFile the count confirmed
        bool panelTouched = false;
        std::optional<int> mismatchOffset;
        std::optional<JobEnd> failure; // logged already; the job ends with it
        QString failureLine;
        bool backupReading = false; // the backup's reading runs before the job's own commands
        // The panel the job must find: the request's, as this session's own confirmed jobs changed it since
        // (nullopt: not checked), and the constants a write of this job may have left on it instead.
        std::optional<PanelFingerprint> panel;
        std::optional<ConstantsValues> written;
        bool writeSent = false; // a WriteConstants went out: the panel may hold `written` from then on
        bool confirmed = false; // the panel on the port was found to be that one
        std::optional<PanelMatch> mismatch;
        // The last reading shown, once complete; or a reading shown that has not completed.
        std::optional<PanelReading> reading;
        bool readingCut = false;
        // A reading under way (from its count to its constants), whether a gap in the polls fell inside it
        // (a cable moved then: its count and its rows may come from two panels), and how often it was begun
        // again for that.
        bool readingOpen = false;
        bool readingGap = false;
        int readingRestarts = 0;
        // The files the annual plans named when the job started (from the last complete reading of this
        // port); nullopt inside: no file. Empty when that reading is not known.
        std::optional<std::array<std::optional<QString>, 2>> planNames;
        bool repointed = false;
        QList<PlanMove> planMoves;
        QString reason, remedy; // why the port did not open
    };

    // FrameSink. What is left of a chunk once a job's end has closed the port belongs to no link: a poll
    // in it must not start the watchdog again, nor be answered.
    void DispatchFrame(FrameView frame) override {
        if (host_.PortOpen())
            dispatcher_.DispatchFrame(frame);
    }
    void EndOfChunk() override {
        if (host_.PortOpen())
            dispatcher_.EndOfChunk();
    }
    // LinkLog: the indicator counts the waiting jobs' commands too.
    void AddLog(const QString& text) override { events_.AddLog(text); }
    void SetQueueMaximum(int maximum) override { events_.SetQueueMaximum(maximum + waitingCommands_); }
    void SetQueuePosition(int position) override { events_.SetQueuePosition(position + waitingCommands_); }
    // LinkPort
    bool WritePort(const std::uint8_t* data, int count) override;
    // A held port's polls between jobs keep nothing alive: the watchdog rests until the next job.
    void RestartWatchdog() override {
        if (job_ || !held_)
            host_.RestartWatchdog();
    }
    std::int64_t NowMs() const override { return host_.NowMs(); }
    // ReplyHandlers
    void OnPoll() override;
    void OnHeadReply(std::uint8_t type, ReplyPayload payload) override;
    void OnHeadRetired() override;
    void OnHeadUnanswered() override;
    void OnStoreMismatch() override;
    void OnIdentityReply(ReplyPayload payload) override;

    bool Push(MsgType type, std::span<const std::uint8_t> payload = {}, Step step = Plain);
    bool Push(const QueuedCommand& prepared) { return queue_.PushCommand(prepared); }
    void StartJob(Job job);
    void StartNextJob();
    // Queues the job's first commands on an open link.
    void QueueJob();
    // A refusal that needs no panel: the reason, or empty.
    QString RefusalBeforeStart();
    // Ends the running job: its line (when not empty), what is left of its commands dropped, its report;
    // then the next waiting job starts, or the link closes.
    void EndJob(JobEnd end, const QString& line, bool log = true);
    // A failure found while the job's commands still run: its line now, a refresh behind it to show what
    // the panel holds, and the job ends with it once that has run.
    void FailAndRefresh(JobEnd end, const QString& line);
    // The modem is gone or does not answer: the running job's line, the link closed, the waiting jobs
    // cancelled, the watchdog off until the next successful open or the next Poll.
    void EndLink(JobEnd end, const QString& line);
    void CancelWaiting();
    JobResult ResultOf(const Job& job, JobEnd end, const QString& line) const;
    // Commands the waiting jobs will queue first, for the indicator.
    int InitialCommands(const JobRequest& request) const;
    void UpdateIndicator();
    // The port is closed: pacing starts afresh.
    void PortClosed();
    // A chunk arrived: a long gap before it may mean that another panel answers now.
    void NoteArrival();
    // The request's panel as this session's own confirmed jobs on `port` changed it since.
    PanelFingerprint Expected(const PanelFingerprint& asked, const QString& port) const;
    // The job has ended: its last reading continues the panel's line, or starts a new one.
    void FollowLineage(const Job& job, JobEnd end);
    // The panel on the port is not the job's: its line (naming both, and what the job may already have
    // changed on the first one), then a refresh to show the panel that is there, and the job ends.
    void EndOnOtherPanel(PanelMatch match, const QString& found);
    QString ChangesSoFar() const;

    // Job phases.
    void StartRefresh();
    void RequestStatus(std::optional<int> expectCount = std::nullopt);
    void OnListCount(ReplyPayload payload);
    void RequestFileInfos(int N);
    void OnListInfo(ReplyPayload payload);
    void OnListFree(ReplyPayload payload);
    void RequestConstants();
    void OnListConstants(ReplyPayload payload);
    void OnProbeCount(ReplyPayload payload);
    void OnProbeFree(ReplyPayload payload);
    void OnProbeInfo(ReplyPayload payload);
    void OnConfirmAdd(ReplyPayload payload);
    void OnVerifyBlock(ReplyPayload payload);
    void QueueBlocks(MsgType pass);
    // A complete reading has arrived (the constants came last): the backup, the plans' files.
    void OnReadingComplete();
    // The plans compared with the files they named when the job started; true when a constants write to
    // point them back was queued.
    bool FollowPlans();

    SessionHost& host_;
    SessionEvents& events_;
    LineCounters counters_;
    CommandQueue queue_{*this, *this};
    ReplyDispatcher dispatcher_{queue_, *this, *this, *this, counters_};
    RxScanner scanner_{*this, &counters_};
    QString portName_;
    std::optional<Job> job_;
    std::deque<Job> waiting_;
    PanelReading reading_;    // the refresh under way
    QString lastReadingPort_; // the last complete reading, and the port it came from
    std::optional<PanelReading> lastReading_;
    // Fingerprints of the panel on lineagePort_, oldest first, each read after a job that confirmed the
    // one before it was the same panel (or equal to it): a request made against any of them meant the
    // newest. A job that may have changed the panel without a complete reading after it ends the line.
    std::vector<PanelFingerprint> lineage_;
    QString lineagePort_;
    bool held_ = false;
    QString heldPort_;
    std::optional<std::int64_t> lastArrivalMs_; // the last chunk read since the port opened
    int waitingCommands_ = 0;
    std::uint64_t nextId_ = 1;
};
