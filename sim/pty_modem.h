// The simulated modem on its pseudo-terminal: polling, answering, line pacing and injected faults.
#pragma once

#include "sim/modem_protocol.h"
#include "sim/pseudo_terminal.h"
#include "sim/sim_options.h"
#include "sim/sim_stats.h"

#include <array>
#include <csignal>
#include <cstdint>
#include <deque>
#include <random>

class PtyModem {
public:
    // The link starts on panels[0]; the cable moves to the other panel after --swap-after commands and
    // whenever `cableMoveRequests` (a signal handler's count) grows.
    PtyModem(const SimOptions& o, std::array<PanelDevice*, 2> panels, SimStats& stats,
             const volatile std::sig_atomic_t& cableMoveRequests);
    PtyModem(const PtyModem&) = delete;
    PtyModem& operator=(const PtyModem&) = delete;

    const PseudoTerminal& Line() const { return pty_; }

    // Polls and answers until `stop` is set, the line is hung up (--hangup-after) or fails. SIGINT and
    // SIGTERM are expected blocked except while waiting (waitMask), so a stop never cuts a write short.
    void Run(const sigset_t& waitMask, const volatile std::sig_atomic_t& stop);
    void HangUp() { pty_.HangUp(); }

private:
    using Nanos = std::int64_t;

    // How a Poll came about: which further faults it may draw.
    enum class PollCause {
        Timer,    // the period ran out, or a reply was sent: may come as a burst or start a pile-up
        Crossing, // just ahead of a host frame: may come as a burst
        PiledUp,  // one of a pile-up's Polls: alone
    };

    // A host frame read and not yet taken: the modem takes frames in order, one stalled frame holds up
    // those behind it.
    struct Waiting {
        HostFrame frame;
        bool stallDrawn = false;
        Nanos stall = 0;
    };

    void AwaitHostRead();
    bool Polling() const;
    // The cable leaves one panel for the other: frames the first had read and not taken are lost, and
    // the line stays silent for the gap.
    void MoveCable(const QString& why);
    // At the gap's end: whatever the host sent into the unplugged line is gone, the new panel polls.
    void EndGapIfDue();
    bool HangupDue() const;
    bool ReadHost();
    // Takes the waiting frames whose turn has come: none while a stall or a pile-up holds them.
    void TakeDue();
    void Take(const Waiting& w);
    // When the loop must look again, whatever the host sends.
    Nanos NextDeadline() const;
    void SendPoll(PollCause cause, const char* note = "");
    void SendPiledUpPoll();
    void SendFrame(QByteArray frame);
    bool Corrupt(QByteArray& bytes, qsizetype at);
    bool Chance(double p);
    void WriteOut(const QByteArray& bytes);
    void Write(const std::uint8_t* data, qsizetype n);
    void Trace(const char* direction, const QByteArray& frame, Nanos at, const char* note = "");
    void Note(const QString& what);

    const SimOptions& o_;
    PseudoTerminal pty_;
    std::array<PanelDevice*, 2> panels_;
    ModemProtocol protocol_;
    SimStats& stats_;
    const volatile std::sig_atomic_t& cableMoveRequests_;
    std::sig_atomic_t cableMovesDone_ = 0; // of the requests
    std::mt19937_64 rng_;
    Nanos byteTime_ = 0;
    Nanos pollPeriod_ = 0;
    Nanos start_ = 0;
    Nanos nextPoll_ = 0;
    Nanos pollEnd_ = 0;
    Nanos inLineFree_ = 0;  // when the host's bytes read so far have crossed the line
    bool attached_ = false; // the host has the line open
    bool awaitingAnswer_ = false;
    bool answered_ = false;
    std::int64_t handled_ = 0;
    std::deque<Waiting> waiting_;
    Nanos takeAt_ = 0; // a stalled frame is taken no sooner
    int pileupLeft_ = 0;
    int pileupSize_ = 0;
    Nanos nextPileup_ = 0;
    Nanos gapEnd_ = 0;
    bool gapOpen_ = false; // a gap began and its end has not been handled
};
