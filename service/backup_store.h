// Backups of panels: one profile per file, $XDG_DATA_HOME/ostrand/backups/<identifier>/<UTC time>.json
// (~/.local/share when the variable is unset), written atomically, the newest KeepPerPanel kept per panel.
#pragma once

#include "service/panel_profile.h"

#include <QString>
#include <QStringList>

#include <optional>

class BackupStore {
public:
    static constexpr int KeepPerPanel = 20;

    // The backups' folder under the user's data folder.
    static QString DefaultRoot();
    explicit BackupStore(QString root = DefaultRoot());

    const QString& root() const { return root_; }

    // The identifier as one folder name: "/", "\", "%", control characters and the characters Windows
    // refuses are written as %XX (UTF-8), "." and ".." as %2E and %2E%2E; different identifiers never share
    // a folder. An empty or blank identifier becomes "%none", which no identifier can give.
    static QString FolderName(const QString& identifier);
    QString PanelFolder(const QString& identifier) const;

    // Writes the profile as <read_at>.json (yyyyMMddTHHmmss.zzzZ, "-2", "-3"... after it should that time be
    // taken), then removes all but the newest KeepPerPanel of that panel. The path written, or nullopt with
    // the reason in the user's words.
    std::optional<QString> Save(const PanelProfile& profile, QString* error) const;

    // The panel's backups, newest first (full paths); files of other names in the folder are left alone.
    QStringList Backups(const QString& identifier) const;

private:
    QString root_;
};
