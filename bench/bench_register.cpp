// The register at a city's scale: makes a register of 2,000 panels with 50 records each (readings, firmware
// writes, constants saves, uploads from four PCs over a year) in a temporary folder, then times the real
// `ostrand-cli panels` on it: cold (no index yet: every record file read) with the record files still in
// the page cache, cold again with them dropped from it (where the system lets a process drop its own files:
// Linux, posix_fadvise; nothing else on the machine is touched), warm (the index up to date: only the
// files' names, sizes and times looked at), cold once more with the index kept but it and the record files
// dropped from the page cache (the next morning's first question), warm after ten new records, and
// `panels show`. The record files are named as this program names them now (a first build reads a few per
// panel); `--first-layout` names them as older versions did, which a first build reads whole.
//
//   build/bench/bench_register [--panels N] [--records M] [--runs R] [--keep DIR] [--first-layout 1]
#include "register/register_record.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

struct Options {
    int panels = 2000;
    int records = 50;
    int runs = 5;
    QString keep;
    bool firstLayout = false;
};

std::optional<RecordContentTag> NameTag(const Options& o, const RegisterRecord& r) {
    return o.firstLayout ? std::nullopt : std::optional(ContentTagOf(r));
}

PcIdentity Pc(int n) {
    const QString name = QStringLiteral("workshop-%1").arg(n);
    return {name,
            QString::fromLatin1(
                QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(12)),
            QStringLiteral("engineer")};
}

PanelProfile Start(int panel, const QDateTime& at) {
    PanelProfile p;
    p.port = QStringLiteral("/dev/ttyUSB%1").arg(panel % 4);
    p.readAt = at;
    p.constants.Identifier = QStringLiteral("ПУЛЬТ-%1").arg(panel + 1, 4, 10, QLatin1Char('0'));
    p.constants.TimeZoneOffset = 180;
    p.constants.Plan1 = 0;
    p.constants.Plan2 = 1;
    const int files = 3 + panel % 6;
    for (int f = 0; f < files; ++f)
        p.files << ProfileFile{f + 1, QStringLiteral("PLAN%1_%2.YP1").arg(panel).arg(f), 2, 800 + 37 * f};
    p.freeBytes = 30000 - 900 * files;
    return p;
}

// One panel's year: a reading, then jobs and readings taking turns on four PCs.
int WritePanel(const Options& o, const QString& records, int panel, int count) {
    QDateTime at(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    at = at.addSecs(qint64(panel) * 97);
    PanelProfile state = Start(panel, at);
    const QString key = state.identifier();
    int written = 0;
    for (int n = 0; n < count; ++n) {
        RegisterRecord r;
        r.at = at;
        r.panel = key;
        r.pc = Pc((panel + n) % 4);
        r.port = {QStringLiteral("/dev/ttyUSB%1").arg(panel % 4),
                  QStringLiteral("FTDI FT232R USB UART (A%1)").arg(panel), QStringLiteral("A%1").arg(panel)};
        PanelProfile before = state;
        before.readAt = at;
        switch (n % 5) {
        case 1:
            r.job = RecordedJob{JobKind::Flash, JobEnd::Done, QStringLiteral("Операция успешно завершена."),
                                true};
            r.firmware = FirmwareImage{QStringLiteral("main-%1.mts").arg(n), 65535, QByteArray(32, char(n))};
            r.backup = QStringLiteral("backups/%1/%2-20260105T080000.000Z.json")
                           .arg(key)
                           .arg(n, 6, 10, QLatin1Char('0'));
            break;
        case 2:
            r.job = RecordedJob{JobKind::SaveConstants, JobEnd::Done,
                                QStringLiteral("Операция успешно завершена."), true};
            state.constants.TimeZoneOffset = 120 + (n % 7) * 60;
            break;
        case 3:
            if (state.files.size() < 40) {
                r.job = RecordedJob{JobKind::Upload, JobEnd::Done,
                                    QStringLiteral("Операция успешно завершена."), true};
                const ProfileFile added{int(state.files.size() + 1), QStringLiteral("NEW%1.YP1").arg(n), 2,
                                        500};
                state.files << added;
                state.freeBytes -= 520;
                r.uploaded = {UploadedFile{added.name, added.type, added.size, QByteArray(32, char(n + 1))}};
            }
            break;
        default:
            break;
        }
        state.readAt = at;
        if (r.job) {
            r.before = before;
            r.line = QJsonObject{
                {QStringLiteral("bytes_sent"), 5000 + n}, {QStringLiteral("bytes_received"), 900},
                {QStringLiteral("elapsed_ms"), 70},       {QStringLiteral("commands"), 80},
                {QStringLiteral("resends"), n % 3},       {QStringLiteral("checksum_failures"), 0},
                {QStringLiteral("bytes_skipped"), 0},     {QStringLiteral("stale_polls"), 0},
                {QStringLiteral("store_checks"), 0},      {QStringLiteral("barriers"), 0},
                {QStringLiteral("speed"), 0.84},          {QStringLiteral("poor"), false}};
        }
        r.after = state;
        const QString folder = records + QLatin1Char('/') + RecordMonthFolder(at);
        QDir().mkpath(folder);
        QFile f(folder + QLatin1Char('/') +
                RecordFileName(at, r.pc.id, 4242, quint64(panel) * 1000 + n, NameTag(o, r)));
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return written;
        f.write(RecordToBytes(r));
        ++written;
        at = at.addSecs(6 * 24 * 3600 + 3600 * (n % 5));
    }
    return written;
}

struct Run {
    double seconds = 0;
    int exit = -1;
    qint64 bytes = 0;
};

Run Panels(const QString& data, const QString& cache, const QStringList& args) {
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OSTRAND_DATA_DIR"), data);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    cli.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    cli.start(QStringLiteral(OSTRAND_CLI), args);
    cli.waitForFinished(600000);
    Run r;
    r.seconds = double(clock.nsecsElapsed()) / 1e9;
    r.exit = cli.exitCode();
    r.bytes = cli.readAllStandardOutput().size();
    return r;
}

// Drops the files below `folder` (the register's records, or the index) from the page cache, so the next
// run reads them from the disk;
// false where this cannot be done without touching the rest of the machine.
bool DropFromPageCache(const QString& folder) {
#ifdef Q_OS_LINUX
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const int fd = ::open(QFile::encodeName(it.next()).constData(), O_RDONLY);
        if (fd < 0)
            return false;
        ::fdatasync(fd); // only clean pages can be dropped
        const int dropped = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
        if (dropped != 0)
            return false;
    }
    return true;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

double Median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

void Print(const char* what, const QList<double>& times, const Run& last) {
    std::printf("%-44s median %6.3f s  (min %6.3f, max %6.3f, %lld runs)  exit %d, %lld bytes out\n", what,
                Median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), qlonglong(times.size()), last.exit,
                last.bytes);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--panels"))
            o.panels = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--records"))
            o.records = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            o.runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--keep"))
            o.keep = args[i + 1];
        else if (args[i] == QLatin1String("--first-layout"))
            o.firstLayout = args[i + 1] != QLatin1String("0");
    }
    QTemporaryDir temp;
    const QString root = o.keep.isEmpty() ? temp.path() : o.keep;
    const QString data = root + QStringLiteral("/data");
    const QString cache = root + QStringLiteral("/cache");
    const QString records = data + QStringLiteral("/register/records");

    QElapsedTimer made;
    made.start();
    qint64 files = 0;
    for (int p = 0; p < o.panels; ++p)
        files += WritePanel(o, records, p, o.records);
    std::printf("register: %d panels x %d records = %lld record files (%s names), made in %.1f s (%s)\n",
                o.panels, o.records, qlonglong(files), o.firstLayout ? "first-layout" : "tagged",
                double(made.elapsed()) / 1000.0, qPrintable(data));

    QList<double> cold, warm, json, grown, show;
    Run last;
    for (int run = 0; run < o.runs; ++run) {
        QDir(cache).removeRecursively();
        last = Panels(data, cache, {QStringLiteral("panels")});
        cold << last.seconds;
    }
    Print("cold: panels, no index, files in page cache", cold, last);
    QList<double> coldDisk;
    for (int run = 0; run < o.runs; ++run) {
        QDir(cache).removeRecursively();
        if (!DropFromPageCache(records))
            break;
        last = Panels(data, cache, {QStringLiteral("panels")});
        coldDisk << last.seconds;
    }
    if (coldDisk.isEmpty())
        std::printf("cold: panels, no index, files not cached: not measured (cannot drop them here)\n");
    else
        Print("cold: panels, no index, files not cached", coldDisk, last);
    for (int run = 0; run < o.runs; ++run) {
        last = Panels(data, cache, {QStringLiteral("panels")});
        warm << last.seconds;
    }
    Print("warm: panels, index up to date", warm, last);
    // A later morning: the index is there, but neither it nor the record files are in the page cache.
    QList<double> coldCaches;
    for (int run = 0; run < o.runs; ++run) {
        if (!DropFromPageCache(cache) || !DropFromPageCache(records))
            break;
        last = Panels(data, cache, {QStringLiteral("panels")});
        coldCaches << last.seconds;
    }
    if (coldCaches.isEmpty())
        std::printf("cold: panels, index kept, not cached: not measured (cannot drop the files here)\n");
    else
        Print("cold: panels, index kept, not cached", coldCaches, last);
    for (int run = 0; run < o.runs; ++run) {
        last = Panels(data, cache, {QStringLiteral("--json"), QStringLiteral("panels")});
        json << last.seconds;
    }
    Print("warm: panels --json", json, last);
    for (int run = 0; run < o.runs; ++run) {
        for (int k = 0; k < 10; ++k) {
            RegisterRecord r;
            r.at = QDateTime(QDate(2027, 1, 10), QTime(9, run, k), Qt::UTC);
            r.panel = QStringLiteral("ПУЛЬТ-0001");
            r.pc = Pc(9);
            r.port.name = QStringLiteral("COM3");
            r.after = Start(0, r.at);
            const QString folder = records + QLatin1Char('/') + RecordMonthFolder(r.at);
            QDir().mkpath(folder);
            QFile f(folder + QLatin1Char('/') +
                    RecordFileName(r.at, r.pc.id, 77, quint64(run * 100 + k), NameTag(o, r)));
            if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                f.write(RecordToBytes(r));
        }
        last = Panels(data, cache, {QStringLiteral("panels")});
        grown << last.seconds;
    }
    Print("warm: panels after 10 new records", grown, last);
    for (int run = 0; run < o.runs; ++run) {
        last = Panels(data, cache,
                      {QStringLiteral("panels"), QStringLiteral("show"), QStringLiteral("ПУЛЬТ-1000")});
        show << last.seconds;
    }
    Print("warm: panels show ПУЛЬТ-1000", show, last);
    return 0;
}
