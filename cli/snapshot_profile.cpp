// The snapshot's files, free space and constants handed to the profile builder as they were read.
#include "cli/snapshot_profile.h"

PanelReading ReadingOf(const PanelSnapshot& snapshot) {
    PanelReading reading;
    for (const StoredFile& f : snapshot.files())
        reading.files.append(f.readable ? std::optional(f.info) : std::nullopt);
    reading.freeBytes = snapshot.freeBytes();
    reading.constants = snapshot.constants();
    return reading;
}

std::optional<PanelProfile> ProfileOf(const PanelSnapshot& snapshot, const QString& port,
                                      const QDateTime& readAt, QString* error) {
    return BuildProfile(ReadingOf(snapshot), port, readAt, error);
}
