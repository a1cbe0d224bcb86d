// The index's tables:
//   folders(name, mtime)              each month folder as last listed
//   seen(file, size, mtime, problem)  every record file looked at; problem: why it was skipped
//   states(hash, profile)             the state each panel was left in (its summary shows it)
//   records(file, panel, at, ...)     one row per record taken, its states by hash only
//   pending(file, tag, at, ...)       record files known by their names only (see record_name.h)
//   uploads(file, panel, at, ...)     the files each record uploaded
//   panels(key, ...)                  each panel's summary, worked out again from its records when they
//   change
// A file whose name tells its panel and kinds waits in `pending` until something needs it: a panel's summary
// needs its newest record and the newest of each kind, so a first build of a city's register reads a few
// files per panel; counting a panel's records and its first time need only the names. The others are read
// when a panel's history or this PC's own records are asked for (ReadPending), never to answer `panels`.
// A refresh is one write transaction taken at its start (BEGIN IMMEDIATE), so two processes of this PC
// never both add the same new files. The states a panel went through are not kept: a panel's history is
// read from its own record files when asked for (History), which keeps a city's index small and its first
// build quick; the files are read and checked on a few threads, the rows written by this one.
#include "register/register_index.h"

#include "register/panel_state.h"
#include "register/register_log.h"
#include "texts/register_texts.h"
#include "texts/service_texts.h"

#include <QAtomicInteger>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int SchemaVersion = 4;
// A month folder's time is trusted only once this much older than the look: file systems keep times in
// steps (two seconds on FAT), and a file added within the same step would not move it.
constexpr qint64 FolderSettleMs = 3000;
// A cold build of a city's register takes seconds; another process of this PC waits that long for it.
constexpr int BusyTimeoutMs = 120000;

const char* const Schema[] = {
    "CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE folders(name TEXT PRIMARY KEY, mtime INTEGER NOT NULL)",
    "CREATE TABLE seen(file TEXT PRIMARY KEY, size INTEGER NOT NULL, mtime INTEGER NOT NULL, problem TEXT)",
    "CREATE TABLE states(hash BLOB PRIMARY KEY, profile BLOB NOT NULL)",
    "CREATE TABLE records(file TEXT PRIMARY KEY, panel TEXT NOT NULL, at INTEGER NOT NULL, pc TEXT, pc_id "
    "TEXT, "
    "user TEXT, port TEXT, adapter TEXT, serial TEXT, job TEXT, ending TEXT, job_line TEXT, touched INTEGER, "
    "before BLOB, after BLOB, identifier TEXT, line TEXT, firmware TEXT, backup TEXT, tag BLOB NOT NULL, "
    "kinds INTEGER NOT NULL)",
    "CREATE INDEX records_by_panel ON records(panel, at, file)",
    "CREATE INDEX records_by_port ON records(pc_id, port, at)",
    "CREATE INDEX records_by_tag ON records(tag)",
    "CREATE TABLE pending(file TEXT PRIMARY KEY, tag BLOB NOT NULL, at INTEGER NOT NULL, pc_id TEXT NOT "
    "NULL, "
    "kinds INTEGER NOT NULL)",
    "CREATE INDEX pending_by_tag ON pending(tag)",
    "CREATE INDEX pending_by_pc ON pending(pc_id)",
    "CREATE TABLE uploads(file TEXT NOT NULL, panel TEXT NOT NULL, at INTEGER NOT NULL, name TEXT, type "
    "INTEGER, "
    "size INTEGER, sha256 BLOB)",
    "CREATE INDEX uploads_by_panel ON uploads(panel, at)",
    "CREATE INDEX uploads_by_file ON uploads(file)",
    "CREATE TABLE panels(key TEXT PRIMARY KEY, identifier TEXT, state BLOB, first_at INTEGER, last_at "
    "INTEGER, "
    "records INTEGER, last_file TEXT, firmware_state INTEGER, firmware TEXT, firmware_at INTEGER, line TEXT, "
    "line_at INTEGER, backup TEXT, backup_at INTEGER, tag BLOB NOT NULL)",
    "CREATE INDEX panels_by_identifier ON panels(identifier)",
    "CREATE INDEX panels_by_tag ON panels(tag)",
};
const char* const Tables[] = {"meta", "folders", "seen", "states", "records", "pending", "uploads", "panels"};

QAtomicInteger<quint64> connections;

qint64 Ms(const QDateTime& t) {
    return t.toMSecsSinceEpoch();
}
QDateTime Utc(const QVariant& ms) {
    return ms.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(ms.toLongLong(), Qt::UTC);
}
QVariant TextOrNull(const QString& s) {
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}
QVariant BlobOrNull(const QByteArray& b) {
    return b.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(b);
}

QJsonObject FirmwareJson(const FirmwareImage& f) {
    return {{QStringLiteral("name"), f.name},
            {QStringLiteral("size"), f.size},
            {QStringLiteral("sha256"), QString::fromLatin1(f.sha256.toHex())}};
}
std::optional<FirmwareImage> FirmwareFrom(const QVariant& text) {
    if (text.isNull())
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(text.toByteArray()).object();
    return FirmwareImage{o.value(QStringLiteral("name")).toString(),
                         qint64(o.value(QStringLiteral("size")).toDouble()),
                         QByteArray::fromHex(o.value(QStringLiteral("sha256")).toString().toLatin1())};
}
QJsonObject ObjectFrom(const QVariant& text) {
    return text.isNull() ? QJsonObject() : QJsonDocument::fromJson(text.toByteArray()).object();
}

// A state kept without where and when: they come from the record that shows it.
std::optional<PanelProfile> StateFrom(const QVariant& json, const QString& port, const QDateTime& at) {
    if (json.isNull())
        return std::nullopt;
    QJsonObject o = QJsonDocument::fromJson(json.toByteArray()).object();
    o.insert(QStringLiteral("port"), port);
    o.insert(QStringLiteral("read_at"), at.toString(Qt::ISODateWithMs));
    QString error;
    return ProfileFromJson(o, &error);
}

struct FileStamp {
    qint64 size = 0;
    qint64 mtime = 0;
};

// Runs one statement; false with the database's reason.
bool Exec(QSqlQuery& q, QString* error) {
    if (q.exec())
        return true;
    *error = Texts::RegisterIndexFailed(q.lastError().text());
    return false;
}
bool Exec(const QSqlDatabase& db, const QString& sql, QString* error) {
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *error = Texts::RegisterIndexFailed(q.lastError().text());
    return false;
}

// One write transaction, rolled back unless it was committed.
class WriteTransaction {
public:
    explicit WriteTransaction(const QSqlDatabase& db) : db_(db) {}
    ~WriteTransaction() {
        QString ignored;
        if (!committed_)
            Exec(db_, QStringLiteral("ROLLBACK"), &ignored);
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    bool Begin(QString* error) { return Exec(db_, QStringLiteral("BEGIN IMMEDIATE"), error); }
    bool Commit(QString* error) { return committed_ = Exec(db_, QStringLiteral("COMMIT"), error); }

private:
    QSqlDatabase db_;
    bool committed_ = false;
};

// One record file as read and checked, with the hashes of its states; its state as JSON for the summary.
struct ReadFile {
    QString file;
    FileStamp stamp;
    QString problem;
    std::optional<RegisterRecord> record;
    QByteArray before; // hashes
    QByteArray after;
    QByteArray state; // StateJson of the record's last state
};

// Reads, checks and hashes one record file (any thread).
void ReadOne(const QDir& root, ReadFile* r) {
    QFile f(root.filePath(r->file));
    const std::optional<RecordName> name = ParseRecordFileName(QFileInfo(r->file).fileName());
    if (!name) {
        r->problem = Texts::RecordNameForeign();
    } else if (r->stamp.size > RecordMaxBytes) {
        r->problem = Texts::RecordTooLarge(RecordMaxBytes);
    } else if (!f.open(QIODevice::ReadOnly)) {
        r->problem = f.errorString();
    } else {
        r->record = ParseRecord(f.read(RecordMaxBytes + 1), &r->problem);
    }
    if (!r->record)
        return;
    // A name that tells the content is what chose this file over others: one that lies is not taken.
    if (name->content && (*name->content != ContentTagOf(*r->record) || name->at != r->record->at ||
                          name->pcId != r->record->pc.id)) {
        r->record.reset();
        r->problem = Texts::RecordNameDisagrees();
        return;
    }
    const auto hash = [](const QByteArray& json) {
        return QCryptographicHash::hash(json, QCryptographicHash::Sha256);
    };
    const QByteArray before = r->record->before ? StateJson(*r->record->before) : QByteArray();
    const QByteArray after = r->record->after ? StateJson(*r->record->after) : QByteArray();
    r->before = before.isEmpty() ? QByteArray() : hash(before);
    r->after = after.isEmpty() ? QByteArray() : hash(after);
    r->state = after.isEmpty() ? before : after;
}

// Reading a file waits on the disk or the share more than it works, so a few more threads than processors
// keep both busy; the batches bound what is held in memory at once.
constexpr int ReadBatch = 512;
int ReadThreads() {
    return std::clamp(QThread::idealThreadCount() * 2, 2, 8);
}

void ReadAll(const QDir& root, std::vector<ReadFile>& files) {
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < files.size(); i = next++)
            ReadOne(root, &files[i]);
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < std::min<int>(ReadThreads(), int(files.size())); ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
}

// Adding one record file's rows.
class Writer {
public:
    explicit Writer(const QSqlDatabase& db)
        : record_(db), upload_(db), seen_(db), pending_(db), unpend_(db), problem_(db) {
        record_.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO records(file, panel, at, pc, pc_id, user, port, adapter, "
            "serial, job, ending, "
            "job_line, touched, before, after, identifier, line, firmware, backup, tag, kinds) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        pending_.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO pending(file, tag, at, pc_id, kinds) VALUES(?, ?, ?, ?, ?)"));
        unpend_.prepare(QStringLiteral("DELETE FROM pending WHERE file = ?"));
        problem_.prepare(QStringLiteral("UPDATE seen SET problem = ? WHERE file = ?"));
        upload_.prepare(QStringLiteral(
            "INSERT INTO uploads(file, panel, at, name, type, size, sha256) VALUES(?, ?, ?, ?, ?, ?, ?)"));
        seen_.prepare(
            QStringLiteral("INSERT OR REPLACE INTO seen(file, size, mtime, problem) VALUES(?, ?, ?, ?)"));
    }

    bool Seen(const QString& file, const FileStamp& stamp, const QString& problem, QString* error) {
        seen_.bindValue(0, file);
        seen_.bindValue(1, stamp.size);
        seen_.bindValue(2, stamp.mtime);
        seen_.bindValue(3, TextOrNull(problem));
        return Exec(seen_, error);
    }

    // A file known by its name only, its stamp kept so that it is not listed as new again.
    bool Pending(const QString& file, const FileStamp& stamp, const RecordName& name, QString* error) {
        const QVariant row[] = {file, name.content->panelTag, Ms(name.at), name.pcId,
                                name.content->kinds.Bits()};
        for (int i = 0; i < int(std::size(row)); ++i)
            pending_.bindValue(i, row[i]);
        return Exec(pending_, error) && Seen(file, stamp, {}, error);
    }

    // A pending file read now: its rows, or why it was not taken.
    bool TakePending(const ReadFile& read, QString* error) {
        unpend_.bindValue(0, read.file);
        if (!Exec(unpend_, error))
            return false;
        if (read.record)
            return Record(read, error);
        problem_.bindValue(0, read.problem);
        problem_.bindValue(1, read.file);
        return Exec(problem_, error);
    }

    bool Record(const ReadFile& read, QString* error) {
        const RegisterRecord& r = *read.record;
        const QString& file = read.file;
        const QVariant values[] = {
            file,
            r.panel,
            Ms(r.at),
            r.pc.name,
            r.pc.id,
            r.pc.user,
            r.port.name,
            r.port.adapter,
            r.port.serial,
            r.job ? QVariant(JobKindKey(r.job->kind)) : QVariant(QMetaType(QMetaType::QString)),
            r.job ? QVariant(JobEndingKey(r.job->ending)) : QVariant(QMetaType(QMetaType::QString)),
            r.job ? QVariant(r.job->line) : QVariant(QMetaType(QMetaType::QString)),
            r.job && r.job->touched ? 1 : 0,
            BlobOrNull(read.before),
            BlobOrNull(read.after),
            r.State() ? r.State()->identifier() : QString(),
            r.line.isEmpty()
                ? QVariant(QMetaType(QMetaType::QString))
                : QVariant(QString::fromUtf8(QJsonDocument(r.line).toJson(QJsonDocument::Compact))),
            r.firmware ? QVariant(QString::fromUtf8(
                             QJsonDocument(FirmwareJson(*r.firmware)).toJson(QJsonDocument::Compact)))
                       : QVariant(QMetaType(QMetaType::QString)),
            TextOrNull(r.backup),
            PanelTag(r.panel),
            KindsOf(r).Bits(),
        };
        for (int i = 0; i < int(std::size(values)); ++i)
            record_.bindValue(i, values[i]);
        if (!Exec(record_, error))
            return false;
        for (const UploadedFile& f : r.uploaded) {
            const QVariant row[] = {file, r.panel, Ms(r.at), f.name, f.type, f.size, f.sha256};
            for (int i = 0; i < int(std::size(row)); ++i)
                upload_.bindValue(i, row[i]);
            if (!Exec(upload_, error))
                return false;
        }
        return true;
    }

private:
    QSqlQuery record_;
    QSqlQuery upload_;
    QSqlQuery seen_;
    QSqlQuery pending_;
    QSqlQuery unpend_;
    QSqlQuery problem_;
};

// The JSON of a state by its hash, for the one state of each panel the index keeps: `known` holds those of
// the files read in this refresh; any other is read again from the file that showed it.
bool KeepState(const QSqlDatabase& db, const QByteArray& hash, const QString& file,
               const QHash<QByteArray, QByteArray>& known, QString* error) {
    QSqlQuery has(db);
    has.prepare(QStringLiteral("SELECT 1 FROM states WHERE hash = ?"));
    has.bindValue(0, hash);
    if (!Exec(has, error))
        return false;
    if (has.next())
        return true;
    QByteArray json = known.value(hash);
    if (json.isEmpty()) {
        QFile f(file);
        QString ignored;
        const std::optional<RegisterRecord> r =
            f.open(QIODevice::ReadOnly) ? ParseRecord(f.read(RecordMaxBytes + 1), &ignored) : std::nullopt;
        if (r && r->before && StateHash(*r->before) == hash)
            json = StateJson(*r->before);
        else if (r && r->after && StateHash(*r->after) == hash)
            json = StateJson(*r->after);
        else
            return true; // changed since it was read: the next refresh reads it again
    }
    QSqlQuery keep(db);
    keep.prepare(QStringLiteral("INSERT OR IGNORE INTO states(hash, profile) VALUES(?, ?)"));
    keep.bindValue(0, hash);
    keep.bindValue(1, json);
    return Exec(keep, error);
}

// A panel's summary worked out from its records taken, oldest first, and counted with its pending ones:
// the records taken hold its newest of every kind (Intake::Settle), so the pending ones only add to the
// count and may be the first.
bool SummarisePanel(const QSqlDatabase& db, const QDir& root, const QString& key,
                    const QHash<QByteArray, QByteArray>& states, QString* error) {
    const QByteArray tag = PanelTag(key);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT at, file, kinds, ending, before, after, identifier, line, firmware, "
                             "backup FROM records WHERE panel = ? ORDER BY at, file"));
    q.bindValue(0, key);
    if (!Exec(q, error))
        return false;
    int records = 0;
    QVariant firstAt, lastAt, lastFile, identifier, state, line, lineAt, backup, backupAt, firmware,
        firmwareAt;
    QString stateFile;
    int firmwareState = int(FirmwareKnowledge::State::Unknown);
    while (q.next()) {
        ++records;
        const QVariant at = q.value(0);
        if (records == 1)
            firstAt = at;
        lastAt = at;
        lastFile = q.value(1);
        const bool done = q.value(3).toString() == JobEndingKey(JobEnd::Done);
        const QVariant shown = q.value(5).isNull() ? q.value(4) : q.value(5);
        if (!shown.isNull()) {
            state = shown;
            stateFile = lastFile.toString();
            identifier = q.value(6);
        }
        if (!q.value(7).isNull()) {
            line = q.value(7);
            lineAt = at;
        }
        if (!q.value(9).isNull()) {
            backup = q.value(9);
            backupAt = at;
        }
        if (RecordKinds::FromBits(q.value(2).toInt()).firmware) {
            firmwareState = int(done ? FirmwareKnowledge::State::Known : FirmwareKnowledge::State::Uncertain);
            firmware = q.value(8);
            firmwareAt = at;
        }
    }
    QSqlQuery pending(db);
    pending.prepare(QStringLiteral("SELECT COUNT(*), MIN(at) FROM pending WHERE tag = ?"));
    pending.bindValue(0, tag);
    if (!Exec(pending, error) || !pending.next())
        return false;
    if (records > 0 && pending.value(0).toInt() > 0) {
        records += pending.value(0).toInt();
        firstAt = std::min(firstAt.toLongLong(), pending.value(1).toLongLong());
    }
    QSqlQuery w(db);
    if (records == 0) {
        w.prepare(QStringLiteral("DELETE FROM panels WHERE key = ?"));
        w.bindValue(0, key);
        return Exec(w, error);
    }
    if (!state.isNull() && !KeepState(db, state.toByteArray(), root.filePath(stateFile), states, error))
        return false;
    w.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO panels(key, identifier, state, first_at, last_at, records, "
        "last_file, firmware_state, firmware, firmware_at, line, line_at, backup, backup_at, tag) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QVariant values[] = {key,     identifier, state,         firstAt,  lastAt,
                               records, lastFile,   firmwareState, firmware, firmwareAt,
                               line,    lineAt,     backup,        backupAt, tag};
    for (int i = 0; i < int(std::size(values)); ++i)
        w.bindValue(i, values[i]);
    return Exec(w, error);
}

// Taking record files into the index within one write transaction: reading them, writing their rows, and
// working out again the summaries of the panels they touch (by panel tag, as pending files name no key).
class Intake {
public:
    Intake(const QSqlDatabase& db, const QDir& root) : db_(db), root_(root), writer_(db) {}

    Writer& writer() { return writer_; }
    void Touch(const QByteArray& tag) { dirty_.insert(tag); }
    int read() const { return read_; }
    qint64 readMs() const { return readMs_; }
    qsizetype panels() const { return summarised_; }

    // Reads the files on a few threads, in batches, and takes each: its rows, or why it was skipped.
    // `pending`: they wait in the pending table, and leave it.
    bool Take(const QList<std::pair<QString, FileStamp>>& files, bool pending, QString* error) {
        for (qsizetype from = 0; from < files.size(); from += ReadBatch) {
            std::vector<ReadFile> batch;
            for (qsizetype i = from; i < std::min(files.size(), from + ReadBatch); ++i)
                batch.push_back({files[i].first, files[i].second, {}, {}, {}, {}, {}});
            QElapsedTimer reading;
            reading.start();
            ReadAll(root_, batch);
            readMs_ += reading.elapsed();
            for (const ReadFile& r : batch) {
                ++read_;
                const bool written =
                    pending    ? writer_.TakePending(r, error)
                    : r.record ? writer_.Record(r, error) && writer_.Seen(r.file, r.stamp, {}, error)
                               : writer_.Seen(r.file, r.stamp, r.problem, error);
                if (!written)
                    return false;
                if (!r.record) {
                    failed_ << r.file;
                    // Its panel counted it while it was pending.
                    if (const std::optional<RecordName> name =
                            ParseRecordFileName(QFileInfo(r.file).fileName());
                        pending && name && name->content)
                        dirty_.insert(name->content->panelTag);
                    continue;
                }
                dirty_.insert(PanelTag(r.record->panel));
                if (r.state.isEmpty())
                    continue;
                Newest& n = newest_[r.record->panel];
                const qint64 at = Ms(r.record->at);
                if (n.file.isEmpty() || at > n.at || (at == n.at && r.file > n.file))
                    n = {at, r.file, r.after.isEmpty() ? r.before : r.after, r.state};
            }
        }
        return true;
    }

    // For every panel touched, reads its pending files that are the newest of all or of a kind its summary
    // shows, until records taken are the newest of each: one that cannot be taken lets the next one in.
    bool Settle(QString* error) {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        q.prepare(
            QStringLiteral("SELECT file, kinds, 0, at FROM records WHERE tag = ? UNION ALL "
                           "SELECT file, kinds, 1, at FROM pending WHERE tag = ? ORDER BY 4 DESC, 1 DESC"));
        QSet<QByteArray> look = dirty_;
        while (!look.isEmpty()) {
            QList<std::pair<QString, FileStamp>> chosen;
            QHash<QString, QByteArray> tagOf;
            for (const QByteArray& tag : std::as_const(look)) {
                q.bindValue(0, tag);
                q.bindValue(1, tag);
                if (!Exec(q, error))
                    return false;
                int open = 0b11111; // bit 0: the newest record; then RecordKinds' bits, one place up
                while (open != 0 && q.next()) {
                    const int settles = open & ((q.value(1).toInt() << 1) | 1);
                    open &= ~settles;
                    if (settles != 0 && q.value(2).toInt() == 1) {
                        chosen.append({q.value(0).toString(), {}});
                        tagOf.insert(q.value(0).toString(), tag);
                    }
                }
                q.finish();
            }
            failed_.clear();
            if (!Take(chosen, true, error))
                return false;
            look.clear();
            for (const QString& file : std::as_const(failed_))
                look.insert(tagOf.value(file));
        }
        return true;
    }

    // The summaries of every panel touched, and the states none is left in any more dropped.
    bool Summarise(QString* error) {
        QHash<QByteArray, QByteArray> states;
        for (const Newest& n : std::as_const(newest_))
            states.insert(n.hash, n.json);
        QSqlQuery keys(db_);
        keys.prepare(QStringLiteral(
            "SELECT DISTINCT panel FROM records WHERE tag = ? UNION SELECT key FROM panels WHERE tag = ?"));
        for (const QByteArray& tag : std::as_const(dirty_)) {
            keys.bindValue(0, tag);
            keys.bindValue(1, tag);
            if (!Exec(keys, error))
                return false;
            QStringList found;
            while (keys.next())
                found << keys.value(0).toString();
            keys.finish();
            for (const QString& key : std::as_const(found)) {
                if (!SummarisePanel(db_, root_, key, states, error))
                    return false;
                ++summarised_;
            }
        }
        return dirty_.isEmpty() ||
               Exec(db_,
                    QStringLiteral(
                        "DELETE FROM states WHERE hash NOT IN (SELECT state FROM panels WHERE state IS "
                        "NOT NULL)"),
                    error);
    }

private:
    // Each panel's newest state among the files read now: the one its summary may show.
    struct Newest {
        qint64 at = 0;
        QString file;
        QByteArray hash;
        QByteArray json;
    };

    QSqlDatabase db_;
    QDir root_;
    Writer writer_;
    QSet<QByteArray> dirty_; // panel tags
    QHash<QString, Newest> newest_;
    QStringList failed_;
    int read_ = 0;
    qint64 readMs_ = 0;
    qsizetype summarised_ = 0;
};

} // namespace

RegisterIndex::RegisterIndex(RegisterLayout layout)
    : layout_(std::move(layout)),
      connection_(QStringLiteral("ostrand-register-%1").arg(connections.fetchAndAddRelaxed(1))) {}

RegisterIndex::~RegisterIndex() {
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

bool RegisterIndex::Open(QString* error) {
    if (open_)
        return true;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        *error = Texts::RegisterNoSqlite();
        return false;
    }
    if (!QDir().mkpath(QFileInfo(layout_.index).path())) {
        *error = Texts::BackupNotWritten(QFileInfo(layout_.index).path(), Texts::BackupFolderNotMade());
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(layout_.index);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open()) {
        *error = Texts::RegisterIndexFailed(db.lastError().text());
        return false;
    }
    open_ = true;
    if (Prepare(error))
        return true;
    // The index is only a copy of the files: one this program cannot use is made again.
    qCDebug(lcRegister) << "index unusable, made again:" << *error;
    db.close();
    open_ = false;
    QFile::remove(layout_.index);
    QFile::remove(layout_.index + QStringLiteral("-wal"));
    QFile::remove(layout_.index + QStringLiteral("-shm"));
    if (!db.open()) {
        *error = Texts::RegisterIndexFailed(db.lastError().text());
        return false;
    }
    open_ = true;
    error->clear();
    return Prepare(error);
}

bool RegisterIndex::Prepare(QString* error) {
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // WAL lets readers go on while another process of this PC refreshes.
    if (!Exec(db, QStringLiteral("PRAGMA journal_mode=WAL"), error) ||
        !Exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"), error) ||
        // A first build writes the whole index in one transaction; SQLite's default cache of 2 MB would
        // spill it into the log page by page and read it back while adding.
        !Exec(db, QStringLiteral("PRAGMA cache_size=-65536"), error))
        return false;
    // Looked at inside the write lock: another process of this PC may be making the same index.
    if (!Exec(db, QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    int version = 0;
    QString folder;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
            *error = Texts::RegisterIndexFailed(q.lastError().text());
            return false;
        }
        version = q.value(0).toInt();
    }
    if (version == SchemaVersion) {
        QSqlQuery m(db);
        if (m.exec(QStringLiteral("SELECT value FROM meta WHERE name = 'records'")) && m.next())
            folder = m.value(0).toString();
    }
    if (version != SchemaVersion || folder != layout_.records) {
        for (const char* table : Tables)
            if (!Exec(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)), error))
                return false;
        for (const char* sql : Schema)
            if (!Exec(db, QLatin1String(sql), error))
                return false;
        QSqlQuery meta(db);
        meta.prepare(QStringLiteral("INSERT INTO meta(name, value) VALUES('records', ?)"));
        meta.bindValue(0, layout_.records);
        if (!Exec(meta, error) ||
            !Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion), error))
            return false;
    }
    return Exec(db, QStringLiteral("COMMIT"), error);
}

bool RegisterIndex::Refresh(QString* error) {
    read_ = 0;
    forgotten_ = 0;
    if (!Open(error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QElapsedTimer clock;
    clock.start();
    WriteTransaction transaction(db);
    if (!transaction.Begin(error))
        return false;

    // Month folders whose time has not moved since the last look gained or lost no file (records are added
    // and never rewritten), so only the others are listed and their files' sizes and times compared.
    QHash<QString, qint64> folderTimes;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT name, mtime FROM folders"))) {
            *error = Texts::RegisterIndexFailed(q.lastError().text());
            return false;
        }
        while (q.next())
            folderTimes.insert(q.value(0).toString(), q.value(1).toLongLong());
    }
    QHash<QString, FileStamp> known; // files of the folders looked at
    QSqlQuery knownIn(db);
    knownIn.setForwardOnly(true);
    knownIn.prepare(QStringLiteral("SELECT file, size, mtime FROM seen WHERE file >= ? AND file < ?"));
    const auto loadKnown = [&](const QString& month) {
        knownIn.bindValue(0, month + QLatin1Char('/'));
        knownIn.bindValue(1, month + QLatin1Char('0')); // '0' follows '/'
        if (!Exec(knownIn, error))
            return false;
        while (knownIn.next())
            known.insert(knownIn.value(0).toString(),
                         {knownIn.value(1).toLongLong(), knownIn.value(2).toLongLong()});
        return true;
    };

    QStringList gone;
    QList<std::pair<QString, FileStamp>> fresh;
    QSet<QString> present;
    QHash<QString, qint64> looked; // folders listed now, and the time to keep for them
    const QDir root(layout_.records);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QStringList months = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& month : months) {
        const qint64 time = QFileInfo(root.filePath(month)).lastModified().toMSecsSinceEpoch();
        if (folderTimes.value(month, -1) == time && time >= 0)
            continue;
        if (!loadKnown(month))
            return false;
        // A folder changed within the clock's last steps may change again within the same time stamp.
        looked.insert(month, now - time > FolderSettleMs ? time : -1);
        for (QDirIterator it(root.filePath(month), {QStringLiteral("*.json")}, QDir::Files); it.hasNext();) {
            it.next();
            const QFileInfo info = it.fileInfo();
            const QString file = month + QLatin1Char('/') + info.fileName();
            const FileStamp stamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
            present.insert(file);
            const auto was = known.constFind(file);
            if (was == known.cend() || was->size != stamp.size || was->mtime != stamp.mtime)
                fresh.append({file, stamp});
        }
    }
    for (auto it = folderTimes.cbegin(); it != folderTimes.cend(); ++it)
        if (!months.contains(it.key()) && !loadKnown(it.key()))
            return false;
    for (auto it = known.cbegin(); it != known.cend(); ++it)
        if (!present.contains(it.key()))
            gone << it.key();

    // Rows of files that changed or went: forgotten, and their panels worked out again.
    Intake intake(db, root);
    {
        QSqlQuery tagOf(db);
        tagOf.prepare(QStringLiteral(
            "SELECT tag FROM records WHERE file = ? UNION ALL SELECT tag FROM pending WHERE file = ?"));
        QSqlQuery drop[4] = {QSqlQuery(db), QSqlQuery(db), QSqlQuery(db), QSqlQuery(db)};
        drop[0].prepare(QStringLiteral("DELETE FROM records WHERE file = ?"));
        drop[1].prepare(QStringLiteral("DELETE FROM uploads WHERE file = ?"));
        drop[2].prepare(QStringLiteral("DELETE FROM seen WHERE file = ?"));
        drop[3].prepare(QStringLiteral("DELETE FROM pending WHERE file = ?"));
        QStringList stale = gone;
        for (const auto& [file, stamp] : fresh)
            if (known.contains(file))
                stale << file;
        for (const QString& file : stale) {
            tagOf.bindValue(0, file);
            tagOf.bindValue(1, file);
            if (!Exec(tagOf, error))
                return false;
            while (tagOf.next())
                intake.Touch(tagOf.value(0).toByteArray());
            for (QSqlQuery& q : drop) {
                q.bindValue(0, file);
                if (!Exec(q, error))
                    return false;
            }
        }
        forgotten_ = int(gone.size());
    }

    const qint64 listedMs = clock.restart();

    // New files whose names tell their panel wait; those of the first layout are read whole.
    QList<std::pair<QString, FileStamp>> whole;
    for (const auto& [file, stamp] : fresh) {
        const std::optional<RecordName> name = ParseRecordFileName(QFileInfo(file).fileName());
        if (!name || !name->content || stamp.size > RecordMaxBytes) {
            whole.append({file, stamp});
            continue;
        }
        if (!intake.writer().Pending(file, stamp, *name, error))
            return false;
        intake.Touch(name->content->panelTag);
    }
    const qint64 pendingMs = clock.restart();
    if (!intake.Take(whole, false, error) || !intake.Settle(error))
        return false;
    read_ = intake.read();
    const qint64 writtenMs = clock.restart() - intake.readMs();
    if (!intake.Summarise(error))
        return false;
    const qint64 summarisedMs = clock.restart();
    {
        QSqlQuery keep(db);
        keep.prepare(QStringLiteral("INSERT OR REPLACE INTO folders(name, mtime) VALUES(?, ?)"));
        for (auto it = looked.cbegin(); it != looked.cend(); ++it) {
            keep.bindValue(0, it.key());
            keep.bindValue(1, it.value());
            if (!Exec(keep, error))
                return false;
        }
        QSqlQuery drop(db);
        drop.prepare(QStringLiteral("DELETE FROM folders WHERE name = ?"));
        for (auto it = folderTimes.cbegin(); it != folderTimes.cend(); ++it) {
            if (months.contains(it.key()))
                continue;
            drop.bindValue(0, it.key());
            if (!Exec(drop, error))
                return false;
        }
    }
    if (!transaction.Commit(error))
        return false;
    qCDebug(lcRegister).nospace() << "index refreshed: " << months.size() << " month folders, "
                                  << looked.size() << " listed, " << fresh.size() << " new or changed, "
                                  << read_ << " read, " << forgotten_ << " forgotten, " << intake.panels()
                                  << " panels summarised; ms: "
                                  << "list " << listedMs << ", pending " << pendingMs << ", read "
                                  << intake.readMs() << " (" << ReadThreads() << " threads), rows "
                                  << writtenMs << ", summaries " << summarisedMs << ", commit "
                                  << clock.elapsed();
    return true;
}

bool RegisterIndex::ReadPending(const QString& pcId, const QString& key, QString* error) {
    if (!Open(error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    WriteTransaction transaction(db);
    if (!transaction.Begin(error))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT file FROM pending WHERE pc_id = ? OR tag = ?"));
    q.bindValue(0, pcId.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(pcId));
    q.bindValue(1, key.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(PanelTag(key)));
    if (!Exec(q, error))
        return false;
    QList<std::pair<QString, FileStamp>> files;
    while (q.next())
        files.append({q.value(0).toString(), {}});
    q.finish();
    Intake intake(db, QDir(layout_.records));
    if (!intake.Take(files, true, error) || !intake.Settle(error) || !intake.Summarise(error) ||
        !transaction.Commit(error))
        return false;
    qCDebug(lcRegister).nospace() << "pending records read: " << intake.read();
    return true;
}

QList<SkippedRecord> RegisterIndex::Skipped() const {
    QList<SkippedRecord> skipped;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (q.exec(QStringLiteral("SELECT file, problem FROM seen WHERE problem IS NOT NULL ORDER BY file")))
        while (q.next())
            skipped.append({q.value(0).toString(), q.value(1).toString()});
    return skipped;
}

QList<PanelSummary> RegisterIndex::Panels() const {
    QList<PanelSummary> panels;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT p.key, p.identifier, p.first_at, p.last_at, p.records, r.pc, r.pc_id, r.user, r.port, "
            "r.adapter, "
            "r.serial, s.profile, p.firmware_state, p.firmware, p.firmware_at, p.line, p.line_at, p.backup, "
            "p.backup_at FROM panels p JOIN records r ON r.file = p.last_file LEFT JOIN states s ON s.hash = "
            "p.state "
            "ORDER BY p.last_at DESC, p.key")))
        return panels;
    while (q.next()) {
        PanelSummary p;
        p.key = q.value(0).toString();
        p.identifier = q.value(1).toString();
        p.firstAt = Utc(q.value(2));
        p.lastAt = Utc(q.value(3));
        p.records = q.value(4).toInt();
        p.pc = {q.value(5).toString(), q.value(6).toString(), q.value(7).toString()};
        p.port = {q.value(8).toString(), q.value(9).toString(), q.value(10).toString()};
        p.state = StateFrom(q.value(11), p.port.name, p.lastAt);
        p.firmware.state = FirmwareKnowledge::State(q.value(12).toInt());
        p.firmware.image = FirmwareFrom(q.value(13));
        p.firmware.at = Utc(q.value(14));
        p.line = ObjectFrom(q.value(15));
        p.lineAt = Utc(q.value(16));
        p.backup = q.value(17).toString();
        p.backupAt = Utc(q.value(18));
        panels << p;
    }
    return panels;
}

QList<IndexedRecord> RegisterIndex::History(const QString& key) const {
    QList<IndexedRecord> history;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(
        QStringLiteral("SELECT file, at FROM records WHERE panel = ? UNION ALL SELECT file, at FROM pending "
                       "WHERE tag = ? ORDER BY at, file"));
    q.bindValue(0, key);
    q.bindValue(1, PanelTag(key));
    if (!q.exec())
        return history;
    std::vector<ReadFile> files;
    while (q.next())
        files.push_back({q.value(0).toString(), {0, 0}, {}, {}, {}, {}, {}});
    const QDir root(layout_.records);
    ReadAll(root, files);
    for (ReadFile& f : files) {
        // A file changed or gone since the refresh is left out; the next refresh tells what became of it.
        if (!f.record || f.record->panel != key)
            continue;
        RegisterRecord& r = *f.record;
        // States are shown as read on the record's port at the record's time, as the summary shows them.
        for (std::optional<PanelProfile>* state : {&r.before, &r.after})
            if (*state) {
                (*state)->port = r.port.name;
                (*state)->readAt = r.at;
            }
        history.append({f.file, std::move(r)});
    }
    return history;
}

QList<KnownPanel> RegisterIndex::PanelsWithIdentifier(const QString& identifier) const {
    QList<KnownPanel> panels;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT p.key, p.state, r.pc_id, r.port, p.last_at FROM panels p "
                             "JOIN records r ON r.file = p.last_file WHERE p.identifier = ?"));
    q.bindValue(0, identifier);
    if (q.exec())
        while (q.next())
            panels.append({q.value(0).toString(), q.value(1).toByteArray(), q.value(2).toString(),
                           q.value(3).toString(), Utc(q.value(4))});
    return panels;
}

std::optional<LastOnPort> RegisterIndex::LastOn(const QString& pcId, const QString& port) const {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT panel, identifier, before, after, touched, at FROM records "
                             "WHERE pc_id = ? AND port = ? ORDER BY at DESC, file DESC LIMIT 1"));
    q.bindValue(0, pcId);
    q.bindValue(1, port);
    if (!q.exec() || !q.next())
        return std::nullopt;
    LastOnPort last;
    last.key = q.value(0).toString();
    last.identifier = q.value(1).toString();
    last.changed = q.value(4).toInt() != 0;
    // A job that changed the panel and did not read it back leaves its state unknown.
    last.state = !q.value(3).isNull() ? q.value(3).toByteArray()
                 : last.changed       ? QByteArray()
                                      : q.value(2).toByteArray();
    last.at = Utc(q.value(5));
    return last;
}

QSet<QString> RegisterIndex::Keys() const {
    QSet<QString> keys;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (q.exec(QStringLiteral("SELECT key FROM panels")))
        while (q.next())
            keys.insert(q.value(0).toString());
    return keys;
}

QList<UploadedFile> RegisterIndex::Uploads(const QString& key) const {
    QList<UploadedFile> files;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT name, type, size, sha256 FROM uploads WHERE panel = ? ORDER BY at DESC, "
                             "file DESC, rowid DESC"));
    q.bindValue(0, key);
    if (q.exec())
        while (q.next())
            files.append(
                {q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toByteArray()});
    return files;
}
