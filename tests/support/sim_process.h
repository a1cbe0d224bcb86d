// Starts the simulated modem ($MODEM_SIM) for end-to-end tests and reads back what it held and counted.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>

// What the modem's state file says, decoded.
namespace SimState {

struct File {
    std::uint16_t type = 0;
    QByteArray name;  // Windows-1251, as stored in the file's header
    QByteArray bytes; // the whole stored file: header, then data
};

inline QByteArray Program(const QJsonObject& state) {
    return QByteArray::fromBase64(state.value("program").toString().toLatin1());
}

inline QByteArray Constants(const QJsonObject& state) {
    return QByteArray::fromHex(state.value("constants").toString().toLatin1());
}

inline QList<File> Files(const QJsonObject& state) {
    QList<File> files;
    for (const QJsonValue& v : state.value("files").toArray()) {
        File f;
        f.bytes = QByteArray::fromBase64(v.toObject().value("bytes").toString().toLatin1());
        if (f.bytes.size() >= 5) {
            f.type = std::uint16_t(std::uint8_t(f.bytes[0]) | (std::uint8_t(f.bytes[1]) << 8));
            f.name = f.bytes.mid(5, std::uint8_t(f.bytes[4]));
        }
        files << f;
    }
    return files;
}

// Every stored file whole, header and data, in the store's order: two panels hold the same files when
// these are equal.
inline QList<QByteArray> FileBytes(const QJsonObject& state) {
    QList<QByteArray> bytes;
    for (const File& f : Files(state))
        bytes << f.bytes;
    return bytes;
}

} // namespace SimState

// One run of the simulated modem. Unless the arguments name them, the state and statistics files are
// put in a temporary directory that lives as long as this object. The modem's stderr goes to a file
// there too, so a long trace never blocks it.
class SimProcess {
public:
    explicit SimProcess(QStringList extraArgs = {}) : args_(std::move(extraArgs)) {
        statePath_ = ValueOf("--state");
        if (statePath_.isEmpty()) {
            statePath_ = dir_.filePath("state.json");
            args_ << "--state" << statePath_;
        }
        statsPath_ = ValueOf("--stats");
        if (statsPath_.isEmpty()) {
            statsPath_ = dir_.filePath("stats.json");
            args_ << "--stats" << statsPath_;
        }
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess() { stop(); }

    // Starts the modem and waits for the slave's path. False when it did not come up (see error()).
    bool start(int timeoutMs = 10000) {
        const QString program = qEnvironmentVariable("MODEM_SIM");
        if (program.isEmpty()) {
            error_ = QStringLiteral("MODEM_SIM is not set");
            return false;
        }
        process_.setStandardErrorFile(errorPath());
        process_.start(program, args_);
        if (!process_.waitForStarted(timeoutMs)) {
            error_ = process_.errorString();
            return false;
        }
        const QDeadlineTimer deadline(timeoutMs);
        while (!process_.canReadLine()) {
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning ||
                !process_.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
                if (process_.canReadLine())
                    break;
                error_ =
                    QStringLiteral("no slave path from the modem: ") + QString::fromLocal8Bit(errorOutput());
                return false;
            }
        }
        slavePath_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
        return !slavePath_.isEmpty();
    }

    QString slavePath() const { return slavePath_; }
    QString error() const { return error_; }
    QProcess& process() { return process_; }

    // Asks the modem to stop (SIGTERM) and waits. The exit code, or -1 when it crashed or hung.
    int stop(int timeoutMs = 10000) {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(timeoutMs)) {
                process_.kill();
                process_.waitForFinished(timeoutMs);
                return -1;
            }
        }
        return exitCode();
    }

    // Waits for the modem to end by itself (--hangup-after). The exit code, or -1.
    int waitForExit(int timeoutMs = 10000) {
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeoutMs))
            return -1;
        return exitCode();
    }

    // Everything the modem wrote on stderr so far (its trace and statistics).
    QByteArray errorOutput() const {
        QFile f(errorPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString statePath() const { return statePath_; }
    QString statsPath() const { return statsPath_; }
    // The files the modem writes at exit; empty objects before that.
    QJsonObject state() const { return ReadJson(statePath_); }
    QJsonObject stats() const { return ReadJson(statsPath_); }

private:
    int exitCode() const {
        return process_.exitStatus() == QProcess::NormalExit && process_.error() != QProcess::FailedToStart
                   ? process_.exitCode()
                   : -1;
    }

    QString ValueOf(const QString& option) const {
        const qsizetype i = args_.indexOf(option);
        return i >= 0 && i + 1 < args_.size() ? args_[i + 1] : QString();
    }

    QString errorPath() const { return dir_.filePath("stderr.txt"); }

    static QJsonObject ReadJson(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }

    QTemporaryDir dir_;
    QStringList args_;
    QString statePath_;
    QString statsPath_;
    QString slavePath_;
    QString error_;
    QProcess process_;
};
