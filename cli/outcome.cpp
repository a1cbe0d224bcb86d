// Exit codes and names of the outcomes, and the window's texts for the ways a job can end.
#include "cli/outcome.h"

int ExitCodeOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::Done:
        return ExitCode::Done;
    case Outcome::Failed:
    case Outcome::VerifyFailed:
    case Outcome::StoreMismatch:
    case Outcome::Abandoned:
        return ExitCode::JobFailed;
    case Outcome::UsageError:
        return ExitCode::Usage;
    case Outcome::PortUnavailable:
        return ExitCode::PortUnavailable;
    case Outcome::ModemSilent:
    case Outcome::NoAnswer:
        return ExitCode::ModemSilent;
    }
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
    case Outcome::Abandoned:
        return QStringLiteral("abandoned");
    case Outcome::UsageError:
        return QStringLiteral("usage-error");
    case Outcome::PortUnavailable:
        return QStringLiteral("port-unavailable");
    case Outcome::ModemSilent:
        return QStringLiteral("modem-silent");
    case Outcome::NoAnswer:
        return QStringLiteral("no-answer");
    }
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
    case JobEnd::Abandoned:
        return Outcome::Abandoned;
    case JobEnd::Refused:
        break;
    }
    return Outcome::Failed;
}

QString JobEndText(JobEnd end) {
    if (end == JobEnd::Done)
        return {};
    const QString line = JobEndLine(end);
    return line.isEmpty() ? QStringLiteral("операция отклонена") : line;
}
