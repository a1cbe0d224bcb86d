// The `ports` command: which of the candidate names open.
#pragma once

#include <QStringList>

// Probes `names` (the settings dialog's candidates when empty) on a link engine of its own and prints the
// ones that open, as lines or as {"ports": [...]}. The exit code.
int ProbePorts(const QStringList& names, bool json);
