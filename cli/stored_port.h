// The port chosen in the window's settings dialog, for a command line that names none.
#pragma once

#include <QString>

// The stored name; empty when none is stored. Throws UsageError when the stored value is not a name.
QString StoredPortName();
