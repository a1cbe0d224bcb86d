// The options of `panels` (the register's forms and its time filter), checked for form before the register
// is read.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct CliArguments;

struct PanelsOptions {
    bool csv = false;
    QString html;    // --html FILE
    QDateTime since; // --since DATE, UTC; invalid: all
    QString sinceText;

    bool Given() const { return csv || !html.isEmpty() || !sinceText.isEmpty(); }
};

// Takes the option at args[i] (and its value, moving i past it) when it is one of panels'; false for any
// other. Throws UsageError for a missing or wrong value.
bool ParsePanelsOption(const QStringList& args, qsizetype& i, PanelsOptions& options);

// The operands ("show NAME" or none) and the options of `panels` together; throws UsageError.
void CheckPanelsArguments(const CliArguments& args);
// A command other than panels given one of its options; throws UsageError.
void RefusePanelsOptions(const PanelsOptions& options);
