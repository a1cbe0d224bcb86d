// The replay's loop on the pseudo-terminal: wait for the host, count its frames, send each step when its
// turn and time have come.
#include "sim/replay_modem.h"

#include "link/frame.h"
#include "sim/modem_protocol.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <poll.h>

namespace {

using Nanos = std::int64_t;

// How often a port nobody has open is looked at again: a host's open is seen within this.
constexpr Nanos IdleCheck = 1'000'000;
// Longest wait while nothing is due; a closing host wakes the wait at once.
constexpr Nanos LongWait = 100'000'000;
// An idle modem polls again this often (as the simulated one does). While the next recorded bytes wait for
// a host frame, the host may not be ready yet for the poll that got it going in the recording (it took
// longer between two jobs this time); a real modem would simply poll again, so the replay does too instead
// of falling silent. Host frames are still compared with the trace one by one.
constexpr Nanos IdlePollEvery = 20'000'000;

Nanos Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return Nanos(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

timespec ToTimespec(Nanos n) {
    return timespec{time_t(n / 1'000'000'000), long(n % 1'000'000'000)};
}

} // namespace

ReplayModem::ReplayModem(ReplayScript script, bool keepGaps, bool trace)
    : scanner_(*this), script_(std::move(script)), keepGaps_(keepGaps), trace_(trace) {}

void ReplayModem::Run(const sigset_t& waitMask, const volatile std::sig_atomic_t& stop) {
    start_ = Now();
    bool attached = false;
    while (!stop && pty_.Handle() >= 0 && !hungUp_) {
        if (!attached) {
            if (pty_.IsSlaveOpen()) {
                attached = true;
                ++opens_;
                openTimes_.push_back(Now());
                Note(QStringLiteral("host attached (open %1)").arg(opens_));
                continue;
            }
            const timespec wait = ToTimespec(IdleCheck);
            ppoll(nullptr, 0, &wait, &waitMask);
            continue;
        }
        Nanos wait = LongWait;
        if (next_ < script_.steps.size()) {
            const Nanos due = Due(script_.steps[next_]);
            const Nanos now = Now();
            if (due >= 0) {
                if (now >= due) {
                    Send(script_.steps[next_++]);
                    continue;
                }
                wait = std::min(wait, due - now);
            } else if (WaitsForHost() && !stepTimes_.empty()) {
                const Nanos again = std::max(stepTimes_.back(), lastIdlePoll_) + IdlePollEvery;
                if (now >= again) {
                    SendIdlePoll();
                    continue;
                }
                wait = std::min(wait, again - now);
            }
        }
        pollfd p{pty_.Handle(), POLLIN, 0};
        const timespec t = ToTimespec(wait);
        if (ppoll(&p, 1, &t, &waitMask) <= 0)
            continue;
        if ((p.revents & POLLIN) ? !ReadHost() : (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            attached = false;
            Note(QStringLiteral("host detached"));
        }
    }
}

ReplayModem::Nanos ReplayModem::Due(const ReplayStep& step) const {
    if (opens_ < step.open || qsizetype(hostFrameTimes_.size()) < step.hostFrames)
        return -1;
    if (!keepGaps_)
        return 0;
    Nanos since = 0;
    switch (step.after) {
    case ReplayStep::After::Open:
        since = openTimes_[std::size_t(step.open - 1)];
        break;
    case ReplayStep::After::HostFrame:
        since = step.hostFrames > 0 ? hostFrameTimes_[std::size_t(step.hostFrames - 1)] : openTimes_.back();
        break;
    case ReplayStep::After::Step:
        since = stepTimes_.empty() ? openTimes_.back() : stepTimes_.back();
        break;
    }
    // Saturated: a gap no clock reaches means "never", not a time long past.
    if (step.gapMicros > (std::numeric_limits<Nanos>::max() - since) / 1000)
        return std::numeric_limits<Nanos>::max();
    return since + step.gapMicros * 1000;
}

bool ReplayModem::WaitsForHost() const {
    // The host has the port open and the bytes sent last ended with a poll it has not answered yet.
    static const QByteArray poll = ModemProtocol::PollFrame();
    const ReplayStep& step = script_.steps[next_];
    return next_ > 0 && opens_ >= step.open && qsizetype(hostFrameTimes_.size()) < step.hostFrames &&
           script_.steps[next_ - 1].bytes.endsWith(poll) && lastFrameAt_ <= stepTimes_.back();
}

void ReplayModem::SendIdlePoll() {
    static const QByteArray poll = ModemProtocol::PollFrame();
    lastIdlePoll_ = Now();
    ++idlePolls_;
    pty_.WriteNow({reinterpret_cast<const std::uint8_t*>(poll.constData()), std::size_t(poll.size())});
    Note(QStringLiteral("-> host %1 (idle poll, not in the trace)")
             .arg(QString::fromLatin1(poll.toHex(' ').toUpper())));
}

bool ReplayModem::ReadHost() {
    std::uint8_t buf[4096];
    const qsizetype n = pty_.Read(buf);
    if (n < 0)
        return false;
    if (n > 0)
        scanner_.Receive(buf, std::size_t(n));
    return true;
}

void ReplayModem::DispatchFrame(FrameView frame) {
    hostFrameTimes_.push_back(Now());
    lastFrameAt_ = hostFrameTimes_.back();
    const qsizetype k = qsizetype(hostFrameTimes_.size());
    const QByteArray got(reinterpret_cast<const char*>(frame.data()), frame.size());
    const bool same = k <= script_.hostFrames.size() && script_.hostFrames[k - 1] == got;
    Note(QStringLiteral("<- host %1%2")
             .arg(QString::fromLatin1(got.toHex(' ').toUpper()),
                  same ? QString() : QStringLiteral(" (not as traced)")));
    if (same)
        return;
    ++mismatches_;
    if (firstMismatch_ == 0) {
        firstMismatch_ = int(k);
        const QByteArray expected =
            k <= script_.hostFrames.size() ? script_.hostFrames[k - 1].toHex(' ').toUpper() : "nothing";
        std::fprintf(stderr, "modem-sim: host frame %lld is %s; the trace has %s\n",
                     static_cast<long long>(k), got.toHex(' ').toUpper().constData(), expected.constData());
    }
}

void ReplayModem::Send(const ReplayStep& step) {
    stepTimes_.push_back(Now());
    if (step.hangUp) {
        Note(QStringLiteral("hang-up, as traced"));
        hungUp_ = true;
        pty_.HangUp();
        return;
    }
    pty_.WriteNow(
        {reinterpret_cast<const std::uint8_t*>(step.bytes.constData()), std::size_t(step.bytes.size())});
    Note(QStringLiteral("-> host %1").arg(QString::fromLatin1(step.bytes.toHex(' ').toUpper())));
}

QJsonObject ReplayModem::Stats() const {
    return QJsonObject{
        {QStringLiteral("replay_steps"), int(script_.steps.size())},
        {QStringLiteral("replay_steps_sent"), int(next_)},
        {QStringLiteral("host_frames_traced"), int(script_.hostFrames.size())},
        {QStringLiteral("host_frames"), int(hostFrameTimes_.size())},
        {QStringLiteral("host_frames_not_as_traced"), mismatches_},
        {QStringLiteral("first_host_frame_not_as_traced"), firstMismatch_},
        {QStringLiteral("host_opens"), opens_},
        {QStringLiteral("idle_polls"), idlePolls_},
    };
}

QString ReplayModem::StatsText() const {
    return QStringLiteral(
               "modem-sim: replay: %1 of %2 steps sent; host frames %3 (traced %4), %5 not as traced\n")
        .arg(next_)
        .arg(script_.steps.size())
        .arg(hostFrameTimes_.size())
        .arg(script_.hostFrames.size())
        .arg(mismatches_);
}

void ReplayModem::Note(const QString& what) const {
    if (!trace_)
        return;
    const QByteArray line =
        QStringLiteral("%1 %2\n").arg(double(Now() - start_) / 1e6, 12, 'f', 3).arg(what).toLocal8Bit();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
}
