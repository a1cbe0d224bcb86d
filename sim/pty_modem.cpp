// The simulated modem on its pseudo-terminal: it polls, answers every intact command, paces the line
// and injects the faults of a real modem and line, all drawn from one seeded generator.
#include "sim/pty_modem.h"

#include "link/frame.h"
#include "link/message_types.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Nanos = std::int64_t;

// How often a port nobody has open is looked at again: short enough that the first Poll follows a
// host's open within a few milliseconds, long enough to cost no noticeable CPU.
constexpr Nanos IdleCheck = 2'000'000;
// Gap between dribbled bytes: long enough that the host sees them in separate reads.
constexpr Nanos DribbleGap = 100'000;
// Gap between a crossing Poll and the reply behind it: long enough that the host usually reads the
// two separately, as it would on a real line.
constexpr Nanos CrossGap = 300'000;
// A sleep may end this late (wake-up latency, more on a virtual machine); the last stretch of a wait is
// spun, so a paced line keeps its byte times.
constexpr Nanos SpinBelow = 100'000;
// Longest wait for the host to take the last reply before a hang-up.
constexpr Nanos HangupGrace = 3'000'000'000;
constexpr int BitsPerByte = 11; // start, 8 data, odd parity, stop
// A burst is 2 to 4 Polls.
constexpr int BurstMin = 2;
constexpr int BurstMax = 4;
// A pile-up is 2 to 4 more Polls, this far apart: far enough that the host reads each on its own, near
// enough that they all come before the reply to a frame it sent on the first.
constexpr int PileupMin = 2;
constexpr int PileupMax = 4;
constexpr Nanos PileupGap = 3'000'000;
// A stall before a host frame is taken: longer than a Poll period, so Polls go out meanwhile.
constexpr std::uint64_t StallMinMicros = 20'000;
constexpr std::uint64_t StallMaxMicros = 80'000;

Nanos Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return Nanos(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// `spin` false: sleeps to the deadline, however late the wake-up.
void WaitUntil(Nanos deadline, bool spin = true) {
    for (;;) {
        const Nanos left = deadline - Now();
        if (left <= 0)
            return;
        if (left > SpinBelow || !spin) {
            const Nanos wake = spin ? deadline - SpinBelow : deadline;
            const timespec t{time_t(wake / 1'000'000'000), long(wake % 1'000'000'000)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
        }
    }
}

timespec ToTimespec(Nanos n) {
    return timespec{time_t(n / 1'000'000'000), long(n % 1'000'000'000)};
}

void Err(const QString& text) {
    const QByteArray b = text.toLocal8Bit();
    std::fwrite(b.constData(), 1, std::size_t(b.size()), stderr);
}

QString Hex(const QByteArray& b) {
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

} // namespace

PtyModem::PtyModem(const SimOptions& o, std::array<PanelDevice*, 2> panels, SimStats& stats,
                   const volatile std::sig_atomic_t& cableMoveRequests)
    : o_(o), panels_(panels), protocol_(*panels[0]), stats_(stats), cableMoveRequests_(cableMoveRequests),
      rng_(stats.seed) {
    protocol_.setVerifyFailOffset(o.verifyFail);
    protocol_.setVerifyConstantsFail(o.verifyConstantsFail);
    if (o.paceBaud > 0)
        byteTime_ = Nanos(BitsPerByte) * 1'000'000'000 / o.paceBaud;
    pollPeriod_ = Nanos(o.pollMs) * 1'000'000;
}

void PtyModem::Run(const sigset_t& waitMask, const volatile std::sig_atomic_t& stop) {
    start_ = Now();
    while (!stop && pty_.Handle() >= 0) {
        // One move per signal taken; the handler only counts, so a move never cuts a write short.
        while (cableMovesDone_ != cableMoveRequests_) {
            ++cableMovesDone_;
            MoveCable(QStringLiteral("on a signal"));
        }
        EndGapIfDue();
        if (HangupDue()) {
            AwaitHostRead();
            HangUp();
            return;
        }
        if (!attached_ && pty_.IsSlaveOpen()) {
            attached_ = true;
            nextPoll_ = Now();
            Note(QStringLiteral("host attached"));
        }
        if (attached_ && Polling()) {
            if (pileupLeft_ > 0) {
                if (Now() >= nextPileup_)
                    SendPiledUpPoll();
            } else if (Now() >= nextPoll_) {
                SendPoll(PollCause::Timer);
                nextPoll_ = Now() + pollPeriod_;
            }
        }
        TakeDue();
        if (answered_ && attached_ && Polling()) {
            SendPoll(PollCause::Timer);
            nextPoll_ = Now() + pollPeriod_;
        }
        answered_ = false;
        const timespec wait = ToTimespec(std::max<Nanos>(NextDeadline() - Now(), 0));
        if (!attached_) {
            ppoll(nullptr, 0, &wait, &waitMask);
            continue;
        }
        pollfd p{pty_.Handle(), POLLIN, 0};
        if (ppoll(&p, 1, &wait, &waitMask) <= 0)
            continue;
        if ((p.revents & POLLIN) ? !ReadHost() : (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            attached_ = false;
            pileupLeft_ = 0; // nobody reads them
            Note(QStringLiteral("host detached"));
        }
    }
    // Stopped while frames wait (behind a stall or a pile-up): a real modem carries out what it has taken
    // in before it is switched off, so the memory saved is what a panel would hold.
    while (!waiting_.empty() && !HangupDue()) {
        const Waiting w = std::move(waiting_.front());
        waiting_.pop_front();
        Take(w);
    }
}

// An unplugged adapter has already delivered what it received; so the host gets to read the
// last reply before the line goes down.
void PtyModem::AwaitHostRead() {
    if (!attached_)
        return;
    const int s = open(QFile::encodeName(pty_.SlavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (s < 0)
        return;
    const Nanos deadline = Now() + HangupGrace;
    // The pseudo-terminal hands written bytes on to the slave a moment later (longer on a loaded
    // machine), so the slave must have stayed empty for a while before the line goes down.
    constexpr Nanos Settled = 50'000'000;
    Nanos emptySince = Now();
    int unread = 0;
    while (Now() < deadline && ioctl(s, FIONREAD, &unread) == 0) {
        if (unread > 0)
            emptySince = Now();
        else if (Now() - emptySince >= Settled)
            break;
        WaitUntil(Now() + 1'000'000);
    }
    close(s);
}

bool PtyModem::Polling() const {
    return (!o_.silentAfter || handled_ < *o_.silentAfter) && !HangupDue() && !gapOpen_;
}

void PtyModem::MoveCable(const QString& why) {
    stats_.connected = 1 - stats_.connected;
    Note(QStringLiteral("cable moved %1: panel %2 behind the link, the line silent for %3 ms")
             .arg(why, QString::fromLatin1(SimStats::PanelNames[stats_.connected]))
             .arg(o_.swapGapMs));
    for (const Waiting& w : waiting_) {
        stats_.framesLostInMoves += w.frame.command;
        Trace("<- host", w.frame.frame, Now(), " (lost in the move)");
    }
    waiting_.clear();
    takeAt_ = 0;
    // Polls the first panel had still to send, and an answer it awaited, are not the new panel's.
    pileupLeft_ = 0;
    awaitingAnswer_ = false;
    answered_ = false;
    protocol_.ConnectPanel(*panels_[stats_.connected]);
    ++stats_.cableMoves;
    gapEnd_ = Now() + Nanos(o_.swapGapMs) * 1'000'000;
    gapOpen_ = true;
}

void PtyModem::EndGapIfDue() {
    if (!gapOpen_ || Now() < gapEnd_)
        return;
    // Read now rather than when the bytes arrived: whatever is waiting was sent before the new panel
    // polled, so into the unplugged line, however late this loop came round.
    std::uint8_t buf[4096];
    for (qsizetype n; (n = pty_.Read(buf)) > 0;)
        stats_.bytesLostInGaps += n;
    gapOpen_ = false;
    nextPoll_ = Now();
    Note(QStringLiteral("cable connected: panel %1 polls")
             .arg(QString::fromLatin1(SimStats::PanelNames[stats_.connected])));
}

bool PtyModem::HangupDue() const {
    return o_.hangupAfter && handled_ >= *o_.hangupAfter;
}

// Reads what the host sent; its frames wait their turn. False when the host has gone.
bool PtyModem::ReadHost() {
    std::uint8_t buf[4096];
    const qsizetype n = pty_.Read(buf);
    const Nanos arrived = Now();
    if (n == 0)
        return true;
    if (n < 0)
        return false;
    if (gapOpen_) {
        stats_.bytesLostInGaps += n;
        return true;
    }
    stats_.bytesRead += n;
    if (byteTime_ > 0) {
        // The host's bytes reach a real modem only as fast as the line carries them; the pty hands
        // them over at once.
        inLineFree_ = std::max(inLineFree_, arrived) + Nanos(n) * byteTime_;
        WaitUntil(inLineFree_, !o_.paceSleep);
        stats_.paceLateNanos += Now() - inLineFree_;
    }
    std::vector<HostFrame> frames = protocol_.Receive({buf, std::size_t(n)});
    // A crossing Poll goes out after the frames before it were read; they answer an earlier Poll.
    if (!frames.empty() && awaitingAnswer_ && arrived >= pollEnd_) {
        stats_.turnaround.Add((arrived - pollEnd_) / 1000);
        awaitingAnswer_ = false;
    }
    for (HostFrame& f : frames)
        waiting_.push_back({std::move(f)});
    return true;
}

void PtyModem::TakeDue() {
    while (!waiting_.empty() && pileupLeft_ == 0 && !HangupDue()) {
        Waiting& w = waiting_.front();
        if (w.frame.command && !w.stallDrawn) {
            w.stallDrawn = true;
            if (Chance(o_.stall)) {
                w.stall = (StallMinMicros + Nanos(rng_() % (StallMaxMicros - StallMinMicros + 1))) * 1000;
                takeAt_ = Now() + w.stall;
                ++stats_.stalls;
                stats_.stallMicros += w.stall / 1000;
            }
        }
        if (Now() < takeAt_)
            return;
        const Waiting taken = std::move(w);
        waiting_.pop_front();
        Take(taken);
    }
}

// Carries out one frame and answers it, with the faults of its way in and of its reply.
void PtyModem::Take(const Waiting& w) {
    const HostFrame& f = w.frame;
    const bool crossed = f.command && attached_ && Polling() && Chance(o_.cross);
    const bool lost = f.command && Chance(o_.loseHost);
    QByteArray notes;
    if (w.stall > 0)
        notes += " (stalled " + QByteArray::number(double(w.stall) / 1e6, 'f', 1) + " ms)";
    if (lost)
        notes += " (lost)";
    Trace("<- host", f.frame, Now(), notes.constData());
    if (crossed) {
        // The re-poll timer fired just before this frame came in, so its Poll is on the line ahead of
        // the reply.
        ++stats_.pollsCrossed;
        SendPoll(PollCause::Crossing, " (crossed)");
        nextPoll_ = Now() + pollPeriod_;
        WaitUntil(Now() + CrossGap);
    }
    if (!f.command)
        return;
    if (lost) {
        // The modem's scanner would have rejected it: no reply, and no Poll until the timer's.
        ++stats_.hostFramesLost;
        return;
    }
    const QByteArray reply = protocol_.CarryOut(f);
    ++handled_;
    stats_.panels[stats_.connected].Count(f.type, handled_);
    if (Chance(o_.drop)) {
        ++stats_.repliesDropped;
        Trace("-> host", reply, Now(), " (dropped)");
    } else {
        SendFrame(reply);
    }
    answered_ = true;
    // The reply is on its way as the cable is pulled.
    if (o_.swapAfter && handled_ == *o_.swapAfter)
        MoveCable(QStringLiteral("after %1 commands").arg(handled_));
}

Nanos PtyModem::NextDeadline() const {
    Nanos next = Now() + (attached_ ? IdleCheck * 50 : IdleCheck);
    if (attached_ && Polling())
        next = std::min(next, pileupLeft_ > 0 ? nextPileup_ : nextPoll_);
    if (!waiting_.empty() && pileupLeft_ == 0)
        next = std::min(next, takeAt_);
    if (gapOpen_)
        next = std::min(next, gapEnd_);
    return next;
}

void PtyModem::SendPoll(PollCause cause, const char* note) {
    QByteArray out;
    if (Chance(o_.noise)) {
        ++stats_.noiseBursts;
        const int n = 1 + int(rng_() % 16);
        for (int i = 0; i < n; ++i)
            out.append(char(rng_()));
        Trace("-> host", out, Now(), " (noise)");
    }
    const qsizetype first = out.size();
    const int count = cause != PollCause::PiledUp && Chance(o_.burst)
                          ? BurstMin + int(rng_() % (BurstMax - BurstMin + 1))
                          : 1;
    unsigned corrupted = 0; // bit i: Poll i was damaged
    for (int i = 0; i < count; ++i) {
        const qsizetype at = out.size();
        out.append(ModemProtocol::PollFrame());
        if (Corrupt(out, at))
            corrupted |= 1u << i;
    }
    // One write: the host reads a burst in one go, as polls that piled up while it was busy.
    WriteOut(out);
    pollEnd_ = Now();
    awaitingAnswer_ = true;
    stats_.polls += count;
    if (count > 1)
        ++stats_.pollBursts;
    if (cause == PollCause::Timer && Chance(o_.pileup)) {
        // The Polls that would have piled up while the host was slow to read: they are on their way before
        // any frame the host sends now is taken in.
        pileupSize_ = pileupLeft_ = PileupMin + int(rng_() % (PileupMax - PileupMin + 1));
        nextPileup_ = Now() + PileupGap;
        ++stats_.pollPileups;
    }
    if (!o_.trace)
        return;
    const qsizetype size = (out.size() - first) / count;
    for (int i = 0; i < count; ++i) {
        QByteArray marks = note;
        if (count > 1)
            marks +=
                QByteArray(" (burst ") + QByteArray::number(i + 1) + '/' + QByteArray::number(count) + ')';
        if (corrupted & (1u << i))
            marks += " (corrupted)";
        Trace("-> host", out.mid(first + i * size, size), pollEnd_, marks.constData());
    }
}

void PtyModem::SendPiledUpPoll() {
    const QByteArray note = " (piled up " + QByteArray::number(pileupSize_ - pileupLeft_ + 1) + '/' +
                            QByteArray::number(pileupSize_) + ')';
    SendPoll(PollCause::PiledUp, note.constData());
    if (--pileupLeft_ > 0)
        nextPileup_ = Now() + PileupGap;
    else
        nextPoll_ = Now() + pollPeriod_;
}

void PtyModem::SendFrame(QByteArray frame) {
    const bool corrupted = Corrupt(frame, 0);
    WriteOut(frame);
    Trace("-> host", frame, Now(), corrupted ? " (corrupted)" : "");
}

// Flips bits of one byte of the frame at `at`, never its Length byte: with the Length intact
// the checksum always catches the damage, so no corrupted frame can pass for a real one.
bool PtyModem::Corrupt(QByteArray& bytes, qsizetype at) {
    if (!Chance(o_.corrupt))
        return false;
    ++stats_.framesCorrupted;
    const qsizetype size = bytes.size() - at;
    qsizetype pos = at + qsizetype(rng_() % std::uint64_t(size - 1));
    if (pos >= at + 4)
        ++pos;
    bytes[pos] = char(bytes[pos] ^ char(1 + rng_() % 255));
    return true;
}

bool PtyModem::Chance(double p) {
    return p > 0 && std::uniform_real_distribution<double>(0, 1)(rng_) < p;
}

void PtyModem::WriteOut(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (byteTime_ == 0 && !o_.dribble) {
        Write(data, n);
        return;
    }
    if (o_.paceSleep && !o_.dribble) {
        // Whatever bytes the line has finished carrying by the wake-up leave together.
        const Nanos start = Now();
        qsizetype sent = 0;
        while (sent < n) {
            WaitUntil(start + Nanos(sent + 1) * byteTime_, false);
            const Nanos now = Now();
            qsizetype due = sent + 1;
            while (due < n && start + Nanos(due + 1) * byteTime_ <= now)
                ++due;
            Write(data + sent, due - sent);
            sent = due;
        }
        stats_.paceLateNanos += Now() - (start + Nanos(n) * byteTime_);
        return;
    }
    // Each byte leaves when the line would have finished carrying it.
    Nanos t = Now();
    for (qsizetype i = 0; i < n; ++i) {
        t += byteTime_ + (i > 0 && o_.dribble ? DribbleGap : 0);
        WaitUntil(t);
        Write(data + i, 1);
    }
    stats_.paceLateNanos += Now() - t;
}

// A host that stops reading fills its input buffer; what does not fit is lost, as on a real line.
void PtyModem::Write(const std::uint8_t* data, qsizetype n) {
    const qsizetype written = pty_.WriteNow({data, std::size_t(n)});
    stats_.bytesWritten += written;
    stats_.bytesLost += n - written;
}

void PtyModem::Trace(const char* direction, const QByteArray& frame, Nanos at, const char* note) {
    if (!o_.trace || frame.isEmpty())
        return;
    QString type = QStringLiteral("-");
    if (frame.size() > TypeAt && frame.startsWith("\x5C\x59\x54\x57")) {
        const std::uint8_t code = FrameView(frame.constData()).type();
        const char* name = MsgTypeName(code);
        type = name ? QString::fromLatin1(name) : QStringLiteral("type 0x%1").arg(code, 2, 16, QChar('0'));
    }
    Err(QStringLiteral("%1 %2 %3 len %4: %5%6\n")
            .arg(double(at - start_) / 1e6, 12, 'f', 3)
            .arg(QString::fromLatin1(direction))
            .arg(type, -15)
            .arg(frame.size(), 3)
            .arg(Hex(frame))
            .arg(QString::fromLatin1(note)));
}

void PtyModem::Note(const QString& what) {
    if (o_.trace)
        Err(QStringLiteral("%1 %2\n").arg(double(Now() - start_) / 1e6, 12, 'f', 3).arg(what));
}
