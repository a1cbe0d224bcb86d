// What the constants may hold before a front end writes them: the identifier's characters and length, the
// numbers' ranges and the annual plans' files. The window and the command line ask the same rules and so
// refuse the same values with the same words.
#pragma once

#include "device/constants.h"
#include "filestore/file_list.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct ValueRange {
    int low;
    int high;
};
inline constexpr ValueRange CorrectionRange{-128, 127};
inline constexpr ValueRange TimeZoneRange{-32768, 32767};
inline constexpr ValueRange DaylightRange{0, 1};
// The world's time zones run from UTC-12:00 to UTC+14:00. An offset outside fits the field but is most
// likely a slip (hours typed as minutes, a digit too many), so it is written only when the user insists.
inline constexpr ValueRange LikelyTimeZoneRange{-720, 840};

// The panel's files by index as a refresh read them (nullopt: a reply too short to read).
using PanelFiles = QList<std::optional<FileInfo>>;

// Type codes 1 and 2 are the two kinds of annual plan.
bool IsAnnualPlan(std::uint16_t typeCode);

// A plan follows its file by name: the index of the first file of that name, or NoPlan when none is
// stored (a file whose row could not be read matches nothing).
int PlanIndexByName(const PanelFiles& files, const QString& name);

// Each gives why the value cannot be written, or an empty text when it can.
QString IdentifierProblem(const QString& identifier);
QString CorrectionProblem(qint64 ppm);
QString TimeZoneProblem(qint64 minutes);
QString DaylightProblem(qint64 mode);
// Why an offset the field holds is most likely a mistake, or an empty text: the window asks, the command
// line wants --force.
QString TimeZoneDoubt(qint64 minutes);

struct PlanProblem {
    QString text;
    // Only the file's type is wrong: the command line writes it when told to (--force).
    bool forceable = false;
    explicit operator bool() const { return !text.isEmpty(); }
};
// Annual plan `plan` (1 or 2) set to file index `index` (-1 or 255: no plan).
PlanProblem CheckPlan(int plan, int index, const PanelFiles& files);

// A whole set of values as the window writes them, against the constants the panel holds (`read`).
struct ConstantsCheck {
    QString refusal;    // the first value the panel cannot take; empty when it can take them all
    QStringList doubts; // values it can take that are most likely a mistake, to be confirmed first
};
// A plan left as the panel holds it is not looked at: it blocks nothing it did not block before.
ConstantsCheck CheckConstants(const ConstantsValues& values, const ConstantsValues& read,
                              const PanelFiles& files);
