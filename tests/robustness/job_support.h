// Helpers of the robustness tests: files to send, how a job ends in the log, what the modem should hold.
#pragma once

#include "link/text_1251.h"
#include "support/run_until.h"
#include "support/sim_process.h"
#include "window/window_fixture.h"

#include <QEventLoop>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace robust {

const QString Done = QStringLiteral("Операция успешно завершена.");
const QString VerifyFailed = QStringLiteral("Ошибка верификации записанных данных!");
const QString NotConnected = QStringLiteral("Модем не подключен!");

inline QString WriteFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size() ? path : QString();
}

inline QByteArray RandomBytes(int size, quint32 seed) {
    QByteArray out(size, '\0');
    QRandomGenerator rng(seed);
    for (char& c : out)
        c = char(rng.bounded(256));
    return out;
}

inline QString Text(const QByteArray& win1251) {
    return FromWin1251(
        {reinterpret_cast<const std::uint8_t*>(win1251.constData()), std::size_t(win1251.size())});
}

// The first line in `log` that ends a job: success, a failed verification or the watchdog.
inline QString JobEnd(const QStringList& log) {
    for (const QString& line : log)
        if (line == Done || line == VerifyFailed || line == NotConnected)
            return line;
    return {};
}

// The stored file an upload of `path` must leave in the modem: header (type, total size, odd-length
// Windows-1251 name, data size), then the data. Paths here stay under 200 characters, so they go whole.
inline QByteArray StoredFile(std::uint16_t type, const QString& path, const QByteArray& data) {
    QByteArray name = ToWin1251(path);
    if (name.size() % 2 == 0)
        name += ' ';
    const int total = int(data.size() + name.size() + 7);
    QByteArray f;
    f.append(char(type & 0xFF)).append(char(type >> 8));
    f.append(char(total & 0xFF)).append(char(total >> 8));
    f.append(char(name.size())).append(name);
    f.append(char(data.size() & 0xFF)).append(char(data.size() >> 8));
    return f + data;
}

inline QList<QByteArray> FileBytes(const QList<SimState::File>& files) {
    QList<QByteArray> out;
    for (const SimState::File& f : files)
        out << f.bytes;
    return out;
}

// True when the file table shows exactly these stored files and the free space left of `capacity`.
inline bool TableShows(const TForm1& w, const QList<SimState::File>& files, int capacity) {
    if (w.StringGrid1->rowCount() != files.size() + 2)
        return false;
    int used = 0;
    for (int i = 0; i < files.size(); ++i) {
        if (w.GridCell(1, i + 1) != Text(files[i].name) ||
            w.GridCell(3, i + 1) != QStringLiteral("%1 б.").arg(files[i].bytes.size()))
            return false;
        used += int(files[i].bytes.size());
    }
    return w.GridCell(1, int(files.size()) + 1) ==
               QStringLiteral("Свободно - %1 байт").arg(capacity - used) &&
           w.FreeSpace == capacity - used;
}

// The file table as text, row by row, for failure messages.
inline QString TableText(const TForm1& w) {
    QStringList rows;
    for (int r = 1; r < w.StringGrid1->rowCount(); ++r)
        rows << QStringLiteral("%1 | %2 | %3").arg(w.GridCell(0, r), w.GridCell(1, r), w.GridCell(3, r));
    return rows.join(QStringLiteral("; "));
}

} // namespace robust
