// The receive path as the program runs it: the link session with its real handlers and follow-ups, on a
// port that checks every frame the session writes, so fuzzed replies drive the queue through its real
// transitions and any frame the session sends must be well formed.
#pragma once

#include "engine/link_session.h"
#include "link/message_types.h"

#include <cstdint>
#include <cstdlib>

class FuzzLink final : private SessionHost, private SessionEvents {
public:
    LinkSession session{*this, *this};

    FuzzLink() { session.OpenLink(QStringLiteral("fuzz")); }

    // Each call is one chunk of the line; the clock moves on a little with each, so the unanswered-head
    // rule is reached too.
    void receive(const std::uint8_t* data, std::size_t size) {
        now_ += 700;
        session.ReceiveData(data, size);
    }

    void push(MsgType type, const std::uint8_t* data = nullptr, std::uint8_t payloadSize = 0) {
        session.PushCommand(TypeCode(type), data, static_cast<std::uint8_t>(payloadSize + 1));
    }

private:
    bool OpenPort(const QString&) override { return open_ = true; }
    void ClosePort() override { open_ = false; }
    bool PortOpen() const override { return open_; }
    bool HasPort() const override { return true; }
    void RaiseRTS() override {}
    // Bytes that arrived before a close may still be scanned after it; an answer then fails, as it would
    // on the closed port.
    bool WritePort(const std::uint8_t* data, int count) override {
        check(count >= 7 && count <= 256 && data[4] + 6 == count);
        return open_;
    }
    void RestartWatchdog() override {}
    void StopWatchdog() override {}
    std::int64_t NowMs() const override { return now_; }

    void AddLog(const QString&) override {}
    void SetQueueMaximum(int maximum) override { check(maximum >= 0); }
    void SetQueuePosition(int position) override {
        check(position == session.queue().size() || position == 0);
    }
    void FileCountRead(int count) override { check(count >= 0 && count <= 255); }
    void FileInfoRead(const FileInfo& info, bool) override { check(info.Name.size() <= 255); }
    void FreeSpaceRead(int bytes) override { check(bytes >= 0 && bytes <= 65535); }
    void ConstantsRead(const ConstantsValues& values) override { check(values.Identifier.size() <= 20); }
    void StatusText(const QString&) override {}
    void JobEnded(JobEnd) override {}

    static void check(bool ok) {
        if (!ok)
            std::abort();
    }

    bool open_ = false;
    std::int64_t now_ = 0;
};
