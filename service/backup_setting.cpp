// The same store as the chosen port (port/port_setting): Velmora/Ostrand in the user's scope, with the
// system-wide fallbacks off, opened here without the serial-port library.
#include "service/backup_setting.h"

#include <QSettings>

#include <memory>

namespace {

std::unique_ptr<QSettings> OpenStore() {
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QStringLiteral("Velmora"), QStringLiteral("Ostrand"));
    settings->setFallbacksEnabled(false);
    return settings;
}

} // namespace

bool AutomaticBackupsEnabled() {
    return OpenStore()->value(AutoBackupSettingKey, true).toBool();
}

void SetAutomaticBackupsEnabled(bool enabled) {
    const auto store = OpenStore();
    store->setValue(AutoBackupSettingKey, enabled);
    store->sync();
}

QString ServiceSettingsFile() {
    return OpenStore()->fileName();
}
