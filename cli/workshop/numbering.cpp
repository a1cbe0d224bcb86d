// Numbering is done on the main thread only, when units ask after their first reading, so two units can
// never be handed the same identifier.
#include "cli/workshop/numbering.h"

#include <algorithm>

WorkshopNumbering::WorkshopNumbering(WorkshopConstants constants, const QStringList& carriedInRegister)
    : constants_(std::move(constants)) {
    for (const QString& id : carriedInRegister)
        if (IsPlans(id))
            taken_.insert(id);
}

bool WorkshopNumbering::IsPlans(const QString& identifier) const {
    if (constants_.pattern)
        return IdentifierNumber(*constants_.pattern, identifier).has_value();
    return constants_.identifiers.contains(identifier);
}

bool WorkshopNumbering::Free(const QString& identifier, int unit) const {
    if (taken_.contains(identifier))
        return false;
    return std::none_of(given_.begin(), given_.end(),
                        [&](const auto& g) { return g.first != unit && g.second == identifier; });
}

std::optional<QString> WorkshopNumbering::Next(int unit) const {
    if (constants_.pattern) {
        // A pattern without a number names every panel alike: the plan's own choice.
        if (!IdentifierNumber(*constants_.pattern, ExpandIdentifier(*constants_.pattern, constants_.first)))
            return ExpandIdentifier(*constants_.pattern, constants_.first);
        // Every number gives another identifier, and only finitely many are held: this ends.
        for (int n = constants_.first;; ++n)
            if (const QString id = ExpandIdentifier(*constants_.pattern, n); Free(id, unit))
                return id;
    }
    for (const QString& id : constants_.identifiers)
        if (Free(id, unit))
            return id;
    return std::nullopt;
}

std::map<int, std::optional<QString>> WorkshopNumbering::Assign(const std::map<int, QString>& carriedByUnit) {
    std::map<int, std::optional<QString>> out;
    // The panels that keep theirs first, so that none of their identifiers is handed to another unit. The
    // register knows them as carried: the panel itself, not another one.
    for (const auto& entry : carriedByUnit) {
        // Named copies, not structured bindings: a lambda may not capture those before C++20 compilers
        // caught up (clang 14, which the thread sanitizer's build uses).
        const int unit = entry.first;
        const QString& carried = entry.second;
        if (!IsPlans(carried) || !std::none_of(given_.begin(), given_.end(), [&](const auto& g) {
                return g.first != unit && g.second == carried;
            }))
            continue;
        given_[unit] = carried;
        out[unit] = carried;
    }
    for (const auto& [unit, carried] : carriedByUnit) {
        if (out.count(unit))
            continue;
        if (const auto had = given_.find(unit); had != given_.end()) {
            out[unit] = had->second;
            continue;
        }
        out[unit] = Next(unit);
        if (out[unit])
            given_[unit] = *out[unit];
    }
    return out;
}
