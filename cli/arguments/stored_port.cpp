// Reading the window's port setting from the same store, with the window's own check of its type.
#include "cli/arguments/stored_port.h"

#include "cli/usage_error.h"
#include "port/port_setting.h"
#include "texts/cli_texts.h"
#include "texts/front_texts.h"

namespace {

// Empty when none is stored.
QString StoredPortName() {
    const auto settings = OpenPortSettings();
    // A store that cannot be read counts as one without the value, as the window takes it.
    if (settings->status() != QSettings::NoError || !settings->contains(PortSettingKey))
        return {};
    const QVariant value = settings->value(PortSettingKey);
    if (value.typeId() != QMetaType::QString)
        throw UsageError(Texts::SettingWrongType(PortSettingKey, settings->fileName()));
    return value.toString().trimmed();
}

} // namespace

QStringList PortsOrStored(const QStringList& named) {
    if (!named.isEmpty())
        return named;
    const QString stored = StoredPortName();
    if (stored.isEmpty())
        throw UsageError(Texts::CliNoPortStored());
    return {stored};
}
