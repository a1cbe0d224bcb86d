// Exit codes and names of the outcomes, and the outcome each way a job can end stands for.
#include "cli/outcome.h"

// Translates between the three ways a run's end is told: the engine's JobEnd, the Outcome of a
// port, and the exit code or name given to the caller. OutcomeOf takes the first step, and
// ExitCodeOf and OutcomeName the second. Several outcomes share one exit code, so the name carries
// the finer distinction. The codes' size matters as well, since RunOnPorts reports the largest one
// among its ports.
int ExitCodeOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::Done:
        return ExitCode::Done;
    case Outcome::Failed:
    case Outcome::Refused:
    case Outcome::VerifyFailed:
    case Outcome::StoreMismatch:
    case Outcome::NotCarriedOut:
    case Outcome::Interrupted:
    case Outcome::Different:
    case Outcome::OtherPanel:
        return ExitCode::JobFailed;
    case Outcome::UsageError:
        return ExitCode::Usage;
    case Outcome::PortUnavailable:
        return ExitCode::PortUnavailable;
    // Both mean the panel could not be talked to, so they share code 4; only OutcomeName tells
    // them apart.
    case Outcome::ModemSilent:
    case Outcome::NoAnswer:
        return ExitCode::ModemSilent;
    }
    // Reached only by a value outside the enumeration, which counts as a failed job and not as
    // success.
    return ExitCode::JobFailed;
}

QString OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Done:
        return QStringLiteral("done");
    case Outcome::Failed:
        return QStringLiteral("failed");
    case Outcome::VerifyFailed:
        return QStringLiteral("verify-failed");
    case Outcome::StoreMismatch:
        return QStringLiteral("store-mismatch");
    case Outcome::Refused:
        return QStringLiteral("refused");
    case Outcome::NotCarriedOut:
        return QStringLiteral("not-carried-out");
    case Outcome::Interrupted:
        return QStringLiteral("interrupted");
    case Outcome::UsageError:
        return QStringLiteral("usage-error");
    case Outcome::PortUnavailable:
        return QStringLiteral("port-unavailable");
    case Outcome::ModemSilent:
        return QStringLiteral("modem-silent");
    case Outcome::NoAnswer:
        return QStringLiteral("no-answer");
    case Outcome::Different:
        return QStringLiteral("different");
    case Outcome::OtherPanel:
        return QStringLiteral("other-panel");
    }
    // The same fallback as in ExitCodeOf, so name and code agree.
    return QStringLiteral("failed");
}

Outcome OutcomeOf(JobEnd end) {
    switch (end) {
    case JobEnd::Done:
        return Outcome::Done;
    case JobEnd::VerifyFailed:
        return Outcome::VerifyFailed;
    case JobEnd::ModemSilent:
        return Outcome::ModemSilent;
    case JobEnd::NoAnswer:
        return Outcome::NoAnswer;
    case JobEnd::StoreMismatch:
        return Outcome::StoreMismatch;
    case JobEnd::NotCarriedOut:
        return Outcome::NotCarriedOut;
    case JobEnd::Refused:
        return Outcome::Refused;
    case JobEnd::PortUnavailable:
        return Outcome::PortUnavailable;
    case JobEnd::Interrupted:
        return Outcome::Interrupted;
    case JobEnd::OtherPanel:
        return Outcome::OtherPanel;
    // Cancelled has no outcome of its own and leaves the switch to become Failed, exit code 1.
    case JobEnd::Cancelled:
        break;
    }
    return Outcome::Failed;
}
