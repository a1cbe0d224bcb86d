// --since takes a day (from its local midnight) or a local time; the register compares in UTC.
#include "cli/arguments/panels_arguments.h"

#include "cli/arguments/cli_arguments.h"
#include "texts/cli_texts.h"

// Turns the text of --since into a UTC moment and checks the operands and output forms of panels,
// throwing UsageError for what it refuses. A day counts from its local start: two hours ahead of
// UTC, 2024-05-01 becomes 2024-04-30 22:00 UTC.
QDateTime PanelsSince(const QString& text) {
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid())
        return day.startOfDay().toUTC();
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (time.isValid())
        return time.toUTC();
    throw UsageError(Texts::PanelsBadDate(text));
}

void CheckPanelsArguments(const CliArguments& a) {
    const QStringList& words = a.operands;
    if (!words.isEmpty() && words.first() != QLatin1String("show"))
        throw UsageError(Texts::PanelsExtraOperand(words.first()));
    // The first word is known to be show here, so a single word means the name is missing.
    if (words.size() == 1)
        throw UsageError(Texts::PanelsShowNeedsName());
    if (words.size() > 2)
        throw UsageError(Texts::PanelsExtraOperand(words[2]));
    if (int(a.json) + int(a.panels.csv) + int(!a.panels.html.isEmpty()) > 1)
        throw UsageError(Texts::PanelsFormsTogether());
}
