// One folder for both front ends: the window and the command line have application names of their own, so
// the folder is named after the program, not taken from QStandardPaths' per-application location.
#include "service/data_folder.h"

#include "service/backup_setting.h"

#include <QDir>
#include <QStandardPaths>

QString DataFolder() {
    const QString chosen = qEnvironmentVariable("OSTRAND_DATA_DIR");
    if (!chosen.isEmpty())
        return QDir::cleanPath(QDir(chosen).absolutePath());
    // The window's setting, which the command line follows too: one register per user.
    const QString set = ChosenDataFolder();
    if (!set.isEmpty())
        return QDir::cleanPath(QDir(set).absolutePath());
    // On Linux this is $XDG_DATA_HOME, or ~/.local/share when it is unset.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ostrand");
}
