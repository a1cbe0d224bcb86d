// The form of `panels`: its operands ("show NAME" or none), its one output form, and its time filter.
#pragma once

#include <QDateTime>
#include <QString>

struct CliArguments;

// --since DATE as the register compares it, in UTC; throws UsageError for what is not a date.
QDateTime PanelsSince(const QString& text);

// The operands and the forms asked for together; throws UsageError.
void CheckPanelsArguments(const CliArguments& args);
