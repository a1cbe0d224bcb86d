// Backups of panels: one profile per file, <data folder>/backups/<panel>/<order>-<UTC time>.json, the
// newest KeepPerPanel kept per panel. <panel> is the register's key of the panel (its identifier, or the
// identifier and a mark where several panels share one), so panels that share a factory identifier never
// push each other's backups out. <order> numbers a panel's backups in the order they were written.
#pragma once

#include "service/panel_profile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where a backup goes and what it can say beyond the profile.
struct BackupFiling {
    // The register's key of the panel; empty: the profile's identifier.
    QString panelKey;
    // The SHA-256 of each stored file's contents where it is known (the profile's order); a backup lists
    // them so that a restore can put the files back from the files kept by content.
    QList<std::optional<QByteArray>> contents;
};

class BackupStore {
public:
    static constexpr int KeepPerPanel = 20;

    // The backups' folder under the data folder (DataFolder()).
    static QString DefaultRoot();
    explicit BackupStore(QString root = DefaultRoot(), int keepPerPanel = KeepPerPanel);

    const QString& root() const { return root_; }

    // A panel key as one folder name: "/", "\", "%", control characters and the characters Windows
    // refuses are written as %XX (UTF-8), "." and ".." as %2E and %2E%2E; different keys never share a
    // folder. An empty or blank key becomes "%none", which no key can give.
    static QString FolderName(const QString& key);
    QString PanelFolder(const QString& key) const;

    // Writes the profile into a file of a new name (never replacing one, whoever writes beside it), named
    // by the next number of the panel's order and the reading's time, then removes the oldest of the
    // panel's backups by that order beyond KeepPerPanel, never the one just written. The path written, or
    // nullopt with the reason in the user's words.
    std::optional<QString> Save(const PanelProfile& profile, QString* error,
                                const BackupFiling& filing = {}) const;

    // The panel's backups, newest first by the order they were written (full paths); backups named by
    // the time alone, as earlier versions named them, count as older than all others, by their names.
    // Files of other names in the folder are left alone.
    QStringList Backups(const QString& key) const;

private:
    QString root_;
    int keep_;
};

// A backup as read back: its profile and the contents it lists for the stored files (the profile's order).
struct BackupCopy {
    PanelProfile profile;
    QList<std::optional<QByteArray>> contents; // SHA-256, raw 32 bytes
};

// The backup's bytes: the profile's JSON with "sha256" beside each stored file whose contents are known.
QByteArray BackupBytes(const PanelProfile& profile, const QList<std::optional<QByteArray>>& contents);
// nullopt with the reason in the user's words when the file is no backup (the profile's own checks) or
// lists a content that is no SHA-256.
std::optional<BackupCopy> ParseBackup(const QByteArray& bytes, QString* error);
