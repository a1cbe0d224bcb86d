// What differs between a panel and a profile, field by field: the constants, the plans compared by the
// names of the files they point at, and the stored files (missing, extra, of another type or size).
#pragma once

#include "service/panel_profile.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

struct ConstantDifference {
    enum class Field { Identifier, Correction, TimeZoneOffset, DaylightSaving };
    Field field = Field::Identifier;
    QJsonValue panel;
    QJsonValue profile;
};

struct PlanDifference {
    int plan = 1; // 1 or 2
    ProfilePlan panel;
    ProfilePlan profile;
};

// Files are matched by name (the k-th file of a name with the k-th of that name), wherever they are stored.
struct FileDifference {
    enum class Kind { Missing, Extra, Changed }; // Missing: in the profile only; Extra: on the panel only
    Kind kind = Kind::Missing;
    std::optional<ProfileFile> panel;
    std::optional<ProfileFile> profile;
};

struct ProfileDiff {
    QList<ConstantDifference> constants;
    QList<PlanDifference> plans;
    QList<FileDifference> files; // the profile's files in its order, then the panel's extra files

    bool IsEmpty() const { return constants.isEmpty() && plans.isEmpty() && files.isEmpty(); }
};

// A plan is the same when both are none, when both name the same file name, or, where neither file is
// stored, when both have the same number. The free space is not compared: it follows from the files.
ProfileDiff DiffProfiles(const PanelProfile& panel, const PanelProfile& profile);

// {"same": bool, "constants": [{"field", "panel", "profile"}], "plans": [{"plan", "panel", "profile"}],
//  "files": [{"change": "missing" | "extra" | "changed", "panel"?, "profile"?}]}
QJsonObject DiffToJson(const ProfileDiff& diff);
// The differences in the user's words, one line each under a heading; one line when there are none.
QStringList DiffToText(const ProfileDiff& diff);

// Values in the same words, for other ways of telling a difference (a panel's history).
QString DaylightInWords(int value);
QString PlanInWords(const ProfilePlan& plan);      // "файл 2 «ZIMA.K0»", "нет"
QString FileShapeInWords(const ProfileFile& file); // its type and size
