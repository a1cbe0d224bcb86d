// The register as one HTML page for the department: the table of panels (sorted by clicking a column, rows
// filtered by typing) and each panel's history below it. Self-contained: its style and script are inline
// and it asks nothing of the network, so it can be mailed or opened from a share.
#pragma once

#include "register/register_report.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// `histories` by panel key; `made` is shown as the time the page was made.
QString RegisterPage(const QList<PanelSummary>& panels, const QHash<QString, QList<HistoryEntry>>& histories,
                     const QDateTime& made);

// A page or table the user saved under a name of their choosing: one written before under that name is
// replaced whole, never left half written. False with the reason.
bool WriteReportFile(const QString& path, const QByteArray& bytes, QString* error);
