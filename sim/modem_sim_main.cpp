// modem-sim: a simulated panel modem that polls and answers the host through a pseudo-terminal.
#include "sim/panel_device.h"
#include "sim/pty_modem.h"
#include "sim/replay_modem.h"
#include "sim/sim_options.h"
#include "sim/sim_stats.h"
#include "userfile/user_file.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t cableMoveRequests = 0;

void OnSignal(int) {
    stopRequested = 1;
}

void OnMoveCable(int) {
    cableMoveRequests = cableMoveRequests + 1;
}

void Err(const QString& text) {
    const QByteArray b = text.toLocal8Bit();
    std::fwrite(b.constData(), 1, std::size_t(b.size()), stderr);
}

// The panel's memory from its state file, or `fresh` while there is none.
std::optional<PanelDevice> LoadState(const QString& path, int capacity, PanelDevice fresh) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return fresh;
    // A panel's memory in base64 is well under a megabyte; a pipe or a device given by mistake is refused.
    constexpr qint64 StateMaxBytes = qint64(64) << 20;
    const UserFile f = ReadUserFile(path, StateMaxBytes);
    QString why;
    if (!f.ok()) {
        why = UserFileProblemText(path, f, StateMaxBytes);
    } else {
        QJsonParseError parse{};
        const QJsonDocument doc = QJsonDocument::fromJson(f.contents, &parse);
        if (!doc.isObject())
            why = parse.error != QJsonParseError::NoError ? parse.errorString()
                                                          : QStringLiteral("not a JSON object");
        else if (auto d = PanelDevice::fromJson(doc.object(), capacity, &why))
            return d;
    }
    Err(QStringLiteral("modem-sim: the state file %1 cannot be used (%2); it is left as it is.\n")
            .arg(path, why));
    return std::nullopt;
}

bool WriteJson(const QString& path, const QJsonObject& object) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(object).toJson()) < 0 || !f.commit()) {
        Err(QStringLiteral("modem-sim: cannot write %1: %2\n").arg(path, f.errorString()));
        return false;
    }
    return true;
}

// Serves the line until the modem's run ends: the optional symbolic link, the slave's path on stdout, the
// run, the hang-up. 0, or the exit code of a line that could not be set up.
template <typename Modem> int Serve(Modem& modem, const SimOptions& o, const sigset_t& waitMask) {
    if (!modem.Line().IsValid()) {
        Err(QStringLiteral("modem-sim: cannot open a pseudo-terminal: %1\n").arg(modem.Line().ErrorString()));
        return 1;
    }
    const QString slave = modem.Line().SlavePath();
    const QByteArray linkPath = QFile::encodeName(o.link);
    if (!o.link.isEmpty()) {
        ::unlink(linkPath.constData());
        if (::symlink(QFile::encodeName(slave).constData(), linkPath.constData()) != 0) {
            Err(QStringLiteral("modem-sim: cannot link %1: %2\n")
                    .arg(o.link, QString::fromLocal8Bit(std::strerror(errno))));
            return 1;
        }
    }
    std::printf("%s\n", slave.toLocal8Bit().constData());
    std::fflush(stdout);

    modem.Run(waitMask, stopRequested);
    modem.HangUp();
    // Remove the link only while it is still ours.
    if (!o.link.isEmpty() && QFileInfo(o.link).symLinkTarget() == QFileInfo(slave).absoluteFilePath())
        ::unlink(linkPath.constData());
    return 0;
}

// The modem side of a recorded trace instead of a panel.
int Replay(const SimOptions& o, const sigset_t& waitMask) {
    QString why;
    const std::optional<QList<TraceRecord>> records = ReadTraceFile(o.replay, &why);
    if (!records) {
        Err(QStringLiteral("modem-sim: the trace %1 cannot be replayed: %2\n").arg(o.replay, why));
        return 2;
    }
    ReplayModem modem(BuildReplayScript(*records), !o.replayFast, o.trace);
    if (const int rc = Serve(modem, o, waitMask); rc != 0)
        return rc;
    Err(modem.StatsText());
    return !o.stats.isEmpty() && !WriteJson(o.stats, modem.Stats()) ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString error;
    const std::optional<SimOptions> options = ParseSimOptions(args, &error);
    if (!options) {
        Err(QStringLiteral("modem-sim: %1\n%2").arg(error, SimUsage()));
        return 2;
    }
    const SimOptions& o = *options;
    if (o.help) {
        std::fputs(SimUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!o.link.isEmpty()) {
        const QFileInfo existing(o.link);
        if (existing.exists() && !existing.isSymLink()) {
            Err(QStringLiteral("modem-sim: %1 exists and is not a symbolic link\n").arg(o.link));
            return 2;
        }
    }

    // SIGINT and SIGTERM are only taken while waiting, so a request to stop never cuts a write short.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // SIGUSR1 moves the cable to the other panel; taken, like a stop, only while waiting.
    struct sigaction moveAction {};
    moveAction.sa_handler = OnMoveCable;
    sigaction(SIGUSR1, &moveAction, nullptr);
    sigset_t blocked, waitMask;
    sigemptyset(&blocked);
    for (const int s : {SIGINT, SIGTERM, SIGUSR1})
        sigaddset(&blocked, s);
    sigprocmask(SIG_BLOCK, &blocked, &waitMask);
    for (const int s : {SIGINT, SIGTERM, SIGUSR1})
        sigdelset(&waitMask, s);

    // The kernel's default 50 µs timer slack would make every paced sleep end late.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    if (!o.replay.isEmpty())
        return Replay(o, waitMask);
    std::optional<PanelDevice> device = LoadState(o.state, o.capacity,
                                                  o.files   ? PanelDevice::WithYearPlans(*o.files, o.capacity)
                                                  : o.empty ? PanelDevice(o.capacity)
                                                            : PanelDevice::Demo(o.capacity));
    if (!device)
        return 2;
    // The panel a moved cable reaches: another demo panel until its state file exists, so it differs from
    // the first however that one was started.
    std::optional<PanelDevice> deviceB = LoadState(o.stateB, o.capacity, PanelDevice::OtherDemo(o.capacity));
    if (!deviceB)
        return 2;

    SimStats stats;
    stats.seed = o.seed ? *o.seed : std::random_device{}();
    int rc = 0;
    {
        PtyModem modem(o, {&*device, &*deviceB}, stats, cableMoveRequests);
        if (const int served = Serve(modem, o, waitMask); served != 0)
            return served;
    }
    if (!o.state.isEmpty() && !WriteJson(o.state, device->toJson()))
        rc = 1;
    if (!o.stateB.isEmpty() && !WriteJson(o.stateB, deviceB->toJson()))
        rc = 1;
    if (!o.stats.isEmpty() && !WriteJson(o.stats, stats.toJson()))
        rc = 1;
    Err(stats.toText());
    return rc;
}
