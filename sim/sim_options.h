// Command line of the simulated modem.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct SimOptions {
    QString link;  // symbolic link made to the slave
    QString state; // state file, loaded at start and saved at exit
    QString stats; // statistics file, written at exit
    // The second panel a moved cable reaches: its state file, loaded at start and saved at exit.
    QString stateB;
    std::optional<std::int64_t> swapAfter; // the cable moves to the other panel after this many commands
    int swapGapMs = 1500;                  // how long a moved cable leaves the line silent
    int pollMs = 20;
    int capacity = 16384;
    bool empty = false;
    std::optional<std::uint64_t> seed;
    double drop = 0;
    double corrupt = 0;
    double noise = 0;
    double loseHost = 0; // a host frame damaged on its way in: not carried out, not answered
    double cross = 0;    // the re-poll timer fires just as a host frame arrives
    double burst = 0;    // a Poll goes out as 2 to 4 Polls back to back
    double stall = 0;    // a host frame is taken only after a stall of 20 to 80 ms; the Poll timer goes on
    double pileup = 0;   // a Poll is followed by 2 to 4 more, a few milliseconds apart
    bool dribble = false;
    std::optional<std::int64_t> silentAfter;
    std::optional<std::int64_t> hangupAfter;
    std::optional<int> verifyFail;
    bool verifyConstantsFail = false;
    std::optional<int> files; // a store of this many generated year plans instead of the demo
    int paceBaud = 0;         // 0: bytes leave at once
    bool paceSleep = false;   // pace by sleeping only: bytes leave in small bursts, the rate stays exact
    bool trace = false;
    QString replay;          // a traffic trace whose modem side is played back instead of a panel
    bool replayFast = false; // replay steps go as soon as the host is there, without their recorded gaps
    bool help = false;
};

// Parses the arguments after the program name; nullopt with a reason for anything unknown or out of range.
std::optional<SimOptions> ParseSimOptions(const QStringList& args, QString* error);

QString SimUsage();
