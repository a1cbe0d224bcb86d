// The retry command is taken from the very arguments the program was given, so a plan's path, a trace or
// any option the user chose comes back as it was typed.
#include "cli/workshop/summary.h"

#include "texts/workshop_texts.h"

#include <QJsonArray>
#include <QRegularExpression>

QStringList RetryArguments(const QStringList& arguments, const QStringList& failedPorts) {
    QStringList out;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (i == 0 || optionsEnded) {
            out << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if ((arg == QLatin1String("-p") || arg == QLatin1String("--port")) &&
                   i + 1 < arguments.size()) {
            if (failedPorts.contains(arguments[i + 1]))
                out << arg << arguments[i + 1];
            ++i;
            continue;
        } else if (arg.startsWith(QLatin1String("--port="))) {
            if (failedPorts.contains(arg.mid(7)))
                out << arg;
            continue;
        } else if ((arg == QLatin1String("--trace") || arg == QLatin1String("-o") ||
                    arg == QLatin1String("--output")) &&
                   i + 1 < arguments.size()) {
            // A value that looks like an option is still the value.
            out << arg << arguments[++i];
            continue;
        }
        out << arg;
    }
    return out;
}

namespace {

QString Quoted(const QString& arg, bool first) {
#ifdef Q_OS_WIN
    Q_UNUSED(first);
    // As the C runtime splits a command line: quotes around, a quote escaped, the backslashes before a
    // quote doubled.
    static const QRegularExpression plain(QStringLiteral("^[^\\s\"]+$"));
    if (plain.match(arg).hasMatch())
        return arg;
    QString out = QStringLiteral("\"");
    int slashes = 0;
    for (const QChar c : arg) {
        if (c == QLatin1Char('\\')) {
            ++slashes;
            continue;
        }
        out += QString(c == QLatin1Char('"') ? slashes * 2 + 1 : slashes, QLatin1Char('\\'));
        slashes = 0;
        out += c;
    }
    return out + QString(slashes * 2, QLatin1Char('\\')) + QLatin1Char('"');
#else
    // Only characters no POSIX shell treats specially go bare; anything else in single quotes, where
    // nothing is special but the quote itself.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    // A first word with "=" would be taken as a variable's assignment.
    if (plain.match(arg).hasMatch() && !(first && arg.contains(QLatin1Char('='))))
        return arg;
    QString inner = arg;
    return QLatin1Char('\'') + inner.replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
#endif
}

} // namespace

QString ShellCommand(const QStringList& arguments) {
    QStringList quoted;
    for (const QString& arg : arguments)
        quoted << Quoted(arg, quoted.isEmpty());
    return quoted.join(QLatin1Char(' '));
}

QStringList SummaryLines(const WorkshopSummary& summary) {
    QStringList lines{Texts::WorkshopSummaryDone(summary.done, summary.total)};
    if (!summary.failed.isEmpty())
        lines << Texts::WorkshopSummaryFailed(summary.failed);
    if (!summary.retry.isEmpty())
        lines << Texts::WorkshopSummaryRetry(ShellCommand(summary.retry));
    return lines;
}

QJsonObject SummaryJson(const WorkshopSummary& summary) {
    return QJsonObject{
        {QStringLiteral("summary"), Texts::WorkshopSummaryDone(summary.done, summary.total)},
        {QStringLiteral("done"), summary.done},
        {QStringLiteral("total"), summary.total},
        {QStringLiteral("skipped"), QJsonArray::fromStringList(summary.skipped)},
        {QStringLiteral("failed"), QJsonArray::fromStringList(summary.failed)},
        {QStringLiteral("retry"),
         summary.retry.isEmpty() ? QJsonValue() : QJsonValue(ShellCommand(summary.retry))},
        {QStringLiteral("retry_arguments"), QJsonArray::fromStringList(summary.retry)},
    };
}
