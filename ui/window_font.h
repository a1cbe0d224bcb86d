// The font of the program's windows, shared by the main window and its dialogs.
#pragma once

#include <QFont>

QFont WindowFont();
