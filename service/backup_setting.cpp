// The same store as the chosen port (port/port_setting): Velmora/Ostrand in the user's scope, with the
// system-wide fallbacks off, opened here without the serial-port library.
#include "service/backup_setting.h"

#include <QSettings>

#include <memory>

namespace {

// Functions here open their own QSettings on one store for the length of a call, so no settings
// object is kept between calls. The two switches go through Switch and SetSwitch as booleans under
// their keys, while the data folder is a plain string.
std::unique_ptr<QSettings> OpenStore() {
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QStringLiteral("Velmora"), QStringLiteral("Ostrand"));
    settings->setFallbacksEnabled(false);
    return settings;
}

bool Switch(const QString& key) {
    return OpenStore()->value(key, true).toBool();
}

void SetSwitch(const QString& key, bool enabled) {
    const auto store = OpenStore();
    store->setValue(key, enabled);
    // Pushes the change out now, not at Qt's next chance, for other processes that follow the
    // setting.
    store->sync();
}

} // namespace

bool AutomaticBackupsEnabled() {
    return Switch(AutoBackupSettingKey);
}

void SetAutomaticBackupsEnabled(bool enabled) {
    SetSwitch(AutoBackupSettingKey, enabled);
}

bool PlansFollowFilesEnabled() {
    return Switch(PlansFollowSettingKey);
}

void SetPlansFollowFilesEnabled(bool enabled) {
    SetSwitch(PlansFollowSettingKey, enabled);
}

QString ChosenDataFolder() {
    return OpenStore()->value(DataFolderSettingKey).toString();
}

void SetChosenDataFolder(const QString& folder) {
    const auto store = OpenStore();
    // An empty choice deletes the value, so ChosenDataFolder reads empty again and DataFolder
    // falls through to its default.
    if (folder.isEmpty())
        store->remove(DataFolderSettingKey);
    else
        store->setValue(DataFolderSettingKey, folder);
    store->sync();
}

QString ServiceSettingsFile() {
    return OpenStore()->fileName();
}
