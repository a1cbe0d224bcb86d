// What the constants may hold before a front end writes them: the identifier's characters and length, the
// numbers' ranges and the annual plans' files. The window and the command line ask the same rules and so
// refuse the same values with the same words.
#pragma once

#include "device/constants.h"
#include "filestore/file_list.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

struct ValueRange {
    int low;
    int high;
};
inline constexpr ValueRange CorrectionRange{-128, 127};
inline constexpr ValueRange TimeZoneRange{-32768, 32767};
inline constexpr ValueRange DaylightRange{0, 1};

// The panel's files by index as a refresh read them (nullopt: a reply too short to read).
using PanelFiles = QList<std::optional<FileInfo>>;

// Type codes 1 and 2 are the two kinds of annual plan.
bool IsAnnualPlan(std::uint16_t typeCode);

// Each gives why the value cannot be written, or an empty text when it can.
QString IdentifierProblem(const QString& identifier);
QString CorrectionProblem(qint64 ppm);
QString TimeZoneProblem(qint64 minutes);
QString DaylightProblem(qint64 mode);

struct PlanProblem {
    QString text;
    // Only the file's type is wrong: the command line writes it when told to (--force).
    bool forceable = false;
    explicit operator bool() const { return !text.isEmpty(); }
};
// Annual plan `plan` (1 or 2) set to file index `index` (-1 or 255: no plan).
PlanProblem CheckPlan(int plan, int index, const PanelFiles& files);

// The first problem of a whole set of values as the window writes them, or an empty text.
QString ConstantsProblem(const ConstantsValues& values, const PanelFiles& files);
