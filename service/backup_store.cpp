// Writing, listing and rotating backups. Only files named as this store names them are listed or removed,
// so whatever else a user keeps in the folder is safe. The order number in the name is what rotation goes
// by: a PC clock set back cannot make a new backup look the oldest.
#include "service/backup_store.h"

#include "link/log_categories.h"
#include "service/data_folder.h"
#include "service/new_file.h"
#include "texts/service_texts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Turns panel profiles into numbered JSON files, one folder per panel, and reads them back. Save
// finds the folder through PanelFolder, takes the highest number Listed finds, writes the bytes
// from BackupBytes under a later one and only then deletes surplus files. Backups walks the same
// listing in reverse, and ParseBackup undoes BackupBytes. The name patterns, the time format and
// the digit count have to agree, or a written backup would be neither listed nor rotated.
const QString Placeholder = QStringLiteral("%none");
// The quoted T and Z are literal text; Save converts to UTC first, so the Z is true. Fixed-width
// fields make text order the same as time order.
const QString TimeFormat = QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'");
constexpr int OrderDigits = 6;

// "000012-20261215T100000.250Z.json": written twelfth. Earlier versions wrote the time alone
// ("20261215T100000.250Z.json", "-2" behind it for a second one of the same time).
const QRegularExpression& OrderedName() {
    static const QRegularExpression re(QStringLiteral("^(\\d{6,9})-\\d{8}T\\d{6}\\.\\d{3}Z\\.json$"));
    return re;
}
const QRegularExpression& TimedName() {
    static const QRegularExpression re(QStringLiteral("^(\\d{8}T\\d{6}\\.\\d{3}Z)(?:-(\\d+))?\\.json$"));
    return re;
}

struct Named {
    QString name;
    qint64 order = 0; // 0: named by the time alone
};

std::optional<Named> BackupName(const QString& name) {
    if (const QRegularExpressionMatch m = OrderedName().match(name); m.hasMatch())
        return Named{name, m.captured(1).toLongLong()};
    if (TimedName().match(name).hasMatch())
        return Named{name, 0};
    return std::nullopt;
}

// Newest last: by the order written; backups of the time alone first, by their time and number.
bool Older(const Named& a, const Named& b) {
    if (a.order != b.order)
        return a.order < b.order;
    if (a.order != 0)
        return a.name < b.name;
    const QRegularExpressionMatch ma = TimedName().match(a.name);
    const QRegularExpressionMatch mb = TimedName().match(b.name);
    if (ma.captured(1) != mb.captured(1))
        return ma.captured(1) < mb.captured(1);
    // A name without a suffix captures an empty string, which toInt reads as 0, so it comes before
    // "-2"; comparing as numbers puts "-2" before "-10".
    return ma.captured(2).toInt() < mb.captured(2).toInt();
}

QList<Named> Listed(const QString& folder) {
    QList<Named> names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (const std::optional<Named> n = BackupName(name))
            names << *n;
    std::sort(names.begin(), names.end(), Older);
    return names;
}

bool NeedsEscape(char32_t c) {
    // The percent sign has to be in the set: a key "%2F" becomes "%252F" and so stays apart from
    // the key "/", which becomes "%2F".
    return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '%' || c == ':' || c == '*' || c == '?' ||
           c == '"' || c == '<' || c == '>' || c == '|';
}

} // namespace

QString BackupStore::DefaultRoot() {
    return DataFolder() + QStringLiteral("/backups");
}

BackupStore::BackupStore(QString root, int keepPerPanel) : root_(std::move(root)), keep_(keepPerPanel) {}

QString BackupStore::FolderName(const QString& key) {
    if (key.trimmed().isEmpty())
        return Placeholder;
    // As folder names, "." and ".." would lead to the backups' root itself or its parent; dots
    // inside longer keys are harmless and stay.
    if (key == QLatin1String("."))
        return QStringLiteral("%2E");
    if (key == QLatin1String(".."))
        return QStringLiteral("%2E%2E");
    QString name;
    for (const char32_t c : key.toUcs4()) {
        if (!NeedsEscape(c)) {
            name += QString::fromUcs4(&c, 1);
            continue;
        }
        for (const char byte : QString::fromUcs4(&c, 1).toUtf8())
            name += QStringLiteral("%%1").arg(std::uint8_t(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return name;
}

QString BackupStore::PanelFolder(const QString& key) const {
    return root_ + QLatin1Char('/') + FolderName(key);
}

std::optional<QString> BackupStore::Save(const PanelProfile& profile, QString* error,
                                         const BackupFiling& filing) const {
    const QString key = filing.panelKey.isEmpty() ? profile.identifier() : filing.panelKey;
    const QString folder = PanelFolder(key);
    if (!QDir().mkpath(folder)) {
        *error = Texts::BackupNotWritten(folder, Texts::BackupFolderNotMade());
        return std::nullopt;
    }
    const QList<Named> before = Listed(folder);
    // The list is sorted, so its last entry has the highest number: after 11 comes 12, and a
    // folder that is empty or holds only names of the time alone starts at 1.
    const qint64 next = (before.isEmpty() ? 0 : before.last().order) + 1;
    const QString stem = profile.readAt.toUTC().toString(TimeFormat);
    // Another writer may take the number first (the same panel on another port or PC): then the next one.
    const std::optional<QString> path = WriteNewFile(
        [&](int attempt) {
            // Padded to six digits, 12 gives "000012"; from 1000000 on the number is simply
            // longer, which is why Older compares numbers before names.
            return folder + QLatin1Char('/') +
                   QStringLiteral("%1-%2.json")
                       .arg(next + attempt, OrderDigits, 10, QLatin1Char('0'))
                       .arg(stem);
        },
        BackupBytes(profile, filing.contents), error);
    if (!path)
        return std::nullopt;

    // Listed anew after the write, so the count takes in the new file and whatever other writers
    // added meanwhile.
    const QList<Named> all = Listed(folder);
    const QString written = QFileInfo(*path).fileName();
    qsizetype excess = all.size() - keep_;
    for (qsizetype i = 0; i < all.size() && excess > 0; ++i) {
        if (all[i].name == written)
            continue;
        // Counted down even if the removal fails: with 21 backups and 20 to keep, an oldest file
        // that cannot be removed costs a warning, not a newer backup, and the next Save counts it
        // again.
        --excess;
        if (!QFile::remove(folder + QLatin1Char('/') + all[i].name))
            qCWarning(lcJob) << "backup rotation: cannot remove" << all[i].name << "in" << folder;
    }
    return path;
}

QStringList BackupStore::Backups(const QString& key) const {
    const QString folder = PanelFolder(key);
    const QList<Named> names = Listed(folder);
    QStringList paths;
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        paths << folder + QLatin1Char('/') + it->name;
    return paths;
}

QByteArray BackupBytes(const PanelProfile& profile, const QList<std::optional<QByteArray>>& contents) {
    QJsonObject json = ProfileToJson(profile);
    QJsonArray files = json.value(QStringLiteral("files")).toArray();
    for (qsizetype i = 0; i < files.size() && i < contents.size(); ++i) {
        if (!contents[i])
            continue;
        QJsonObject file = files[i].toObject();
        file.insert(QStringLiteral("sha256"), QString::fromLatin1(contents[i]->toHex()));
        // toObject gave a copy, so the changed object has to be put back, as the whole array is
        // after the loop.
        files[i] = file;
    }
    json.insert(QStringLiteral("files"), files);
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

std::optional<BackupCopy> ParseBackup(const QByteArray& bytes, QString* error) {
    std::optional<PanelProfile> profile = ParseProfile(bytes, error);
    if (!profile)
        return std::nullopt;
    BackupCopy copy{*profile, {}};
    const QJsonArray files = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("files")).toArray();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QJsonValue sha = files[i].toObject().value(QStringLiteral("sha256"));
        if (sha.isUndefined() || sha.isNull()) {
            // The empty entry keeps positions aligned with the files: PlanRestore looks contents
            // up by the file's index and, when files are asked for, reports a missing one without
            // a hash as ContentUnknown.
            copy.contents << std::nullopt;
            continue;
        }
        // Only the form BackupBytes writes passes, 64 lowercase hex digits for 32 bytes; one bad
        // entry refuses the whole backup.
        if (!sha.isString() || !hex.match(sha.toString()).hasMatch()) {
            *error = Texts::ProfileDamaged(Texts::ProfileFieldBad(QStringLiteral("files[%1].sha256").arg(i)));
            return std::nullopt;
        }
        copy.contents << QByteArray::fromHex(sha.toString().toLatin1());
    }
    return copy;
}
