// Keys of the constants a script may set, parsed here and checked by the constants' own rules (the same as
// the window's).
#include "cli/arguments/constants_change.h"

#include "cli/commands/panel_snapshot.h"
#include "cli/usage_error.h"
#include "texts/cli_texts.h"
#include "texts/front_texts.h"

#include <QJsonValue>

namespace {

// Turns KEY=VALUE words into a ConstantsChange, then lays that change over the values read from a
// panel. Parsing needs no panel, so whether a plan number names a usable file is settled only in
// ApplyConstantsChange, which has the file list. ParseConstantsChange picks its branches by
// position in this list, so the order here must match them. A failure throws UsageError, so a
// caller gets a complete result or none.
const QStringList Keys = {QStringLiteral("identifier"), QStringLiteral("correction"),
                          QStringLiteral("tz-offset"),  QStringLiteral("daylight"),
                          QStringLiteral("plan1"),      QStringLiteral("plan2")};

// What the constants' rules refuse is refused in the same line as in the window's log.
[[noreturn]] void Refuse(const QString& why) {
    throw UsageError(Texts::ConstantsNotSaved(why));
}

// A number of the key's field, checked by the constants' own rule for it.
int IntegerFor(const QString& key, const QString& text, QString (*problem)(qint64)) {
    bool ok = false;
    // Parsed as 64 bits so that a number too big for int, such as 3000000000, still reaches the
    // key's rule. The cast at the end relies on that rule to refuse everything outside int.
    const qlonglong v = text.toLongLong(&ok);
    if (!ok)
        throw UsageError(Texts::CliNotInteger(key, text));
    if (const QString why = problem(v); !why.isEmpty())
        Refuse(why);
    return static_cast<int>(v);
}

QString Identifier(const QString& text) {
    if (const QString why = IdentifierProblem(text); !why.isEmpty())
        Refuse(why);
    return text;
}

// A value the rule itself refuses stays refused with force; force passes only a doubtful one.
int TimeZoneOffset(const QString& key, const QString& text, bool force) {
    const int minutes = IntegerFor(key, text, TimeZoneProblem);
    if (const QString doubt = TimeZoneDoubt(minutes); !doubt.isEmpty() && !force)
        Refuse(doubt + Texts::PlanForceHint());
    return minutes;
}

// The word none gives an empty inner optional, which the caller stores in a filled outer one, so
// clearing a plan stays distinct from not naming it.
std::optional<int> PlanNumber(const QString& key, const QString& text) {
    if (text == QLatin1String("none"))
        return std::nullopt;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > MaxFiles)
        throw UsageError(Texts::CliNotPlanNumber(key, text));
    return n;
}

// Files are numbered from 1 on the command line and from 0 in the constants: 5 becomes index 4,
// and a read value of 4 then counts as unchanged. Force helps only where CheckPlan marks the
// problem forceable.
int PlanIndex(int plan, const std::optional<int>& number, int read, const PanelFiles& files, bool force) {
    if (!number)
        return NoPlan;
    if (*number - 1 == read)
        return read;
    const PlanProblem problem = CheckPlan(plan, *number - 1, files);
    if (problem && !(problem.forceable && force))
        Refuse(problem.forceable ? problem.text + Texts::PlanForceHint() : problem.text);
    return *number - 1;
}

} // namespace

ConstantsChange ParseConstantsChange(const QStringList& assignments, bool force) {
    ConstantsChange c;
    QStringList seen;
    for (const QString& a : assignments) {
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        // The first equals sign divides, so identifier=a=b gives the value a=b. Position 0 means
        // an empty key and -1 no sign at all; both are refused.
        if (eq <= 0)
            throw UsageError(Texts::CliAssignmentExpected(a));
        const QString key = a.left(eq);
        const QString value = a.mid(eq + 1);
        if (!Keys.contains(key))
            throw UsageError(Texts::CliUnknownKey(key, Keys.join(QStringLiteral(", "))));
        if (seen.contains(key))
            throw UsageError(Texts::CliKeyTwice(key));
        seen << key;
        // Unknown keys were refused above, so the last else can only be plan2. A key added to the
        // list needs its own branch before it.
        if (key == Keys[0])
            c.identifier = Identifier(value);
        else if (key == Keys[1])
            c.correction = IntegerFor(key, value, CorrectionProblem);
        else if (key == Keys[2])
            c.tzOffset = TimeZoneOffset(key, value, force);
        else if (key == Keys[3])
            c.daylight = IntegerFor(key, value, DaylightProblem);
        else if (key == Keys[4])
            c.plan1 = PlanNumber(key, value);
        else
            c.plan2 = PlanNumber(key, value);
    }
    return c;
}

ConstantsValues ApplyConstantsChange(const ConstantsChange& change, const ConstantsValues& read,
                                     const PanelFiles& files, bool force) {
    ConstantsValues v = read;
    if (change.identifier)
        v.Identifier = *change.identifier;
    if (change.correction)
        v.Correction = *change.correction;
    if (change.tzOffset)
        v.TimeZoneOffset = *change.tzOffset;
    if (change.daylight)
        v.DaylightSaving = *change.daylight;
    // The dereference opens only the outer optional; PlanIndex turns an empty inner one into
    // NoPlan.
    if (change.plan1)
        v.Plan1 = PlanIndex(1, *change.plan1, read.Plan1, files, force);
    if (change.plan2)
        v.Plan2 = PlanIndex(2, *change.plan2, read.Plan2, files, force);
    return v;
}

// Plans appear here as the 1-based numbers the user gave, not as the indexes written to the panel.
QJsonObject ChangedJson(const ConstantsChange& change) {
    QJsonObject o;
    if (change.identifier)
        o.insert(QStringLiteral("identifier"), *change.identifier);
    if (change.correction)
        o.insert(QStringLiteral("correction"), *change.correction);
    if (change.tzOffset)
        o.insert(QStringLiteral("tz_offset"), *change.tzOffset);
    if (change.daylight)
        o.insert(QStringLiteral("daylight"), *change.daylight);
    if (change.plan1)
        o.insert(QStringLiteral("plan1"), NumberOrNull(*change.plan1));
    if (change.plan2)
        o.insert(QStringLiteral("plan2"), NumberOrNull(*change.plan2));
    return o;
}
