// The simulated modem on its pseudo-terminal: polling, answering, line pacing and injected faults.
#pragma once

#include "sim/modem_protocol.h"
#include "sim/pseudo_terminal.h"
#include "sim/sim_options.h"
#include "sim/sim_stats.h"

#include <csignal>
#include <cstdint>
#include <random>

class PtyModem {
public:
    PtyModem(const SimOptions& o, PanelDevice& device, SimStats& stats);
    PtyModem(const PtyModem&) = delete;
    PtyModem& operator=(const PtyModem&) = delete;

    const PseudoTerminal& Line() const { return pty_; }

    // Polls and answers until `stop` is set, the line is hung up (--hangup-after) or fails. SIGINT and
    // SIGTERM are expected blocked except while waiting (waitMask), so a stop never cuts a write short.
    void Run(const sigset_t& waitMask, const volatile std::sig_atomic_t& stop);
    void HangUp() { pty_.HangUp(); }

private:
    using Nanos = std::int64_t;

    void AwaitHostRead(bool attached);
    bool Polling() const;
    bool HangupDue() const;
    bool ReadHost();
    void SendPoll(const char* note = "");
    void SendFrame(QByteArray frame);
    bool Corrupt(QByteArray& bytes, qsizetype at);
    bool Chance(double p);
    void WriteOut(const QByteArray& bytes);
    void Write(const std::uint8_t* data, qsizetype n);
    void Trace(const char* direction, const QByteArray& frame, Nanos at, const char* note = "");
    void Note(const char* what);

    const SimOptions& o_;
    PseudoTerminal pty_;
    ModemProtocol protocol_;
    SimStats& stats_;
    std::mt19937_64 rng_;
    Nanos byteTime_ = 0;
    Nanos pollPeriod_ = 0;
    Nanos start_ = 0;
    Nanos nextPoll_ = 0;
    Nanos pollEnd_ = 0;
    Nanos inLineFree_ = 0; // when the host's bytes read so far have crossed the line
    bool awaitingAnswer_ = false;
    bool answered_ = false;
    std::int64_t handled_ = 0;
};
