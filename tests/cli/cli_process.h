// Runs the real ostrand-cli for end-to-end tests, with a settings store of its own, and decodes what the
// simulated modem holds into the values the command line reports.
#pragma once

#include "link/text_1251.h"
#include "support/run_until.h"
#include "support/sim_process.h"
#include "support/test_files.h"
#include "support/wire.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>

struct CliOutput {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QString errText() const { return QString::fromUtf8(err); }
    QJsonDocument json() const { return QJsonDocument::fromJson(out); }
    // Exactly one non-empty line on stderr.
    bool oneErrorLine() const { return errorLines().size() == 1; }
    // The lines on stderr; a port that does not open has the reason and its remedy on a second one.
    QList<QByteArray> errorLines() const {
        return err.endsWith('\n') ? err.chopped(1).split('\n') : QList<QByteArray>{};
    }
    // For failure messages.
    QByteArray describe() const {
        // stderr first: QtTest cuts long messages, and the error lines say more than a long stdout.
        return "exit " + QByteArray::number(exitCode) + "\nstderr: " + err + "\nstdout: " + out;
    }
};

class Cli {
public:
    // The process ends well within this even when a modem falls silent (the watchdog takes 10 s).
    static constexpr int TimeoutMs = 120000;

    Cli() { QDir().mkpath(config_.filePath("Velmora")); }

    // The port the window would have stored; an empty name removes the store.
    void storePort(const QString& name) const {
        QFile f(config_.filePath("Velmora/Ostrand.conf"));
        if (name.isEmpty()) {
            f.remove();
            return;
        }
        if (f.open(QIODevice::WriteOnly))
            f.write("[General]\nComPort=" + name.toUtf8() + "\n");
    }

    // The settings store the window and the command line share.
    QString settingsFile() const { return config_.filePath("Velmora/Ostrand.conf"); }
    // Where this program's automatic backups go (the backups folder under the data folder).
    QString backupRoot() const { return data_.filePath("ostrand/backups"); }
    // The program's data folder: backups and the register.
    QString dataFolder() const { return data_.filePath("ostrand"); }
    // The process itself, to set up before start() (a terminal for stderr, say).
    QProcess& process() { return process_; }

    // Relative paths on the command line are taken from here.
    void setWorkingDirectory(const QString& dir) { process_.setWorkingDirectory(dir); }

    QProcess* start(const QStringList& args) {
        process_.setProgram(QStringLiteral(OSTRAND_CLI));
        process_.setArguments(args);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config_.path());
        // Automatic backups and the register land here, never among the user's own; so does the
        // register's index.
        env.insert("XDG_DATA_HOME", data_.path());
        env.insert("XDG_CACHE_HOME", cache_.path());
        env.remove("OSTRAND_DATA_DIR");
        process_.setProcessEnvironment(env);
        process_.start();
        return &process_;
    }

    CliOutput finish() {
        CliOutput o;
        if (!process_.waitForFinished(TimeoutMs)) {
            process_.kill();
            process_.waitForFinished();
        }
        o.out = process_.readAllStandardOutput();
        o.err = process_.readAllStandardError();
        o.exitCode = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
        return o;
    }

    CliOutput run(const QStringList& args) {
        start(args);
        return finish();
    }

private:
    QTemporaryDir config_;
    QTemporaryDir data_;
    QTemporaryDir cache_;
    QProcess process_;
};

// The modem with a long re-poll period: a host slowed down by a loaded machine would otherwise answer a
// repeated poll with the same command twice, and a repeated AddFile or RemoveFile is not idempotent.
inline QStringList SimArgs(QStringList extra = {}) {
    return extra << "--poll-ms"
                 << "500";
}

inline QString Text(const QByteArray& win1251) {
    return FromWin1251(
        {reinterpret_cast<const std::uint8_t*>(win1251.constData()), std::size_t(win1251.size())});
}

// The demo panel's memory as the modem starts with it.
inline QJsonObject DemoState() {
    SimProcess sim(SimArgs());
    if (!sim.start())
        return {};
    sim.stop();
    return sim.state();
}

// The 27 constants bytes: identifier length, 20 identifier bytes, correction, time-zone offset (LE),
// daylight saving, plan 1, plan 2.
namespace ConstantsAt {
inline constexpr int Correction = 21;
inline constexpr int TimeZone = 22;
inline constexpr int Daylight = 24;
inline constexpr int Plan1 = 25;
inline constexpr int Plan2 = 26;
} // namespace ConstantsAt

// The lines of a JSON Lines output, each an object.
inline QList<QJsonObject> JsonLines(const QByteArray& out) {
    QList<QJsonObject> lines;
    for (const QByteArray& line : out.split('\n'))
        if (!line.isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    return lines;
}

// A workshop run's unit reports (the lines with an outcome), in the order the units ended.
inline QList<QJsonObject> UnitReports(const QByteArray& out) {
    QList<QJsonObject> reports;
    for (const QJsonObject& line : JsonLines(out))
        if (line.contains("outcome"))
            reports << line;
    return reports;
}

// Runs `args`, which name `link` (leading to the modem `first`, started with --trace), until `first` has
// carried out `commands` commands; then `link` leads to `second`, in one step, as a name that comes to
// stand for another modem. The run's whole output once it ends; exit code -1 when `first` never got there.
inline CliOutput RunAndMoveLink(Cli& cli, const QStringList& args, const SimProcess& first, int commands,
                                const QString& link, const QString& second, int timeoutMs) {
    QProcess* run = cli.start(args);
    QByteArray events;
    const bool reached = RunUntil(
        [&] {
            events += run->readAllStandardOutput();
            return first.errorOutput().count("<- host ") >= commands;
        },
        timeoutMs, 5);
    const bool moved =
        reached && QFile::link(second, link + ".new") &&
        std::rename(QFile::encodeName(link + ".new").constData(), QFile::encodeName(link).constData()) == 0;
    CliOutput o = cli.finish();
    o.out.prepend(events);
    if (!moved)
        o.exitCode = -1;
    return o;
}
