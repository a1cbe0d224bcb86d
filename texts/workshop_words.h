// The words a workshop run's JSON gives its steps and how each went. Scripts match them, so they are part of
// the command line's output like its texts, and kept beside them.
#pragma once

#include <QString>

enum class WorkshopStep { Read, Backup, Verify, Firmware, Files, Constants, Check };

enum class StepStatus {
    None,    // the plan has nothing for the step
    NotRun,  // not reached
    Skipped, // a dry run takes no backup
    Off,     // automatic backups are off
    Done,
    Matched,    // the panel already held the image
    Differs,    // the image differs, so it is written
    WouldWrite, // a dry run found it to write
    Written,
    Unchanged, // the panel already held the constants
    Failed,
    Interrupted, // the run was stopped in the step
    Same,        // the panel as read back is what was meant
    Different,
};

// "read", "backup", ...
QString WorkshopStepName(WorkshopStep step);
// "none", "not-run", "skipped", ...
QString StepStatusWord(StepStatus status);
