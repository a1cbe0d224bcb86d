// The link engine seen from a test's thread: its queue, port and watchdog read or set on the engine's own
// thread, frames fed to its receive path as the modem would send them, and the jobs it reports ending.
#pragma once

#include "engine/engine_thread.h"
#include "link/frame.h"
#include "port/comm32.h"
#include "support/run_until.h"
#include "support/wire.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <cstdint>

namespace engine_access {

// One queued command: its type and payload.
struct Command {
    int type = 0;
    QByteArray payload;
    bool operator==(const Command&) const = default;
};

inline QList<Command> Queue(const EngineThread& engine) {
    return engine.Call([](LinkEngine& e) {
        QList<Command> out;
        const CommandQueue& q = e.session().queue();
        for (int i = 0; i < q.size(); ++i)
            out.append({q.at(i).Type,
                        QByteArray(reinterpret_cast<const char*>(q.at(i).Payload), q.at(i).Length - 1)});
        return out;
    });
}

inline QList<int> QueueTypes(const EngineThread& engine) {
    QList<int> out;
    for (const Command& c : Queue(engine))
        out << c.type;
    return out;
}

inline int QueueSize(const EngineThread& engine) {
    return engine.Call([](LinkEngine& e) { return e.session().queue().size(); });
}

// The frame a queued command goes out as, built by the link's own framing.
inline QByteArray FrameOf(const Command& c) {
    std::uint8_t frame[MaxFrameSize];
    const int n = BuildFrame(
        std::uint8_t(c.type),
        {reinterpret_cast<const std::uint8_t*>(c.payload.constData()), std::size_t(c.payload.size())}, frame);
    return QByteArray(reinterpret_cast<const char*>(frame), n);
}

inline bool PortOpen(const EngineThread& engine) {
    return engine.Call([](LinkEngine& e) { return e.port() && e.port()->Connected(); });
}

inline bool RtsRequested(const EngineThread& engine) {
    return engine.Call([](LinkEngine& e) { return e.port() && e.port()->RtsRequested(); });
}

// A running watchdog starts its count afresh with the new interval.
inline void SetWatchdogInterval(const EngineThread& engine, int ms) {
    engine.Call([ms](LinkEngine& e) { e.watchdog()->setInterval(ms); });
}

inline std::int32_t FreeSpace(const EngineThread& engine) {
    return engine.Call([](LinkEngine& e) { return e.session().FreeSpace; });
}

inline void SetFreeSpace(const EngineThread& engine, std::int32_t bytes) {
    engine.Call([bytes](LinkEngine& e) { e.session().FreeSpace = bytes; });
}

// One chunk on the engine's receive path, as one read from the port delivers it.
inline void Receive(const EngineThread& engine, const QByteArray& chunk) {
    engine.Call([chunk](LinkEngine& e) {
        e.session().ReceiveData(reinterpret_cast<const std::uint8_t*>(chunk.constData()),
                                std::size_t(chunk.size()));
    });
}

// Plays the modem on the engine's receive path, with no port: the host's answers go nowhere, but the
// engine takes them as sent. The first poll of a run brings the link up, which queues a refresh.
class ScriptedModem {
public:
    explicit ScriptedModem(const EngineThread& engine) : engine_(engine) {}

    void Poll() { Receive(engine_, Frame(0x00)); }

    // The head goes out at a poll, then the modem's reply to it arrives; false when nothing was queued.
    bool AnswerHead(const QByteArray& replyPayload) {
        const QList<Command> queue = Queue(engine_);
        if (queue.isEmpty())
            return false;
        Poll();
        Receive(engine_, Frame(std::uint8_t(queue.first().type), replyPayload));
        return true;
    }
    // A job asked for one panel first reads its constants, at a poll and ahead of its queue: the modem
    // answers with `constantsPayload`.
    void AnswerPanelCheck(const QByteArray& constantsPayload) {
        Poll();
        Receive(engine_, Frame(0x05, constantsPayload));
    }

private:
    const EngineThread& engine_;
};

// The ends of jobs that the engine reported, in order, as they reach the test's thread.
class JobWatch {
public:
    explicit JobWatch(EngineThread& engine) {
        QObject::connect(engine.reports(), &EngineReports::jobEnded, &context_, [this](const JobResult& r) {
            ends_ << r.end;
            results_ << r;
        });
    }

    const QList<JobEnd>& ends() const { return ends_; }
    const QList<JobResult>& results() const { return results_; }
    int count(JobEnd end) const { return int(ends_.count(end)); }
    void clear() {
        ends_.clear();
        results_.clear();
    }

    // Runs the event loop until `n` jobs have ended in all, or `timeoutMs` has passed.
    bool WaitForEnds(int n, int timeoutMs) {
        return RunUntil([&] { return ends_.size() >= n; }, timeoutMs);
    }
    // The same for `n` successful jobs.
    bool WaitForDone(int n, int timeoutMs) {
        return RunUntil([&] { return count(JobEnd::Done) >= n; }, timeoutMs);
    }

private:
    QList<JobEnd> ends_;
    QList<JobResult> results_;
    QObject context_;
};

} // namespace engine_access
