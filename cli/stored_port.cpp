// Reading the window's port setting from the same store, with the window's own check of its type.
#include "cli/stored_port.h"

#include "cli/cli_arguments.h"
#include "port/port_setting.h"
#include "texts/user_texts.h"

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
