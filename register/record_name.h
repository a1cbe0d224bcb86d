// A record file's name. It makes the name unique (time, PC, process, counter) and, since the second layout,
// tells which panel the record is of and what it holds, so that a first build of the index reads per panel
// only the newest record of each kind the panel's summary shows instead of every file:
//
//   first layout:   20261215T100211.250Z_3f9a21c07b1e_4711_3.json
//   second layout:  20261215T100211.250Z_3f9a21c07b1e_4711_3_<panel tag>_<kinds>.json
//
// The panel tag is 32 hex digits of the SHA-256 of the panel's key: keys come from other PCs and may hold
// any character, and a name must stay plain ASCII for every file system a share may live on. The kinds are
// four places, a letter or '-': s (a state of the panel), f (tells its firmware: a flash that ended done or
// was cut short after writing, a verify that matched), l (the line's figures), b (a backup kept before).
// A name says nothing that is trusted: a record read whose content disagrees with its name is skipped.
// Files of the first layout say nothing of their content and are always read whole, as before.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct RegisterRecord;

struct RecordKinds {
    bool state = false;
    bool firmware = false;
    bool line = false;
    bool backup = false;

    int Bits() const;
    static RecordKinds FromBits(int bits);
    bool operator==(const RecordKinds&) const = default;
};

// What the second layout adds to a name.
struct RecordContentTag {
    QByteArray panelTag; // PanelTag of the record's panel
    RecordKinds kinds;

    bool operator==(const RecordContentTag&) const = default;
};

struct RecordName {
    QDateTime at; // UTC, to the millisecond
    QString pcId;
    qint64 process = 0;
    quint64 counter = 0;
    std::optional<RecordContentTag> content; // nullopt: a name of the first layout
};

// 16 bytes that stand for a panel's key in names.
QByteArray PanelTag(const QString& key);
RecordKinds KindsOf(const RegisterRecord& record);
RecordContentTag ContentTagOf(const RegisterRecord& record);

// Without `content`, a name of the first layout (which this program no longer writes).
QString RecordFileName(const QDateTime& at, const QString& pcId, qint64 process, quint64 counter,
                       const std::optional<RecordContentTag>& content = std::nullopt);
std::optional<RecordName> ParseRecordFileName(const QString& name);
bool IsRecordFileName(const QString& name);
QString RecordMonthFolder(const QDateTime& at);
