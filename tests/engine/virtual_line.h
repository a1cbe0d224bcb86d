// The link session and simulated modems joined by a virtual line with a virtual clock: no thread, no
// pseudo-terminal, no waiting. Every frame on the line is numbered, so a fault can be put on any one of
// them and the same schedule replays exactly. Each port name can lead to a panel of its own, and the
// cable behind a port can be moved to another panel: the bytes on the wire are cut, no modem polls for a
// while, then the other one does.
#pragma once

#include "engine/link_session.h"
#include "link/message_types.h"
#include "sim/modem_protocol.h"
#include "sim/panel_device.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vline {

using Micros = std::int64_t;

enum class Fault {
    None,
    ReplyLost,       // a modem frame (reply) never reaches the host
    ReplyCorrupted,  // a modem frame (reply) arrives with one byte damaged
    HostFrameLost,   // a host frame arrives damaged, so the modem drops it
    Crossing,        // the modem's re-poll goes out just before the host's frame reaches it
    DoubleCrossing,  // two re-polls go out before the host's frame reaches the modem
    ModemStall,      // the modem takes the host's frame only after a while, its poll timer firing meanwhile:
                     // stale polls reach the host in reads of their own, the frame's reply after them
    StalePolls,      // the host is busy for a while: several polls wait unread and arrive in one read
    StalePollsApart, // the same, but the host then reads the waiting polls one at a time
    // On a reply: the modem has carried out the frame, and the cable is pulled before its reply goes out.
    // On a host frame: the cable is pulled as the frame goes out, so no modem takes it. Either way, after
    // a gap with no polls, the panel given to MoveCableTo answers on the port (CableReplugged: the same).
    CableMoved,
    CableReplugged,
};

inline const char* FaultName(Fault f) {
    switch (f) {
    case Fault::None:
        return "none";
    case Fault::ReplyLost:
        return "reply lost";
    case Fault::ReplyCorrupted:
        return "reply corrupted";
    case Fault::HostFrameLost:
        return "host frame lost";
    case Fault::Crossing:
        return "crossing poll";
    case Fault::DoubleCrossing:
        return "two crossing polls";
    case Fault::ModemStall:
        return "modem stall";
    case Fault::StalePolls:
        return "stale polls";
    case Fault::StalePollsApart:
        return "stale polls read apart";
    case Fault::CableMoved:
        return "cable moved to another panel";
    case Fault::CableReplugged:
        return "cable pulled and plugged in again";
    }
    return "?";
}

// Decides, for the n-th frame of each kind, which fault befalls it.
struct FaultPlan {
    // Replies of the modem, numbered from 0 in the order it sends them.
    std::function<Fault(int)> onReply = [](int) { return Fault::None; };
    // Frames of the host, numbered in the order the host writes them.
    std::function<Fault(int)> onHostFrame = [](int) { return Fault::None; };
    // Polls of the modem, numbered in the order it sends them.
    std::function<Fault(int)> onPoll = [](int) { return Fault::None; };
};

// The line's timing: 1,000,000 baud 8O1 (11 µs a byte), a modem that re-polls every 20 ms while it waits.
struct Timing {
    Micros byteTime = 11;
    Micros pollPeriod = 20'000;
    Micros modemWork = 100;      // from a command's last byte to the first byte of its reply
    Micros pollAfterReply = 0;   // how long after its reply the modem polls again (a frame that comes
                                 // meanwhile is carried out first)
    Micros crossingGap = 300;    // a crossing poll goes out this long before the modem takes the frame
    Micros hostStall = 65'000;   // a busy host reads nothing for this long: three re-polls pile up
    Micros modemStall = 65'000;  // a stalled modem takes a frame this late: three re-polls go out first
    Micros cableGap = 2'000'000; // no polls while a cable is moved from one panel to another
};

class VirtualLine final : private SessionHost, private SessionEvents {
public:
    // `device` answers on every port not given a panel of its own with AddPanel.
    explicit VirtualLine(PanelDevice& device, FaultPlan plan = {}, Timing timing = {})
        : plan_(std::move(plan)), timing_(timing) {
        defaultPanel_ = &PanelFor(device);
    }

    void AddPanel(const QString& port, PanelDevice& device) { byPort_[port] = &PanelFor(device); }
    // The modem behind a port (the default panel's for a port without one of its own).
    ModemProtocol& ModemOn(const QString& port) { return On(port).modem; }
    // The panel a CableMoved fault moves the cable to.
    void MoveCableTo(PanelDevice& device) { movedTo_ = &PanelFor(device); }
    // Moves the cable behind `port` to `device` now: what is on the wire is lost, and the panel polls
    // after the cable gap.
    void MoveCable(const QString& port, PanelDevice& device) {
        if (portOpen_ && port == openPort_) {
            Unplug(PanelFor(device));
            return;
        }
        byPort_[port] = &PanelFor(device);
        pluggedAt_ = now_ + timing_.cableGap;
    }
    // Commands that change a panel (by the message table) that this one carried out.
    int ChangesOn(const PanelDevice& device) const {
        for (const auto& p : panels_)
            if (&p->device == &device)
                return p->changes;
        return 0;
    }
    // What the backup keeper says to a reading (empty: kept), and the readings it kept.
    QString backupError;
    QList<PanelReading> backups;
    // The port names that open; every other name fails to open.
    void OnlyPorts(const QStringList& names) { openable_ = names; }

    LinkSession& session() { return session_; }
    // From here on the plan decides the faults, frames counted from 0 again.
    void Arm() {
        armed_ = true;
        hostFrames_ = replies_ = polls_ = 0;
        sent_.clear();
    }
    int hostFrames() const { return hostFrames_; }
    int replies() const { return replies_; }
    int polls() const { return polls_; }
    Micros now() const { return now_; }
    bool portOpen() const { return portOpen_; }
    bool watchdogRunning() const { return watchdogAt_.has_value(); }
    const QStringList& log() const { return log_; }
    const std::vector<JobResult>& ends() const { return ends_; }
    const std::vector<std::uint64_t>& starts() const { return starts_; }
    // Commands the modem carried out, by type code, on every panel.
    const std::map<int, int>& carriedOut() const { return carriedOut_; }
    // The file list as the last refresh reported it.
    const QList<FileInfo>& files() const { return files_; }
    std::optional<int> freeReported() const { return freeReported_; }
    std::optional<ConstantsValues> constantsReported() const { return constants_; }
    const QStringList& statusTexts() const { return status_; }
    // Every whole reading reported, in order.
    const QList<PanelReading>& readings() const { return readings_; }
    // How often a port was opened (the probe's opens included).
    int opens() const { return opens_; }
    // Every frame the host wrote since Arm, when asked to keep them.
    bool keepSent = false;
    const QList<QByteArray>& sent() const { return sent_; }
    // Called with the job's id when a job starts and when it ends (memory snapshots).
    std::function<void(std::uint64_t)> onJobStart = [](std::uint64_t) {};
    std::function<void(const JobResult&)> onJobEnd = [](const JobResult&) {};

    // Runs the line until `done` holds or `limit` of virtual time has passed; false on the limit.
    bool RunUntil(const std::function<bool()>& done, Micros limit = 120'000'000) {
        const Micros end = now_ + limit;
        while (!done()) {
            const std::optional<Micros> next = NextEvent();
            if (!next || *next > end)
                return false;
            now_ = *next;
            Step();
        }
        return true;
    }
    // Runs until n jobs have ended (counted from the start of the run).
    bool RunToJobEnd(std::size_t n, Micros limit = 120'000'000) {
        return RunUntil([&] { return ends_.size() >= n; }, limit);
    }
    // Runs for a stretch of virtual time.
    void RunFor(Micros span) {
        RunUntil([] { return false; }, span);
    }

private:
    struct Delivery {
        Micros at;
        QByteArray bytes;
    };
    struct Panel {
        explicit Panel(PanelDevice& d) : device(d), modem(d) {}
        PanelDevice& device;
        ModemProtocol modem;
        int changes = 0;
    };

    // One modem per panel, whichever port its cable is on.
    Panel& PanelFor(PanelDevice& device) {
        for (const auto& p : panels_)
            if (&p->device == &device)
                return *p;
        panels_.push_back(std::make_unique<Panel>(device));
        return *panels_.back();
    }
    Panel& On(const QString& port) {
        const auto it = byPort_.find(port);
        return it == byPort_.end() ? *defaultPanel_ : *it->second;
    }
    Panel& Current() { return On(openPort_); }

    // The cable behind the open port is pulled now and goes to `to`: bytes on the wire are cut (what has
    // fully arrived at the host stays there), and nothing polls until the gap has passed.
    void Unplug(Panel& to) {
        toModem_.clear();
        crossingAt_.clear();
        std::erase_if(toHost_, [&](const Delivery& d) { return d.at > now_; });
        byPort_[openPort_] = &to;
        pluggedAt_ = now_ + timing_.cableGap;
        nextPollAt_ = pluggedAt_;
    }

    // SessionHost
    bool OpenPort(const QString& name) override {
        if (!openable_.isEmpty() && !openable_.contains(name))
            return false;
        portOpen_ = true;
        openPort_ = name;
        ++opens_;
        // The modem notices the open and polls at once (once a cable being moved is in).
        nextPollAt_ = std::max(now_, pluggedAt_);
        return true;
    }
    void ClosePort() override {
        portOpen_ = false;
        toHost_.clear();
        toModem_.clear();
        crossingAt_.clear();
        nextPollAt_.reset();
        readApart_ = false;
    }
    bool PortOpen() const override { return portOpen_; }
    bool HasPort() const override { return true; }
    void RaiseRTS() override {}
    bool WritePort(const std::uint8_t* data, int count) override {
        if (!portOpen_)
            return false;
        QByteArray frame(reinterpret_cast<const char*>(data), count);
        const Fault fault = armed_ ? plan_.onHostFrame(hostFrames_) : Fault::None;
        ++hostFrames_;
        if (keepSent && armed_)
            sent_ << frame;
        if (now_ < pluggedAt_)
            return true; // no modem on the cable
        if (fault == Fault::CableMoved || fault == Fault::CableReplugged) {
            Unplug(fault == Fault::CableMoved && movedTo_ ? *movedTo_ : Current());
            return true;
        }
        const Micros lineFree = std::max(now_, toModemFree_);
        toModemFree_ = lineFree + Micros(count) * timing_.byteTime;
        if (fault == Fault::HostFrameLost)
            return true;
        Micros at = toModemFree_;
        if (fault == Fault::Crossing || fault == Fault::DoubleCrossing) {
            // The modem's re-poll timer fires just before our frame has fully arrived.
            crossingAt_.insert(toModemFree_ - timing_.crossingGap);
            if (fault == Fault::DoubleCrossing)
                crossingAt_.insert(toModemFree_ - timing_.crossingGap / 2);
            toModemFree_ += timing_.crossingGap;
            at = toModemFree_;
        }
        if (fault == Fault::ModemStall)
            at += timing_.modemStall;
        // The modem takes frames in order: none before one that waits in its stalled receiver.
        if (!toModem_.empty())
            at = std::max(at, toModem_.back().at);
        toModem_.push_back({at, frame});
        return true;
    }
    QString WriteBackup(const PanelReading& reading, const QString&) override {
        if (backupError.isEmpty())
            backups << reading;
        return backupError;
    }
    void RestartWatchdog() override { watchdogAt_ = now_ + 10'000'000; }
    void StopWatchdog() override { watchdogAt_.reset(); }
    std::int64_t NowMs() const override { return now_ / 1000; }

    // SessionEvents
    void AddLog(const QString& text) override { log_ << text; }
    void SetQueueMaximum(int) override {}
    void SetQueuePosition(int) override {}
    void FileCountRead(int) override { files_.clear(); }
    void FileInfoRead(const FileInfo& info, bool readable) override {
        if (readable)
            files_ << info;
    }
    void FreeSpaceRead(int bytes) override { freeReported_ = bytes; }
    void ConstantsRead(const ConstantsValues& values) override { constants_ = values; }
    void PanelRead(const PanelReading& reading) override { readings_ << reading; }
    void StatusText(const QString& text) override { status_ << text; }
    void JobStarted(std::uint64_t id, JobKind) override {
        starts_.push_back(id);
        onJobStart(id);
    }
    void JobEnded(const JobResult& result) override {
        ends_.push_back(result);
        onJobEnd(result);
    }

    std::optional<Micros> NextEvent() const {
        std::optional<Micros> next;
        const auto consider = [&](std::optional<Micros> t) {
            if (t && (!next || *t < *next))
                next = std::max(*t, now_);
        };
        if (!toModem_.empty())
            consider(toModem_.front().at);
        if (!crossingAt_.empty())
            consider(*crossingAt_.begin());
        if (!toHost_.empty())
            consider(std::max(toHost_.front().at, hostBusyUntil_));
        if (portOpen_)
            consider(nextPollAt_);
        consider(watchdogAt_);
        return next;
    }

    void Step() {
        if (watchdogAt_ && *watchdogAt_ <= now_) {
            watchdogAt_.reset();
            session_.Timer1Timer();
            return;
        }
        if (!crossingAt_.empty() && *crossingAt_.begin() <= now_) {
            crossingAt_.erase(crossingAt_.begin());
            SendPoll();
            return;
        }
        if (!toModem_.empty() && toModem_.front().at <= now_) {
            const QByteArray bytes = toModem_.front().bytes;
            toModem_.erase(toModem_.begin());
            ModemReceives(bytes);
            return;
        }
        if (!toHost_.empty() && toHost_.front().at <= now_ && hostBusyUntil_ <= now_) {
            // The host reads everything that has arrived by now in one go, or one frame at a time while it
            // works through a pile.
            QByteArray chunk;
            while (!toHost_.empty() && toHost_.front().at <= now_) {
                chunk += toHost_.front().bytes;
                toHost_.erase(toHost_.begin());
                if (readApart_)
                    break;
            }
            if (toHost_.empty() || toHost_.front().at > now_)
                readApart_ = false;
            session_.ReceiveData(reinterpret_cast<const std::uint8_t*>(chunk.constData()),
                                 std::size_t(chunk.size()));
            return;
        }
        if (portOpen_ && nextPollAt_ && *nextPollAt_ <= now_) {
            SendPoll();
            return;
        }
    }

    void ModemReceives(const QByteArray& bytes) {
        if (!portOpen_)
            return;
        Panel& panel = Current();
        for (const HostFrame& f : panel.modem.Receive(
                 {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())})) {
            if (!f.command)
                continue;
            ++carriedOut_[f.type];
            if (const MessageTypeInfo* info = FindMessageType(f.type); info && info->effect != Effect::Reads)
                ++panel.changes;
            QByteArray reply = panel.modem.CarryOut(f);
            const Fault fault = armed_ ? plan_.onReply(replies_) : Fault::None;
            ++replies_;
            if (fault == Fault::CableMoved || fault == Fault::CableReplugged) {
                Unplug(fault == Fault::CableMoved && movedTo_ ? *movedTo_ : panel);
                return;
            }
            const Micros at = std::max(now_ + timing_.modemWork, toHostFree_);
            toHostFree_ = at + Micros(reply.size()) * timing_.byteTime;
            if (fault == Fault::ReplyCorrupted)
                reply[reply.size() - 2] = char(reply[reply.size() - 2] ^ 0x5A);
            if (fault != Fault::ReplyLost)
                toHost_.push_back({toHostFree_, reply});
            // It polls again once it has answered.
            nextPollAt_ = toHostFree_ + timing_.pollAfterReply;
        }
    }

    void SendPoll() {
        const QByteArray poll = ModemProtocol::PollFrame();
        const Fault fault = armed_ ? plan_.onPoll(polls_) : Fault::None;
        ++polls_;
        const Micros at = std::max(now_, toHostFree_);
        toHostFree_ = at + Micros(poll.size()) * timing_.byteTime;
        toHost_.push_back({toHostFree_, poll});
        nextPollAt_ = toHostFree_ + timing_.pollPeriod;
        if (fault == Fault::StalePolls || fault == Fault::StalePollsApart) {
            hostBusyUntil_ = std::max(hostBusyUntil_, toHostFree_ + timing_.hostStall);
            readApart_ = readApart_ || fault == Fault::StalePollsApart;
        }
    }

    FaultPlan plan_;
    Timing timing_;
    std::vector<std::unique_ptr<Panel>> panels_;
    Panel* defaultPanel_ = nullptr;
    Panel* movedTo_ = nullptr;
    std::map<QString, Panel*> byPort_;
    Micros pluggedAt_ = 0; // no modem polls before this: a cable is being moved
    QStringList openable_;
    LinkSession session_{*this, *this};

    Micros now_ = 0;
    bool armed_ = false;
    bool portOpen_ = false;
    QString openPort_;
    std::optional<Micros> watchdogAt_;
    std::optional<Micros> nextPollAt_;
    std::vector<Delivery> toModem_;
    std::vector<Delivery> toHost_;
    std::multiset<Micros> crossingAt_;
    Micros toModemFree_ = 0;
    Micros toHostFree_ = 0;
    Micros hostBusyUntil_ = 0;
    bool readApart_ = false;
    int hostFrames_ = 0;
    int replies_ = 0;
    int polls_ = 0;

    QStringList log_;
    QStringList status_;
    std::vector<JobResult> ends_;
    std::vector<std::uint64_t> starts_;
    std::map<int, int> carriedOut_;
    QList<FileInfo> files_;
    std::optional<int> freeReported_;
    std::optional<ConstantsValues> constants_;
    QList<PanelReading> readings_;
    QList<QByteArray> sent_;
    int opens_ = 0;
};

} // namespace vline
