// The register in the forms it is asked for: a table of panels for the terminal, JSON and CSV for scripts,
// a panel's history with each change told as the difference from the record before. The HTML page
// (register_page.h) shows the same cells.
#pragma once

#include "register/register_index.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// One panel's cells as people read them, in the table's order.
struct PanelCells {
    QString identifier;
    QString lastSeen;
    QString where;
    QString firmware;
    QString plans;
    QString files;
    QString free;
    QString line;
    QString backup;

    QStringList List() const {
        return {identifier, lastSeen, where, firmware, plans, files, free, line, backup};
    }
};

PanelCells CellsOf(const PanelSummary& panel);
QStringList PanelColumnNames();

// Panels seen at or after `since` (all when invalid), and those an identifier or a key names (every panel
// that shares the identifier).
QList<PanelSummary> SeenSince(const QList<PanelSummary>& panels, const QDateTime& since);
QList<PanelSummary> Named(const QList<PanelSummary>& panels, const QString& identifierOrKey);

QString PanelsTable(const QList<PanelSummary>& panels);
QJsonObject PanelJson(const PanelSummary& panel);
QString PanelsCsv(const QList<PanelSummary>& panels);

// One entry of a panel's history: when, where, what, its ending, and what changed since the record before.
struct HistoryEntry {
    QString when;
    QString where;
    QString what;        // "прошивка «main.mts» (…)" or "чтение пульта"
    QString ending;      // the job's line; empty for a reading
    QStringList changes; // from the record before (or the panel's first state)
    QString backup;      // relative to the data folder
    bool failed = false; // a job that did not end done
};

QList<HistoryEntry> HistoryOf(const QList<IndexedRecord>& records, const QDateTime& since = {});
QString HistoryText(const PanelSummary& panel, const QList<HistoryEntry>& entries);
QJsonObject HistoryJson(const PanelSummary& panel, const QList<IndexedRecord>& records,
                        const QDateTime& since = {});

// What differs between two states of a panel, one line each ("годовой план 1: нет → файл 2 «ZIMA.K0»").
QStringList ChangeLines(const PanelProfile& before, const PanelProfile& after);
// A text safe to print: control characters shown as "?".
QString Printable(const QString& text);
