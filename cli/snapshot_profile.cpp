// The snapshot's files, free space and constants handed to the profile builder as they were read.
#include "cli/snapshot_profile.h"

PanelReading ReadingOf(const PanelSnapshot& snapshot) {
    PanelReading reading;
    reading.files = snapshot.panelFiles();
    reading.freeBytes = snapshot.freeBytes();
    reading.constants = snapshot.constants();
    return reading;
}

std::optional<PanelProfile> ProfileOf(const PanelSnapshot& snapshot, const QString& port,
                                      const QDateTime& readAt, QString* error) {
    return BuildProfile(ReadingOf(snapshot), port, readAt, error);
}
