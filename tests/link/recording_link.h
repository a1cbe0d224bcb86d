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
    QStringList calls; // handler calls in order, with payload hex: "OnFileInfoReply:0300..."
    QList<QByteArray> written;
    int barMaximum = 100;
    int barPosition = 0;
    int closeCount = 0;
    int watchdogRestarts = 0;
    std::int64_t nowMs = 0;
    // Runs when the last command is answered, as the real link does: it closes and clears the queue.
    std::function<void()> onJobCompleted;
    // Optional reactions of the handlers (e.g. queue follow-ups inside OnFileCountReply).
    std::function<void(ReplyPayload)> onFileCount;
    std::function<void()> onRequestStatus;
    std::function<void()> onLinkUp;
    // When set, every handler call is recorded with the queue's size at that moment ("name@size").
    std::function<int()> queueSize;

    void AddLog(const QString& text) override { log << text; }
    void SetQueueMaximum(int maximum) override { barMaximum = maximum; }
    void SetQueuePosition(int position) override { barPosition = position; }
    void OnLinkUp() override {
        calls << withSize("OnLinkUp");
        if (onLinkUp)
            onLinkUp();
    }
    void RequestStatus() override {
        calls << withSize("RequestStatus");
        if (onRequestStatus)
            onRequestStatus();
    }
    void OnFileCountReply(ReplyPayload p) override {
        record("OnFileCountReply", p);
        if (onFileCount)
            onFileCount(p);
    }
    void OnFileInfoReply(ReplyPayload p) override { record("OnFileInfoReply", p); }
    void OnFreeSpaceReply(ReplyPayload p) override { record("OnFreeSpaceReply", p); }
    void OnVerifyReply(ReplyPayload p) override { record("OnVerifyReply", p); }
    void OnReadConstantsReply(ReplyPayload p) override { record("OnReadConstantsReply", p); }
    void OnHeadUnanswered() override { calls << withSize("OnHeadUnanswered"); }
    void OnStoreMismatch() override { calls << withSize("OnStoreMismatch"); }

    bool WritePort(const std::uint8_t* data, int count) override {
        written << QByteArray(reinterpret_cast<const char*>(data), count);
        return true;
    }
    void JobCompleted() override {
        ++closeCount;
        calls << QStringLiteral("JobCompleted");
        if (onJobCompleted)
            onJobCompleted();
    }
    void RestartWatchdog() override { ++watchdogRestarts; }
    std::int64_t NowMs() const override { return nowMs; }

private:
    QString withSize(QString name) const {
        return queueSize ? name + '@' + QString::number(queueSize()) : name;
    }
    void record(const char* name, ReplyPayload p) {
        calls << withSize(QString::fromLatin1(name) + ':' +
                          QByteArray(reinterpret_cast<const char*>(p.data()), qsizetype(p.size())).toHex());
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
    LinkFixture() {
        rec.onJobCompleted = [this] {
            dispatcher.guard().Reset();
            queue.ClearQueue();
        };
    }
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
