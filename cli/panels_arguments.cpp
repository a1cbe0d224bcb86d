// --since takes a day (from its local midnight) or a local time; the register compares in UTC.
#include "cli/panels_arguments.h"

#include "cli/cli_arguments.h"
#include "texts/user_texts.h"

namespace {

// Parses the options that belong to `panels` and checks that they fit together, throwing
// UsageError at the first fault. ParsePanelsOption is offered one argument at a time and reads it
// through Is and Value; CheckPanelsArguments then judges the complete set. A day given to --since
// counts from local midnight and is stored in UTC: at UTC+3 it becomes 21:00 of the day before.
QDateTime SinceOf(const QString& text) {
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid())
        return day.startOfDay().toUTC();
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (time.isValid())
        return time.toUTC();
    throw UsageError(Texts::PanelsBadDate(text));
}

// Accepts "--html FILE" and "--html=FILE". In the first form i is moved onto the value, so the
// caller's loop does not read it as another argument.
QString Value(const QStringList& args, qsizetype& i, const QString& name) {
    const QString& arg = args[i];
    QString value;
    if (arg == name) {
        if (i + 1 >= args.size())
            throw UsageError(Texts::OptionNeedsValue(name));
        value = args[++i];
    } else {
        // Skips the name and its "=": for --html=a.htm that is 7 characters, leaving "a.htm".
        value = arg.mid(name.size() + 1);
    }
    // Covers an empty value in either form; the rest of the code takes an empty string as "option
    // not given".
    if (value.isEmpty())
        throw UsageError(Texts::OptionNeedsValue(name));
    return value;
}

// Requiring the "=" keeps a longer name such as --htmlx from matching.
bool Is(const QString& arg, const QString& name) {
    return arg == name || arg.startsWith(name + QLatin1Char('='));
}

} // namespace

bool ParsePanelsOption(const QStringList& args, qsizetype& i, PanelsOptions& options) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--csv")) {
        options.csv = true;
        return true;
    }
    if (Is(arg, QStringLiteral("--html"))) {
        options.html = Value(args, i, QStringLiteral("--html"));
        return true;
    }
    if (Is(arg, QStringLiteral("--since"))) {
        options.sinceText = Value(args, i, QStringLiteral("--since"));
        options.since = SinceOf(options.sinceText);
        return true;
    }
    return false;
}

void RefusePanelsOptions(const PanelsOptions& o) {
    if (o.csv)
        throw UsageError(Texts::PanelsOptionOnly(QStringLiteral("--csv")));
    if (!o.html.isEmpty())
        throw UsageError(Texts::PanelsOptionOnly(QStringLiteral("--html")));
    if (!o.sinceText.isEmpty())
        throw UsageError(Texts::PanelsOptionOnly(QStringLiteral("--since")));
}

void CheckPanelsArguments(const CliArguments& a) {
    const QStringList& words = a.operands;
    if (!words.isEmpty() && words.first() != QLatin1String("show"))
        throw UsageError(Texts::PanelsExtraOperand(words.first()));
    // The first word is known to be "show" here, so a single word means the name is absent.
    if (words.size() == 1)
        throw UsageError(Texts::PanelsShowNeedsName());
    if (words.size() > 2)
        throw UsageError(Texts::PanelsExtraOperand(words[2]));
    // Adds the flags as 0 or 1: more than one output form gives 2 or 3 and is refused.
    if (int(a.json) + int(a.panels.csv) + int(!a.panels.html.isEmpty()) > 1)
        throw UsageError(Texts::PanelsFormsTogether());
    const ServiceOptions& s = a.service;
    if (!a.ports.isEmpty() || a.yes || !a.plansOption.isEmpty() || a.force || a.watch || s.noBackup ||
        !s.trace.isEmpty() || !s.output.isEmpty() || s.dryRun || s.skipDone)
        throw UsageError(Texts::PanelsTakesNoPort());
}
