// The simulated modem playing a recorded trace back: it sends the recorded modem-to-host bytes in order,
// each once the host has opened the port and sent the frames that came before it in the trace, and (unless
// told to hurry) no sooner than its recorded gap. What the host sends is compared with the trace.
#pragma once

#include "link/rx_scanner.h"
#include "sim/pseudo_terminal.h"
#include "sim/replay_script.h"

#include <QJsonObject>
#include <QString>

#include <csignal>
#include <cstdint>
#include <vector>

class ReplayModem : private FrameSink {
public:
    // keepGaps: each step waits out its recorded gap; otherwise it goes as soon as the host is there.
    ReplayModem(ReplayScript script, bool keepGaps, bool trace);
    ReplayModem(const ReplayModem&) = delete;
    ReplayModem& operator=(const ReplayModem&) = delete;

    const PseudoTerminal& Line() const { return pty_; }

    // Plays the script until `stop` is set, a recorded hang-up or the line fails; after the last step the
    // modem is silent. SIGINT and SIGTERM are expected blocked except while waiting (waitMask).
    void Run(const sigset_t& waitMask, const volatile std::sig_atomic_t& stop);
    void HangUp() { pty_.HangUp(); }

    // What happened: steps sent, host frames seen, and where the host first did other than the trace.
    QJsonObject Stats() const;
    QString StatsText() const;

private:
    using Nanos = std::int64_t;

    void DispatchFrame(FrameView frame) override;
    // When the next step may go, or -1 while it waits for the host.
    Nanos Due(const ReplayStep& step) const;
    bool ReadHost();
    bool WaitsForHost() const;
    void SendIdlePoll();
    void Send(const ReplayStep& step);
    void Note(const QString& what) const;

    PseudoTerminal pty_;
    RxScanner scanner_;
    ReplayScript script_;
    bool keepGaps_;
    bool trace_;
    Nanos start_ = 0;
    int opens_ = 0;
    std::vector<Nanos> openTimes_;
    std::vector<Nanos> hostFrameTimes_;
    std::vector<Nanos> stepTimes_;
    Nanos lastIdlePoll_ = 0;
    Nanos lastFrameAt_ = 0;
    int idlePolls_ = 0;
    qsizetype next_ = 0;
    int mismatches_ = 0;
    int firstMismatch_ = 0; // 1-based host frame; 0: none
    bool hungUp_ = false;
};
