// What the front ends call to keep the register: a record for every complete reading and for every job that
// changed a panel (or tried to) with its ending, the contents of every file they upload, and where a
// backup of a panel goes. Each call writes new files only; nothing written before is changed.
#pragma once

#include "register/content_store.h"
#include "register/register_index.h"
#include "register/register_layout.h"
#include "register/register_record.h"
#include "register/this_pc.h"
#include "service/backup_store.h"
#include "service/line_quality.h"

#include <QString>

#include <optional>

// A job as the front end saw it end.
struct JobEvent {
    RecordedJob job;
    std::optional<PanelProfile> before; // the reading the job began with (its backup reading, say)
    std::optional<PanelProfile> after;  // the job's last complete reading
    std::optional<LineQuality> line;
    std::optional<FirmwareImage> firmware; // Flash, VerifyImage: the image (DescribeImage)
    QList<UploadedFile> uploaded;          // Upload: the files stored whole (KeepUpload)
    QString backupPath;                    // the backup kept before it, as BackupStore::Save gave it
    QString panelKey;                      // the panel the job was made for; empty: decided from the readings
    QDateTime at;                          // when it ended; invalid: now
};

// The port as a record names it: the adapter's label and serial number where the system tells.
RecordPort DescribePort(const QString& name);

class RegisterRecorder {
public:
    explicit RegisterRecorder(const QString& dataFolder, PcIdentity pc = ThisPc());

    const RegisterLayout& layout() const { return layout_; }
    const ContentStore& contents() const { return contents_; }
    RegisterIndex& index() { return index_; }

    // The key of the panel a reading on this port shows (DecidePanelKey, on the register as it is now).
    std::optional<QString> PanelKeyFor(const PanelProfile& reading, const QString& port, QString* error);

    // The record's path, or nullopt with the reason in the user's words. The key is decided unless given.
    std::optional<QString> RecordReading(const PanelProfile& reading, const RecordPort& port, QString* error,
                                         const QString& panelKey = {});
    std::optional<QString> RecordJob(const JobEvent& event, const RecordPort& port, QString* error);

    // Where a backup of this reading goes (its panel's key) and the contents of its stored files that the
    // register knows: the last upload to that panel of a file of the same name, type and size, whose
    // contents are kept.
    std::optional<BackupFiling> FilingFor(const PanelProfile& reading, const QString& port, QString* error);

    // Keeps an uploaded file's contents: the bytes the upload job was given (the whole file, before any
    // ring extract), so that uploading them again under the stored name makes the same stored file. Name,
    // type and size are the stored file's as the panel lists it. Its entry for the job's record.
    std::optional<UploadedFile> KeepUpload(const QString& name, int type, int size,
                                           const QByteArray& contents, QString* error) const;
    // An image's entry for a flash or verify record (its contents kept too, so a later task can tell it).
    std::optional<FirmwareImage> DescribeImage(const QString& path, const QByteArray& image,
                                               QString* error) const;

private:
    std::optional<QString> Write(RegisterRecord record, const PanelProfile* keyedBy, QString* error);

    RegisterLayout layout_;
    PcIdentity pc_;
    ContentStore contents_;
    RegisterIndex index_;
};
