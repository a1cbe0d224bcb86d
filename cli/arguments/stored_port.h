// The port chosen in the window's settings dialog, for a command line that names none.
#pragma once

#include <QStringList>

// The ports named on the command line, or else the stored one. Throws UsageError when there is neither, or
// when the stored value is not a name.
QStringList PortsOrStored(const QStringList& named);
