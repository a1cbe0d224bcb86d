/*
 * Turns a workshop step and its outcome into fixed English words, through one switch for each enum
 * and no shared state. The step words also serve as the keys by which WorkshopStepCaption() finds
 * its Russian captions, so a word changed here must be changed there too.
 */
#include "texts/workshop_words.h"

QString WorkshopStepName(WorkshopStep step) {
    switch (step) {
    case WorkshopStep::Read:
        return QStringLiteral("read");
    case WorkshopStep::Backup:
        return QStringLiteral("backup");
    case WorkshopStep::Verify:
        return QStringLiteral("verify");
    case WorkshopStep::Firmware:
        return QStringLiteral("firmware");
    case WorkshopStep::Files:
        return QStringLiteral("files");
    case WorkshopStep::Constants:
        return QStringLiteral("constants");
    case WorkshopStep::Check:
        return QStringLiteral("check");
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new step lacks a word.
    return {};
}

// Words of two parts take a hyphen, as in "not-run" and "would-write".
QString StepStatusWord(StepStatus status) {
    switch (status) {
    case StepStatus::None:
        return QStringLiteral("none");
    case StepStatus::NotRun:
        return QStringLiteral("not-run");
    case StepStatus::Skipped:
        return QStringLiteral("skipped");
    case StepStatus::Off:
        return QStringLiteral("off");
    case StepStatus::Done:
        return QStringLiteral("done");
    case StepStatus::Matched:
        return QStringLiteral("matched");
    case StepStatus::Differs:
        return QStringLiteral("differs");
    case StepStatus::WouldWrite:
        return QStringLiteral("would-write");
    case StepStatus::Written:
        return QStringLiteral("written");
    case StepStatus::Unchanged:
        return QStringLiteral("unchanged");
    case StepStatus::Failed:
        return QStringLiteral("failed");
    case StepStatus::Interrupted:
        return QStringLiteral("interrupted");
    case StepStatus::Same:
        return QStringLiteral("same");
    case StepStatus::Different:
        return QStringLiteral("different");
    }
    return {};
}
