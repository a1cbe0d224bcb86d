// Writing records: the name (time, PC, process, counter) is unique by construction and created exclusively
// all the same, so a record is never written over another; the key is decided against the index brought up
// to date just before, so records from other PCs count.
#include "register/register_recorder.h"

#include "port/serial_ports.h"
#include "register/panel_state.h"
#include "register/record_copy.h"
#include "service/new_file.h"
#include "texts/register_texts.h"
#include "texts/service_texts.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>

namespace {

// Shared by the whole process and starting at 0 in each run. The mark of a key question and each
// record file name draw a number from the same counter, so numbers can be skipped between records.
// Only their difference matters, not that they follow on.
std::atomic<quint64> recordCounter{0};

} // namespace

// The name is kept exactly as given even when the system does not list the port; adapter and
// serial then stay empty.
RecordPort DescribePort(const QString& name) {
    RecordPort port{name, {}, {}};
    if (const std::optional<SerialPortEntry> entry = FindSerialPort(name)) {
        port.adapter = PortLabel(*entry);
        port.serial = entry->serial;
    }
    return port;
}

// The members are built in the order the class declares them, so layout_ has to stay declared
// before contents_ and index_, which are made from it.
RegisterRecorder::RegisterRecorder(const QString& dataFolder, PcIdentity pc)
    : layout_(dataFolder), pc_(std::move(pc)), contents_(layout_.contents), index_(layout_) {}

std::optional<QString> RegisterRecorder::PanelKeyFor(const PanelProfile& reading, const QString& port,
                                                     QString* error) {
    // This PC's last record on the port may still be known by its name only.
    if (!index_.Refresh(error) || !index_.ReadPending(pc_.id, {}, error))
        return std::nullopt;
    // The index has to be up to date before this point: the last record on the port, the panels
    // with the same identifier and the taken keys are all answered from it.
    KeyQuestion q;
    q.identifier = reading.identifier();
    q.state = StateHash(reading);
    q.pcId = pc_.id;
    q.port = port;
    q.at = reading.readAt.isValid() ? reading.readAt : QDateTime::currentDateTimeUtc();
    q.lastOnPort = index_.LastOn(pc_.id, port);
    q.sameIdentifier = index_.PanelsWithIdentifier(q.identifier);
    q.takenKeys = index_.Keys();
    // Two questions in the same millisecond still get different marks, because the counter moves
    // on: with a UTC time, "3f9a21c07b1e/2026-12-15T10:02:11.250Z/4711/0" is followed by one
    // ending in "/1".
    q.mark = (pc_.id + QLatin1Char('/') + q.at.toString(Qt::ISODateWithMs) + QLatin1Char('/') +
              QString::number(QCoreApplication::applicationPid()) + QLatin1Char('/') +
              QString::number(recordCounter.fetch_add(1)))
                 .toUtf8();
    return DecidePanelKey(q);
}

// Leaves job unset, which is what makes the record a reading. The reading goes to Write as well,
// where it is used only if panelKey is empty.
std::optional<QString> RegisterRecorder::RecordReading(const PanelProfile& reading, const RecordPort& port,
                                                       QString* error, const QString& panelKey) {
    RegisterRecord r;
    r.at = reading.readAt.isValid() ? reading.readAt.toUTC() : QDateTime::currentDateTimeUtc();
    r.panel = panelKey;
    r.port = port;
    r.after = reading;
    return Write(r, &reading, error);
}

std::optional<QString> RegisterRecorder::RecordJob(const JobEvent& e, const RecordPort& port,
                                                   QString* error) {
    RegisterRecord r;
    // The time the job ended, not that of its readings; it also picks the month folder and becomes
    // part of the file name.
    r.at = e.at.isValid() ? e.at.toUTC() : QDateTime::currentDateTimeUtc();
    r.panel = e.panelKey;
    r.port = port;
    r.job = e.job;
    r.before = e.before;
    r.after = e.after;
    if (e.line)
        r.line = LineQualityJson(*e.line);
    r.firmware = e.firmware;
    r.uploaded = e.uploaded;
    // Only backups in this register's folder are named: a copy written elsewhere is the user's own file.
    if (!e.backupPath.isEmpty() &&
        QDir::cleanPath(e.backupPath).startsWith(layout_.backups + QLatin1Char('/')))
        r.backup = QDir(layout_.data).relativeFilePath(QDir::cleanPath(e.backupPath));
    // The first reading comes first because a job may change the identifier the key is decided by;
    // the later one serves only when the job had none before it.
    const PanelProfile* keyedBy = e.before ? &*e.before : e.after ? &*e.after : nullptr;
    // Write dereferences keyedBy when the key is empty, so this case has to end here. A job with a
    // given key is recorded even if it never got a reading.
    if (r.panel.isEmpty() && !keyedBy) {
        *error = Texts::RecordWithoutPanel();
        return std::nullopt;
    }
    return Write(r, keyedBy, error);
}

// Both kinds of record end here. keyedBy may be null only when r.panel is already filled in.
std::optional<QString> RegisterRecorder::Write(RegisterRecord r, const PanelProfile* keyedBy,
                                               QString* error) {
    r.pc = pc_;
    if (r.panel.isEmpty()) {
        // A copy, so that the question of the key carries the record's own time: for a job that is
        // its end, which can be later than the reading.
        PanelProfile reading = *keyedBy;
        reading.readAt = r.at;
        const std::optional<QString> key = PanelKeyFor(reading, r.port.name, error);
        if (!key)
            return std::nullopt;
        r.panel = *key;
    }
    const QString folder = layout_.records + QLatin1Char('/') + RecordMonthFolder(r.at);
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        *error = Texts::BackupNotWritten(folder, Texts::BackupFolderNotMade());
        return std::nullopt;
    }
    const qint64 process = QCoreApplication::applicationPid();
    // The name is made anew at each call with a fresh counter value, so the attempt number is not
    // needed to make it differ. The bytes are made once and do not depend on the name.
    return WriteNewFile(
        [&](int) {
            return folder + QLatin1Char('/') +
                   RecordFileName(r.at, pc_.id, process, recordCounter.fetch_add(1), ContentTagOf(r));
        },
        RecordToBytes(r), error);
}

// The key has to be decided first, since the pending records are then read for that panel
// whichever PC wrote them. Only after that are its uploads asked for, and the lambda lets
// KnownContents ask whether the store still holds the bytes.
std::optional<BackupFiling> RegisterRecorder::FilingFor(const PanelProfile& reading, const QString& port,
                                                        QString* error) {
    const std::optional<QString> key = PanelKeyFor(reading, port, error);
    if (!key || !index_.ReadPending({}, *key, error))
        return std::nullopt;
    return BackupFiling{*key, KnownContents(reading.files, index_.Uploads(*key),
                                            [this](const QByteArray& sha) { return contents_.Has(sha); })};
}

// The contents are kept before the entry is made, so a failed store gives no entry. The size is
// passed in rather than taken from contents, because the stored file may be only an extract of
// them.
std::optional<UploadedFile> RegisterRecorder::KeepUpload(const QString& name, int type, int size,
                                                         const QByteArray& contents, QString* error) const {
    const std::optional<QByteArray> sha = contents_.Keep(contents, error);
    if (!sha)
        return std::nullopt;
    return UploadedFile{name, type, size, *sha};
}

// The path gives only the name, "/tmp/main.mts" becoming "main.mts"; size and hash come from the
// bytes passed in, and the file is not read again.
std::optional<FirmwareImage> RegisterRecorder::DescribeImage(const QString& path, const QByteArray& image,
                                                             QString* error) const {
    const std::optional<QByteArray> sha = contents_.Keep(image, error);
    if (!sha)
        return std::nullopt;
    return FirmwareImage{QFileInfo(path).fileName(), image.size(), *sha};
}
