// Opening, reading and writing the user's store of the chosen serial port, without the system-wide
// fallbacks.
#include "port/port_setting.h"

std::unique_ptr<QSettings> OpenPortSettings() {
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QStringLiteral("Velmora"), QStringLiteral("Ostrand"));
    settings->setFallbacksEnabled(false);
    return settings;
}

StoredPort ReadStoredPort() {
    const auto settings = OpenPortSettings();
    // A store that cannot be read counts as one without the value: the program still starts, and the port
    // is chosen again.
    if (settings->status() != QSettings::NoError || !settings->contains(PortSettingKey))
        return {};
    const QVariant value = settings->value(PortSettingKey);
    if (value.typeId() != QMetaType::QString)
        return {StoredPort::State::WrongType, {}};
    return {StoredPort::State::Name, value.toString()};
}

bool StorePortName(const QString& name) {
    const auto settings = OpenPortSettings();
    const bool hadValue = settings->contains(PortSettingKey);
    const QVariant previous = settings->value(PortSettingKey);
    settings->setValue(PortSettingKey, name.isNull() ? QStringLiteral("") : name);
    settings->sync();
    if (settings->status() == QSettings::NoError)
        return true;
    // QSettings keeps an unwritten change in its cache, shared by every QSettings of the same file in this
    // process, and would hand it to the next read as if stored.
    if (hadValue)
        settings->setValue(PortSettingKey, previous);
    else
        settings->remove(PortSettingKey);
    return false;
}

QString PortStoreFile() {
    return OpenPortSettings()->fileName();
}
