// Every file this program uploads, kept once by the SHA-256 of its contents beside the register, so that a
// backup can name each stored file's contents and a restore can put the files back.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class ContentStore {
public:
    // A panel's files and firmware images are at most 64 KiB; anything far larger is not kept or read.
    static constexpr qint64 MaxBytes = 16 * 1024 * 1024;

    explicit ContentStore(QString folder);

    static QByteArray Sha256(const QByteArray& contents);

    // Keeps the contents (once: contents already kept are not written again). Their SHA-256, or nullopt
    // with the reason in the user's words.
    std::optional<QByteArray> Keep(const QByteArray& contents, QString* error) const;
    // Contents kept under this SHA-256 and still whole: the file is read and its hash checked, as the
    // folder may be a share that others write.
    std::optional<QByteArray> Read(const QByteArray& sha256) const;
    bool Has(const QByteArray& sha256) const { return Read(sha256).has_value(); }
    QString PathOf(const QByteArray& sha256) const;

private:
    QString folder_;
};
