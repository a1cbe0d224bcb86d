// How one port's run ended, the process exit code it stands for, and its name in the JSON results.
#pragma once

#include "engine/link_session.h"

#include <QString>

enum class Outcome {
    Done,
    Failed,          // the job failed: constants that could not be read, a job cancelled
    Refused,         // the panel's state or the file forbids it: nothing was changed
    VerifyFailed,    // the modem's memory differs from what was sent
    StoreMismatch,   // a file command's outcome could not be told
    NotCarriedOut,   // the panel acknowledged a file it did not store
    Interrupted,     // the port was closed while the job ran
    UsageError,      // an argument the panel cannot take (a number beyond its store)
    PortUnavailable, // no such port, or another program holds it
    ModemSilent,     // no poll for the watchdog's period
    NoAnswer,        // polls, but no answer to the command
    Different,       // the panel differs from a profile or from what was meant
    OtherPanel,      // another panel answers on the port than the one the command read: refused
};

namespace ExitCode {
inline constexpr int Done = 0;
inline constexpr int JobFailed = 1;
inline constexpr int Usage = 2;
inline constexpr int PortUnavailable = 3;
inline constexpr int ModemSilent = 4;
} // namespace ExitCode

int ExitCodeOf(Outcome outcome);
// "done", "verify-failed", ...: stable names for scripts.
QString OutcomeName(Outcome outcome);

Outcome OutcomeOf(JobEnd end);
