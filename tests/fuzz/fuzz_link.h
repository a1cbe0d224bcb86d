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

    FuzzLink() { session.Submit(JobRequest::Connect(), QStringLiteral("fuzz")); }

    // Each call is one chunk of the line; the clock moves on a little with each, so the unanswered-head
    // rule is reached too.
    void receive(const std::uint8_t* data, std::size_t size) {
        now_ += 700;
        session.ReceiveData(data, size);
    }

    // A job of the kind `which` picks, made from the bytes, as a user action would ask for it.
    void submit(std::uint8_t which, const std::uint8_t* data, std::size_t size) {
        const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        FileInfo file;
        file.Index = size > 0 ? data[0] : 0;
        file.Name = QString::fromLatin1(bytes.left(12));
        ConstantsValues values;
        values.Identifier = QString::fromLatin1(bytes.left(20));
        values.Plan1 = size > 1 ? data[1] : -1;
        const JobRequest requests[] = {
            JobRequest::Refresh(),
            JobRequest::Flash(bytes),
            JobRequest::VerifyImage(bytes),
            JobRequest::Upload(
                {{QStringLiteral("C:\\F.YP1"), bytes, false}, {QStringLiteral("C:\\G.K0"), bytes, false}}),
            JobRequest::Remove(file.Index, file),
            JobRequest::Erase(),
            JobRequest::SaveConstants(values),
            JobRequest::Connect(),
        };
        session.Submit(requests[which % std::size(requests)], QStringLiteral("fuzz"));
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
    void SetQueuePosition(int position) override { check(position >= session.queue().size()); }
    void FileCountRead(int count) override { check(count >= 0 && count <= 255); }
    void FileInfoRead(const FileInfo& info, bool) override { check(info.Name.size() <= 255); }
    void FreeSpaceRead(int bytes) override { check(bytes >= 0 && bytes <= 65535); }
    void ConstantsRead(const ConstantsValues& values) override { check(values.Identifier.size() <= 20); }
    // Only a reading with every part is reported whole.
    void PanelRead(const PanelReading& reading) override { check(PanelFingerprint::Of(reading).has_value()); }
    void StatusText(const QString&) override {}
    void JobStarted(std::uint64_t id, JobKind) override {
        // One job at a time, in the order asked.
        check(!running_ && id > lastId_);
        running_ = true;
        lastId_ = id;
    }
    void JobEnded(const JobResult& result) override {
        // Every job ends once; a cancelled one never started.
        check(result.end == JobEnd::Cancelled ? result.id > lastId_ : running_ && result.id == lastId_);
        if (result.end != JobEnd::Cancelled)
            running_ = false;
    }

    static void check(bool ok) {
        if (!ok)
            std::abort();
    }

    bool open_ = false;
    std::int64_t now_ = 0;
    bool running_ = false;
    std::uint64_t lastId_ = 0;
};
