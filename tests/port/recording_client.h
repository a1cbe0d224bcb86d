// A link client that records what the link asks of the window: log lines, the queue indicator, handler calls.
#pragma once

#include "link/link_client.h"

#include <QByteArray>
#include <QStringList>

// Overrides each callback to store its arguments and do nothing else, so a test drives the link
// and then inspects the public fields. Requests and replies share one ordered list, while log
// lines and bar values are kept apart, so their order relative to those calls is not recorded.
class RecordingClient : public LinkClient {
public:
    QStringList log;
    QStringList calls; // "OnFileInfoReply:0301..." in order of the calls
    // Stays -1 until the link first sets it, which tells "never set" from a real 0.
    int barMaximum = -1;
    int barPosition = -1;
    int refreshes = 0;

    void AddLog(const QString& text) override { log << text; }
    void SetQueueMaximum(int maximum) override { barMaximum = maximum; }
    void SetQueuePosition(int position) override { barPosition = position; }
    void ToolButton1Click() override {
        ++refreshes;
        calls << QStringLiteral("ToolButton1Click");
    }
    void RequestStatus() override { calls << QStringLiteral("RequestStatus"); }
    void OnFileCountReply(ReplyPayload p) override { Record("OnFileCountReply", p); }
    void OnFileInfoReply(ReplyPayload p) override { Record("OnFileInfoReply", p); }
    void OnFreeSpaceReply(ReplyPayload p) override { Record("OnFreeSpaceReply", p); }
    void OnVerifyReply(ReplyPayload p) override { Record("OnVerifyReply", p); }
    void OnReadConstantsReply(ReplyPayload p) override { Record("OnReadConstantsReply", p); }

private:
    void Record(const char* name, ReplyPayload p) {
        // Copies the payload as lowercase hex, so the entry outlives the buffer; bytes 03 01 give
        // "name:0301", and an empty payload leaves just "name:".
        calls << QString::fromLatin1(name) + ':' +
                     QByteArray(reinterpret_cast<const char*>(p.data()), qsizetype(p.size())).toHex();
    }
};
