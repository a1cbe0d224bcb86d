// A panel profile from what the command line gathered of a panel (its latest refresh).
#pragma once

#include "cli/panel_snapshot.h"
#include "service/panel_profile.h"

#include <QDateTime>
#include <QString>

#include <optional>

PanelReading ReadingOf(const PanelSnapshot& snapshot);
// nullopt with the reason when the refresh did not read everything (constants, free space, every file).
std::optional<PanelProfile> ProfileOf(const PanelSnapshot& snapshot, const QString& port,
                                      const QDateTime& readAt, QString* error);
