// One event of the register as one plain file: a complete reading of a panel, or a job that changed one and
// how it ended. Written once under a name no other PC or process writes, never rewritten; readers merge.
//
//   {
//     "format": "ostrand-register-record", "version": 1,
//     "at": "2026-12-15T10:02:11.250Z", "panel": "ПУЛЬТ-7",
//     "pc": {"name": "workshop-1", "id": "3f9a21c07b1e", "user": "ivanov"},
//     "port": {"name": "/dev/ttyUSB0", "adapter": "FTDI FT232R USB UART (A10K3Z)", "serial": "A10K3Z"},
//     "event": "job",
//     "job": {"kind": "flash", "ending": "done", "line": "Операция успешно завершена.", "touched": true},
//     "before": {panel profile}, "after": {panel profile},
//     "line": {the line's figures},
//     "firmware": {"name": "main.mts", "size": 65535, "sha256": "…"},
//     "uploaded": [{"name": "ZIMA.YP1", "type": 1, "size": 1234, "sha256": "…"}],
//     "backup": "backups/ПУЛЬТ-7/000003-20261215T100210.900Z.json"
//   }
//
// "panel" is the register's key of the panel (see panel_key.h). A reading has "after" only; a job has
// what it read before and after as far as it read them (null otherwise). "firmware" is the image a flash
// wrote or a verify compared, whatever the ending; "uploaded" the files the job stored whole; "backup"
// the backup the job kept first, relative to the data folder.
#pragma once

#include "engine/job.h"
#include "register/record_name.h"
#include "register/this_pc.h"
#include "service/panel_profile.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Record files are a few kilobytes; anything far larger is not one and is not read.
inline constexpr qint64 RecordMaxBytes = 256 * 1024;

struct RecordPort {
    QString name;    // as the job was asked for it: "/dev/ttyUSB0", a by-id link, "COM3"
    QString adapter; // "FTDI FT232R USB UART (A10K3Z)" where the system tells
    QString serial;  // the adapter's serial number where known

    bool operator==(const RecordPort&) const = default;
};

struct FirmwareImage {
    QString name; // the file's name without its folder
    qint64 size = 0;
    QByteArray sha256; // 32 bytes

    bool operator==(const FirmwareImage&) const = default;
};

// A file the job uploaded, with the SHA-256 of its contents (kept in the content store).
struct UploadedFile {
    QString name;
    int type = 0;
    int size = 0;
    QByteArray sha256;

    bool operator==(const UploadedFile&) const = default;
};

struct RecordedJob {
    JobKind kind = JobKind::Refresh;
    JobEnd ending = JobEnd::Done;
    QString line;         // the line the job ended with
    bool touched = false; // commands that change the panel went out

    bool operator==(const RecordedJob&) const = default;
};

struct RegisterRecord {
    static constexpr int FormatVersion = 1;

    QDateTime at; // UTC
    QString panel;
    PcIdentity pc;
    RecordPort port;
    std::optional<RecordedJob> job; // nullopt: a reading
    std::optional<PanelProfile> before;
    std::optional<PanelProfile> after;
    QJsonObject line; // the line's figures (LineQualityJson); empty: not measured
    std::optional<FirmwareImage> firmware;
    QList<UploadedFile> uploaded;
    QString backup;

    // The panel as this record last saw it.
    const PanelProfile* State() const { return after ? &*after : before ? &*before : nullptr; }
};

QByteArray RecordToBytes(const RegisterRecord& record);
// What other PCs wrote is outside input: every field is checked for type, range and length; nullopt with
// the reason in the user's words for a file that is no record, of another version, or damaged.
std::optional<RegisterRecord> ParseRecord(const QByteArray& bytes, QString* error);

// Stable names for scripts and record files.
QString JobKindKey(JobKind kind);
QString JobEndingKey(JobEnd ending);
