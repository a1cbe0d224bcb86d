// Panels, PCs and a register in a temporary folder (its index in a cache folder of its own), for the
// register's tests and the command line's.
#pragma once

#include "register/register_recorder.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

inline PcIdentity Pc(const QString& name) {
    return {name,
            QString::fromLatin1(
                QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(12)),
            QStringLiteral("engineer")};
}

inline QDateTime At(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::UTC);
}

// A panel with two annual plans among its files.
inline PanelProfile Panel(const QString& identifier, const QDateTime& at, int freeBytes = 9000) {
    PanelProfile p;
    p.port = QStringLiteral("/dev/ttyUSB0");
    p.readAt = at;
    p.constants.Identifier = identifier;
    p.constants.TimeZoneOffset = 180;
    p.constants.DaylightSaving = 1;
    p.constants.Plan1 = 0;
    p.constants.Plan2 = 1;
    p.files = {ProfileFile{1, QStringLiteral("ZIMA.YP1"), 2, 1200},
               ProfileFile{2, QStringLiteral("LETO.YP1"), 2, 1300},
               ProfileFile{3, QStringLiteral("CROSS.T2S"), 1, 400}};
    p.freeBytes = freeBytes;
    return p;
}

// The register's folders for a test: records and backups under `data`, the index under `cache`.
class TempRegister {
public:
    TempRegister() { qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path())); }
    QString data() const { return data_.path(); }
    QString cache() const { return cache_.path(); }
    RegisterLayout layout() const { return RegisterLayout(data()); }

private:
    QTemporaryDir data_;
    QTemporaryDir cache_;
};

inline JobEvent Job(JobKind kind, const PanelProfile& before, const std::optional<PanelProfile>& after,
                    JobEnd ending = JobEnd::Done) {
    JobEvent e;
    e.job = {kind, ending,
             ending == JobEnd::Done ? QStringLiteral("Операция успешно завершена.")
                                    : QStringLiteral("Модем не подключен!"),
             true};
    e.before = before;
    e.after = after;
    e.at = after ? after->readAt : before.readAt.addSecs(30);
    return e;
}
