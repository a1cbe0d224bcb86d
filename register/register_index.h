// The register's index: an SQLite database on this PC that holds what the record files say, brought up to
// date from them whenever asked (a file whose name tells its panel is read only once something needs it): in
// every month folder whose time moved, new, changed and vanished files are found by their names, sizes and
// times. Records are only ever added, which moves their folder's time; a file edited in place is seen once
// its folder changes. The files stay the truth: the index can be deleted at any time and is built again.
#pragma once

#include "register/panel_key.h"
#include "register/register_layout.h"
#include "register/register_record.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

struct SkippedRecord {
    QString file; // relative to the records folder
    QString reason;
};

// What the register knows of a panel's firmware: the image of its last flash that ended done or of its last
// verify that matched; none after a flash that did not end done.
struct FirmwareKnowledge {
    enum class State { Unknown, Known, Uncertain }; // Uncertain: a flash cut short
    State state = State::Unknown;
    std::optional<FirmwareImage> image; // Known: the image; Uncertain: the one that was being written
    QDateTime at;
};

struct PanelSummary {
    QString key;
    QString identifier;
    QDateTime firstAt;
    QDateTime lastAt;
    int records = 0;
    PcIdentity pc; // where it was seen last
    RecordPort port;
    std::optional<PanelProfile> state; // its last known state
    FirmwareKnowledge firmware;
    QJsonObject line; // the line's figures of its last job that measured them
    QDateTime lineAt;
    QString backup; // the last backup kept before a job, relative to the data folder
    QDateTime backupAt;
};

struct IndexedRecord {
    QString file;
    RegisterRecord record;
};

class RegisterIndex {
public:
    explicit RegisterIndex(RegisterLayout layout);
    ~RegisterIndex();
    RegisterIndex(const RegisterIndex&) = delete;
    RegisterIndex& operator=(const RegisterIndex&) = delete;

    const RegisterLayout& layout() const { return layout_; }

    // Opens (or makes) the index and brings it up to date with the record files; false with the reason in
    // the user's words. Processes of this PC that refresh at once take turns.
    bool Refresh(QString* error);
    // Reads the record files still known by their names only that this PC wrote (pcId) or that are of a
    // panel (key): deciding a key looks at this PC's last records, a backup at the panel's uploads.
    bool ReadPending(const QString& pcId, const QString& key, QString* error);
    // After Refresh: record files read anew, and those forgotten because they are gone.
    int readLast() const { return read_; }
    int forgottenLast() const { return forgotten_; }
    // Every record file the index could not take, and why.
    QList<SkippedRecord> Skipped() const;

    // Newest seen first.
    QList<PanelSummary> Panels() const;
    // A panel's records, oldest first, read from its record files (those changed or gone since Refresh are
    // left out).
    QList<IndexedRecord> History(const QString& key) const;

    // For deciding keys (DecidePanelKey).
    QList<KnownPanel> PanelsWithIdentifier(const QString& identifier) const;
    std::optional<LastOnPort> LastOn(const QString& pcId, const QString& port) const;
    QSet<QString> Keys() const;
    // Files uploaded to the panel, newest first.
    QList<UploadedFile> Uploads(const QString& key) const;

private:
    bool Open(QString* error);
    bool Prepare(QString* error);

    RegisterLayout layout_;
    QString connection_;
    bool open_ = false;
    int read_ = 0;
    int forgotten_ = 0;
};
