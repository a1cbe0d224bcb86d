// A log, port and handler set that record what the queue and the dispatcher ask of them.
#pragma once

#include "link/command_queue.h"
#include "link/frame.h"
#include "link/line_counters.h"
#include "link/link_hooks.h"
#include "link/reply_dispatcher.h"
#include "support/wire.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

class RecordingLink : public LinkLog, public LinkPort, public ReplyHandlers {
public:
    QStringList log;
    // Handler calls in order: "Reply:10:03" (the head's reply: type, payload hex), "Retired", "Poll", ...
    QStringList calls;
    QList<QByteArray> written;
    int barMaximum = 100;
    int barPosition = 0;
    int watchdogRestarts = 0;
    std::int64_t nowMs = 0;
    // Optional reactions of the handlers (e.g. queue follow-ups inside a head's reply).
    std::function<void(std::uint8_t, ReplyPayload)> onHeadReply;
    std::function<void()> onPoll;
    std::function<void(ReplyPayload)> onIdentityReply;
    // When set, every handler call is recorded with the queue's size at that moment ("name@size").
    std::function<int()> queueSize;

    void AddLog(const QString& text) override { log << text; }
    void SetQueueMaximum(int maximum) override { barMaximum = maximum; }
    void SetQueuePosition(int position) override { barPosition = position; }
    void OnPoll() override {
        calls << withSize("Poll");
        if (onPoll)
            onPoll();
    }
    void OnHeadReply(std::uint8_t type, ReplyPayload p) override {
        calls << withSize(QStringLiteral("Reply:%1:").arg(type, 2, 16, QLatin1Char('0')) +
                          QByteArray(reinterpret_cast<const char*>(p.data()), qsizetype(p.size())).toHex());
        if (onHeadReply)
            onHeadReply(type, p);
    }
    void OnHeadRetired() override { calls << withSize("Retired"); }
    void OnHeadUnanswered() override { calls << withSize("OnHeadUnanswered"); }
    void OnStoreMismatch() override { calls << withSize("OnStoreMismatch"); }
    void OnIdentityReply(ReplyPayload p) override {
        calls << withSize(QStringLiteral("Identity:") +
                          QByteArray(reinterpret_cast<const char*>(p.data()), qsizetype(p.size())).toHex());
        if (onIdentityReply)
            onIdentityReply(p);
    }

    bool WritePort(const std::uint8_t* data, int count) override {
        written << QByteArray(reinterpret_cast<const char*>(data), count);
        return true;
    }
    void RestartWatchdog() override { ++watchdogRestarts; }
    std::int64_t NowMs() const override { return nowMs; }

    // The calls that are not polls.
    QStringList replies() const {
        QStringList r = calls;
        r.removeIf([](const QString& c) { return c.startsWith(QStringLiteral("Poll")); });
        return r;
    }

private:
    QString withSize(QString name) const {
        return queueSize ? name + '@' + QString::number(queueSize()) : name;
    }
};

// A queue, a dispatcher and a scanner wired to a recording link, the way the session wires them. Each
// receive() is one chunk of the line: what arrives together.
struct LinkFixture {
    RecordingLink rec;
    LineCounters counters;
    CommandQueue queue{rec, rec};
    ReplyDispatcher dispatcher{queue, rec, rec, rec, counters};
    RxScanner scanner{dispatcher, &counters};
    void push(std::uint8_t type, const QByteArray& payload = {}) {
        queue.PushCommand(type, reinterpret_cast<const std::uint8_t*>(payload.constData()),
                          static_cast<std::uint8_t>(payload.size() + 1));
    }
    void receive(const QByteArray& bytes) {
        scanner.Receive(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    }
    // A poll answered now: the link sends the head it decides on.
    void poll() { receive(Frame(0x00)); }
};
