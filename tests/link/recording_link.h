// A link client and port that record what the queue and the dispatcher ask of them.
#pragma once

#include "link/command_queue.h"
#include "link/frame.h"
#include "link/link_client.h"
#include "link/reply_dispatcher.h"
#include "support/wire.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

class RecordingLink : public LinkClient, public LinkPort {
public:
    QStringList log;
    QStringList calls; // handler calls in order, with payload hex: "OnFileInfoReply:0300..."
    QList<QByteArray> written;
    int barMaximum = 100;
    int barPosition = 0;
    int closeCount = 0;
    int watchdogRestarts = 0;
    // Runs inside CloseLink, as the real link does: it clears the queue.
    std::function<void()> onCloseLink;
    // Optional reactions of the handlers (e.g. queue follow-ups inside OnFileCountReply).
    std::function<void(ReplyPayload)> onFileCount;
    std::function<void()> onRequestStatus;
    // When set, every handler call is recorded with the queue's size at that moment ("name@size").
    std::function<int()> queueSize;

    void AddLog(const QString& text) override { log << text; }
    void SetQueueMaximum(int maximum) override { barMaximum = maximum; }
    void SetQueuePosition(int position) override { barPosition = position; }
    void ToolButton1Click() override { calls << withSize("ToolButton1Click"); }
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

    bool WritePort(const std::uint8_t* data, int count) override {
        written << QByteArray(reinterpret_cast<const char*>(data), count);
        return true;
    }
    void CloseLink() override {
        ++closeCount;
        calls << QStringLiteral("CloseLink");
        if (onCloseLink)
            onCloseLink();
    }
    void RestartWatchdog() override { ++watchdogRestarts; }

private:
    QString withSize(QString name) const {
        return queueSize ? name + '@' + QString::number(queueSize()) : name;
    }
    void record(const char* name, ReplyPayload p) {
        calls << withSize(QString::fromLatin1(name) + ':' +
                          QByteArray(reinterpret_cast<const char*>(p.data()), qsizetype(p.size())).toHex());
    }
};

// A queue and a dispatcher wired to a recording link, the way the real link wires them.
struct LinkFixture {
    RecordingLink rec;
    CommandQueue queue{rec, rec};
    ReplyDispatcher dispatcher{queue, rec, rec};
    LinkFixture() {
        rec.onCloseLink = [this] { queue.ClearQueue(); };
    }
    void push(std::uint8_t type, const QByteArray& payload = {}) {
        queue.PushCommand(type, reinterpret_cast<const std::uint8_t*>(payload.constData()),
                          static_cast<std::uint8_t>(payload.size() + 1));
    }
    void receive(const QByteArray& frame) {
        dispatcher.DispatchFrame(reinterpret_cast<const std::uint8_t*>(frame.constData()) + 4);
    }
};
