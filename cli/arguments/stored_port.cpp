// The window's port setting, read from the store both front ends share and worded as a usage error.
#include "cli/arguments/stored_port.h"

#include "cli/usage_error.h"
#include "port/port_setting.h"
#include "texts/cli_texts.h"
#include "texts/front_texts.h"

QStringList PortsOrStored(const QStringList& named) {
    if (!named.isEmpty())
        return named;
    const StoredPort stored = ReadStoredPort();
    if (stored.state == StoredPort::State::WrongType)
        throw UsageError(Texts::SettingWrongType(PortSettingKey, PortStoreFile()));
    // Blanks around a name typed in the window would make a device path no system has.
    const QString name = stored.name.trimmed();
    if (name.isEmpty())
        throw UsageError(Texts::CliNoPortStored());
    return {name};
}
