// Which identifier each unit of a workshop run gets. A unit's identifier belongs to its panel, not to its
// place in --port: a panel that already carries one of the plan's (its pattern with a number, or an entry
// of its list) keeps it, so that re-running some units renames none; the others take, in the order of
// --port, the next that no panel of the register carries and no other unit of the run was given.
#pragma once

#include "cli/workshop/plan.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

class WorkshopNumbering {
public:
    // `carriedInRegister`: the identifiers the register's panels carry as it knows them last.
    WorkshopNumbering(WorkshopConstants constants, const QStringList& carriedInRegister);

    // Whether the identifier is one of the plan's.
    bool IsPlans(const QString& identifier) const;

    // Numbers the units that have read, each by what its panel carries now: first those that carry one of
    // the plan's no other unit holds (the earlier unit when two carry the same), then the rest in unit order.
    // A unit asking again (a retry) keeps what it was given unless its panel now carries another of the
    // plan's. nullopt for a unit when the list has no identifier left.
    std::map<int, std::optional<QString>> Assign(const std::map<int, QString>& carriedByUnit);

private:
    bool Free(const QString& identifier, int unit) const;
    std::optional<QString> Next(int unit) const;

    WorkshopConstants constants_;
    QSet<QString> taken_;          // carried by panels of the register that may be none of the run's
    std::map<int, QString> given_; // by unit
};
