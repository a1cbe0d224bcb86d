// The rules themselves; their words are the texts' own.
#include "device/constants_rules.h"

#include "filestore/file_type_name.h"
#include "link/text_1251.h"
#include "texts/link_texts.h"

namespace {

// Each rule turns a value into a problem text, and an empty text means there is nothing to report.
// CheckConstants runs the single-value rules first, then looks at the plan results, and returns at
// the first refusal. Doubts are gathered only once nothing is refused. For plans, the forceable
// flag set by CheckPlan decides between the two.
QString RangeProblem(const QString& field, qint64 value, ValueRange range) {
    return value < range.low || value > range.high
               ? Texts::ValueOutOfRange(field, value, range.low, range.high)
               : QString();
}

} // namespace

bool IsAnnualPlan(std::uint16_t typeCode) {
    return typeCode == ftTimer2YearPlan || typeCode == ftAsuddYearPlan;
}

QString IdentifierProblem(const QString& identifier) {
    // The modem stores single-byte Windows-1251; anything else would arrive as "?".
    const QByteArray bytes = ToWin1251(identifier);
    const QString back =
        FromWin1251({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
    if (back != identifier) {
        // Finds the first character the round trip changed. The loop stops at the last character
        // at the latest, so identifier[i] stays valid even if only the lengths differ.
        qsizetype i = 0;
        while (i + 1 < identifier.size() && i < back.size() && back[i] == identifier[i])
            ++i;
        // A character outside the basic plane takes two QChars; both are quoted, since half a pair
        // is not a character.
        const qsizetype n = identifier[i].isHighSurrogate() && i + 1 < identifier.size() ? 2 : 1;
        return Texts::IdentifierCharacter(identifier.mid(i, n));
    }
    if (bytes.size() > ConstantsIdentifierMax)
        return Texts::IdentifierTooLong(ConstantsIdentifierMax, int(bytes.size()));
    return {};
}

QString CorrectionProblem(qint64 ppm) {
    return RangeProblem(Texts::FieldCorrection(), ppm, CorrectionRange);
}

QString TimeZoneProblem(qint64 minutes) {
    return RangeProblem(Texts::FieldTimeZone(), minutes, TimeZoneRange);
}

QString DaylightProblem(qint64 mode) {
    return RangeProblem(Texts::FieldDaylight(), mode, DaylightRange);
}

int PlanIndexByName(const PanelFiles& files, const QString& name) {
    for (int i = 0; i < files.size(); ++i)
        if (files[i] && files[i]->Name == name)
            return i;
    return NoPlan;
}

PlanProblem CheckPlan(int plan, int index, const PanelFiles& files) {
    // Must come before the size test, or "no plan" would be refused as a file that does not exist.
    if (index < 0 || index == NoPlan)
        return {};
    const int number = index + 1;
    if (index >= files.size())
        return {Texts::PlanNoSuchFile(plan, number, int(files.size())), false};
    // Safe to index only after the bounds test above; the entry may still be empty, so it is
    // tested before TypeCode is read.
    const std::optional<FileInfo>& file = files[index];
    if (!file)
        return {Texts::PlanFileNotRead(plan, number), false};
    if (!IsAnnualPlan(file->TypeCode))
        return {Texts::PlanNotAnnual(plan, number, file->Name, FileTypeName(file->TypeCode)), true};
    return {};
}

QString TimeZoneDoubt(qint64 minutes) {
    return minutes < LikelyTimeZoneRange.low || minutes > LikelyTimeZoneRange.high
               ? Texts::TimeZoneUnlikely(minutes)
               : QString();
}

ConstantsCheck CheckConstants(const ConstantsValues& values, const ConstantsValues& read,
                              const PanelFiles& files) {
    ConstantsCheck check;
    const PlanProblem plans[2] = {
        values.Plan1 == read.Plan1 ? PlanProblem{} : CheckPlan(1, values.Plan1, files),
        values.Plan2 == read.Plan2 ? PlanProblem{} : CheckPlan(2, values.Plan2, files)};
    // All four texts are built before the loop starts; their order here decides which one is
    // reported when several values are wrong.
    for (const QString& problem :
         {IdentifierProblem(values.Identifier), CorrectionProblem(values.Correction),
          TimeZoneProblem(values.TimeZoneOffset), DaylightProblem(values.DaylightSaving)}) {
        if (!problem.isEmpty()) {
            check.refusal = problem;
            return check;
        }
    }
    for (const PlanProblem& plan : plans) {
        if (plan && !plan.forceable) {
            check.refusal = plan.text;
            return check;
        }
    }
    // The offset has passed its range by now: -800 fits the field but lies below -720, so it
    // becomes a doubt, not a refusal.
    if (const QString doubt = TimeZoneDoubt(values.TimeZoneOffset); !doubt.isEmpty())
        check.doubts << doubt;
    for (const PlanProblem& plan : plans)
        if (plan)
            check.doubts << plan.text;
    return check;
}
