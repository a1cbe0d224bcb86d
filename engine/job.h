// A job: one user action or command-line command, as the front ends ask the engine for it, and how it
// ended. Jobs run one at a time in the order asked; each ends exactly once.
#pragma once

#include "device/constants.h"
#include "filestore/file_list.h"
#include "link/line_counters.h"
#include "service/panel_fingerprint.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

enum class JobKind : std::uint8_t {
    Connect,       // the port opened at start-up or after the settings: the panel is read at its first poll
    Refresh,       // "Обновить": file list, free space, constants
    Flash,         // firmware: write pass, verify pass, refresh
    VerifyImage,   // the verify pass alone: nothing is written
    Upload,        // one or more files into the store, then a refresh
    Remove,        // one file, confirmed by what the panel holds at its index first
    Erase,         // every file
    SaveConstants, // write, verify, refresh
};

struct UploadFile {
    QString path;        // the full path, stored with the file
    QByteArray contents; // empty when too large
    bool tooLarge = false;
};

struct JobRequest {
    JobKind kind = JobKind::Refresh;
    // The panel is read and its profile written as a backup before anything is changed; a backup that
    // cannot be written stops the job.
    bool backupFirst = false;
    // A removal, erase or upload that leaves an annual plan naming another file than before points it
    // back at its file by name, or at no file when its file is gone, in the same job. Off, the plans'
    // numbers stay as the panel holds them.
    bool keepPlans = true;
    QByteArray image;                 // Flash, VerifyImage
    QString imagePath;                // Flash, VerifyImage: where it was read, for the register's record
    bool imageTooLarge = false;       // Flash, VerifyImage: refused unread
    std::vector<UploadFile> files;    // Upload, in order
    std::uint8_t index = 0;           // Remove: the file index
    std::optional<FileInfo> expected; // Remove: the file the user chose at that index
    ConstantsValues constants;        // SaveConstants
    // The panel the request was made against (from a complete reading). Before its first changing command
    // the job finds out which panel answers now, and a different one ends it with nothing written; a gap in
    // the modem's polls in the middle of the job asks again. nullopt: not checked (Connect and Refresh
    // read whatever panel is there and are never checked).
    std::optional<PanelFingerprint> panel;

    static JobRequest Of(JobKind kind) {
        JobRequest s;
        s.kind = kind;
        return s;
    }
    static JobRequest Connect() { return Of(JobKind::Connect); }
    static JobRequest Refresh() { return Of(JobKind::Refresh); }
    static JobRequest Flash(QByteArray image, bool tooLarge = false, QString imagePath = {}) {
        JobRequest s = Of(JobKind::Flash);
        s.image = std::move(image);
        s.imageTooLarge = tooLarge;
        s.imagePath = std::move(imagePath);
        return s;
    }
    static JobRequest VerifyImage(QByteArray image, bool tooLarge = false, QString imagePath = {}) {
        JobRequest s = Flash(std::move(image), tooLarge, std::move(imagePath));
        s.kind = JobKind::VerifyImage;
        return s;
    }
    static JobRequest Upload(std::vector<UploadFile> files) {
        JobRequest s = Of(JobKind::Upload);
        s.files = std::move(files);
        return s;
    }
    static JobRequest Remove(std::uint8_t index, std::optional<FileInfo> expected) {
        JobRequest s = Of(JobKind::Remove);
        s.index = index;
        s.expected = std::move(expected);
        return s;
    }
    static JobRequest Erase() { return Of(JobKind::Erase); }
    static JobRequest SaveConstants(ConstantsValues values) {
        JobRequest s = Of(JobKind::SaveConstants);
        s.constants = std::move(values);
        return s;
    }
};

// How a job ended.
enum class JobEnd : std::uint8_t {
    Done,          // every command did what it should: "Операция успешно завершена."
    VerifyFailed,  // the modem's memory differs from what was sent
    ModemSilent,   // no poll for the watchdog's period, or the device went away
    NoAnswer,      // the modem polls but does not answer the command
    StoreMismatch, // the file count shows neither "not done" nor "done once"
    NotCarriedOut, // the panel acknowledged a file it did not store: no data was written
    Refused,       // the panel's state or the file forbids it: nothing was changed
    PortUnavailable, // the port could not be opened: nothing was sent
    Interrupted,     // the port was closed or switched while the job ran
    Cancelled,       // it was waiting when the link was lost or closed: it never ran
    // Another panel answers on the port than the one the request was made against (or the same identifier
    // with other files or constants): nothing was changed, unless panelTouched says the first panel was
    // changed before the cable moved. The job read the panel now connected before it ended.
    OtherPanel,
};

// An annual plan constant that names another file after the job than before it.
struct PlanMove {
    int plan = 1;                // 1 or 2
    std::optional<QString> was;  // the file it named before (nullopt: none)
    std::optional<int> nowIndex; // the file index it names now (nullopt: no plan)
    std::optional<QString> now;  // that file's name (nullopt: no such file)
    bool repointed = false;      // the job pointed it back at `was`, or at none when `was` is gone
    bool operator==(const PlanMove&) const = default;
};

// What the running job is doing now, for the front ends' progress texts.
struct JobProgress {
    enum class Phase : std::uint8_t { AwaitingModem, Reading, Writing, Verifying };
    JobKind kind = JobKind::Refresh;
    Phase phase = Phase::Reading;
    std::optional<int> percent; // of the firmware pass under way
};

// The engine's figures for one job, for the line-quality readout.
struct JobStats {
    LineCounters traffic; // what the line did during the job
    std::int64_t elapsedMs = 0;
};

struct JobResult {
    std::uint64_t id = 0;
    JobKind kind = JobKind::Refresh;
    JobEnd end = JobEnd::Done;
    QString line; // the line the job ended with, as logged
    JobStats stats;
    // Commands that change the panel went out: what it holds may have changed.
    bool panelTouched = false;
    // The verify pass found this block differing (VerifyImage, Flash).
    std::optional<int> mismatchOffset;
    // PortUnavailable: why the port did not open, and what usually helps (empty when not known).
    QString reason;
    QString remedy;
    // Plans that name other files than before the job.
    QList<PlanMove> planMoves;
    // An upload the line or the user cut short: the files (their paths) whose storing had begun and may
    // not have completed.
    QStringList unfinishedFiles;
    // OtherPanel: how the panel found differs from the one expected.
    std::optional<PanelMatch> mismatch;
    // The job's last reading that the front end was shown, when it completed with every part and nothing
    // was sent to change the panel after it (nullopt: no such reading): the panel as the job left it. Every
    // job that changes the panel ends with one, unless it failed first.
    std::optional<PanelReading> reading;
    // The last reading shown began and did not complete: the rows shown are partial, and the constants
    // must count as unread.
    bool readingCut = false;
};
