// Helpers of the robustness tests: files to send, the log line a job ends with, what the modem should hold
// and what the window should show of it.
#pragma once

#include "filestore/file_list.h"
#include "link/text_1251.h"
#include "support/engine_access.h"
#include "support/run_until.h"
#include "support/sim_process.h"
#include "support/test_files.h"
#include "support/wire.h"
#include "ui/window/window_fixture.h"

#include <QEventLoop>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace robust {

const QString Done = QStringLiteral("Операция успешно завершена.");

inline QString Text(const QByteArray& win1251) {
    return FromWin1251(
        {reinterpret_cast<const std::uint8_t*>(win1251.constData()), std::size_t(win1251.size())});
}

inline QList<QByteArray> FileBytes(const QList<SimState::File>& files) {
    QList<QByteArray> out;
    for (const SimState::File& f : files)
        out << f.bytes;
    return out;
}

// True when the file table shows exactly these stored files and the free space left of `capacity`.
inline bool TableShows(const TForm1& w, const QList<SimState::File>& files, int capacity) {
    if (w.Files->StringGrid1->rowCount() != files.size() + 2)
        return false;
    int used = 0;
    for (int i = 0; i < files.size(); ++i) {
        if (w.Files->Cell(1, i + 1) != ShownFileName(Text(files[i].name)) ||
            w.Files->Cell(3, i + 1) != QStringLiteral("%1 б.").arg(files[i].bytes.size()))
            return false;
        used += int(files[i].bytes.size());
    }
    return w.Files->Cell(1, int(files.size()) + 1) ==
               QStringLiteral("Свободно - %1 байт").arg(capacity - used) &&
           engine_access::FreeSpace(w.engine) == capacity - used;
}

// The file table as text, row by row, for failure messages.
inline QString TableText(const TForm1& w) {
    QStringList rows;
    for (int r = 1; r < w.Files->StringGrid1->rowCount(); ++r)
        rows << QStringLiteral("%1 | %2 | %3")
                    .arg(w.Files->Cell(0, r), w.Files->Cell(1, r), w.Files->Cell(3, r));
    return rows.join(QStringLiteral("; "));
}

} // namespace robust
