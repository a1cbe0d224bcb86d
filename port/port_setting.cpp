// Opening the user's store of the chosen serial port, without the system-wide fallbacks.
#include "port/port_setting.h"

std::unique_ptr<QSettings> OpenPortSettings() {
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QStringLiteral("Velmora"), QStringLiteral("Ostrand"));
    settings->setFallbacksEnabled(false);
    return settings;
}
