// The program's data folder: backups, the panel register and the files kept by content. Both front ends
// share it; OSTRAND_DATA_DIR moves it (a team's network share, a test's temporary folder).
#pragma once

#include <QString>

// $OSTRAND_DATA_DIR when set, otherwise the folder chosen in the window's settings, otherwise ostrand/ under
// the user's data folder (~/.local/share/ostrand).
QString DataFolder();
