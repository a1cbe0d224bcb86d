// A panel's state as the register compares it: the profile without where and when it was read (identifier,
// constants, files, free space), as canonical JSON and its hash. Two readings of an unchanged panel give
// the same state, whichever port or time.
#pragma once

#include "service/panel_profile.h"

#include <QByteArray>

QByteArray StateJson(const PanelProfile& profile);
QByteArray StateHash(const PanelProfile& profile); // SHA-256 of StateJson, 32 bytes
