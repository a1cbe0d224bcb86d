// modem-sim: a simulated panel modem that polls and answers the host through a pseudo-terminal.
#include "link/message_types.h"
#include "sim/modem_protocol.h"
#include "sim/panel_device.h"
#include "sim/sim_options.h"
#include "sim/sim_stats.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Nanos = std::int64_t;

// How often a port nobody has open is looked at again: short enough that the first Poll follows a
// host's open within a few milliseconds, long enough to cost no noticeable CPU.
constexpr Nanos IdleCheck = 2'000'000;
// Gap between dribbled bytes: long enough that the host sees them in separate reads.
constexpr Nanos DribbleGap = 100'000;
// A sleep may end this late (wake-up latency, more on a virtual machine); the last stretch of a wait is
// spun, so a paced line keeps its byte times.
constexpr Nanos SpinBelow = 100'000;
// Longest wait for the host to take the last reply before a hang-up.
constexpr Nanos HangupGrace = 3'000'000'000;
constexpr int BitsPerByte = 11; // start, 8 data, odd parity, stop

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) {
    stopRequested = 1;
}

Nanos Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return Nanos(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void WaitUntil(Nanos deadline) {
    for (;;) {
        const Nanos left = deadline - Now();
        if (left <= 0)
            return;
        if (left > SpinBelow) {
            const Nanos wake = deadline - SpinBelow;
            const timespec t{time_t(wake / 1'000'000'000), long(wake % 1'000'000'000)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
        }
    }
}

timespec ToTimespec(Nanos n) {
    return timespec{time_t(n / 1'000'000'000), long(n % 1'000'000'000)};
}

void Err(const QString& text) {
    const QByteArray b = text.toLocal8Bit();
    std::fwrite(b.constData(), 1, std::size_t(b.size()), stderr);
}

QString Hex(const QByteArray& b) {
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

class PtyModem {
public:
    PtyModem(const SimOptions& o, PanelDevice& device, SimStats& stats)
        : o_(o), protocol_(device), stats_(stats), rng_(stats.seed) {
        protocol_.setVerifyFailOffset(o.verifyFail);
        protocol_.setVerifyConstantsFail(o.verifyConstantsFail);
        if (o.paceBaud > 0)
            byteTime_ = Nanos(BitsPerByte) * 1'000'000'000 / o.paceBaud;
    }
    ~PtyModem() { HangUp(); }

    bool Open(QString* slave) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return false;
        const char* name = ptsname(master_);
        if (!name)
            return false;
        *slave = QString::fromLocal8Bit(name);
        // Raw and without echo, or the slave would send our own Polls back to us. Setting the
        // attributes through the master reaches the slave's line discipline.
        termios t{};
        if (tcgetattr(master_, &t) != 0)
            return false;
        cfmakeraw(&t);
        if (tcsetattr(master_, TCSANOW, &t) != 0)
            return false;
        // A master whose slave was never opened reports no hang-up; one open and close makes the
        // idle port look like what it is.
        const int s = open(name, O_RDWR | O_NOCTTY);
        if (s < 0)
            return false;
        close(s);
        return true;
    }

    void Run(const sigset_t& waitMask) {
        start_ = Now();
        bool attached = false;
        Nanos nextPoll = 0;
        while (!stopRequested && master_ >= 0) {
            if (HangupDue()) {
                AwaitHostRead(attached);
                HangUp();
                return;
            }
            if (!attached) {
                pollfd p{master_, 0, 0};
                if (poll(&p, 1, 0) >= 0 && !(p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
                    attached = true;
                    nextPoll = Now();
                    Note("host attached");
                    continue;
                }
                const timespec wait = ToTimespec(IdleCheck);
                ppoll(nullptr, 0, &wait, &waitMask);
                continue;
            }
            Nanos now = Now();
            if (Polling() && now >= nextPoll) {
                SendPoll();
                now = Now();
                nextPoll = now + Nanos(o_.pollMs) * 1'000'000;
            }
            pollfd p{master_, POLLIN, 0};
            const timespec wait = ToTimespec(Polling() ? std::max<Nanos>(nextPoll - now, 0) : IdleCheck * 50);
            const int r = ppoll(&p, 1, &wait, &waitMask);
            if (r <= 0)
                continue;
            if ((p.revents & POLLIN) ? !ReadHost() : (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                attached = false;
                Note("host detached");
            }
            if (answered_ && attached && Polling()) {
                answered_ = false;
                SendPoll();
                nextPoll = Now() + Nanos(o_.pollMs) * 1'000'000;
            }
            answered_ = false;
        }
    }

    void HangUp() {
        if (master_ >= 0)
            close(master_);
        master_ = -1;
    }

private:
    // An unplugged adapter has already delivered what it received; so the host gets to read the
    // last reply before the line goes down.
    void AwaitHostRead(bool attached) {
        if (!attached)
            return;
        const int s = open(ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (s < 0)
            return;
        const Nanos deadline = Now() + HangupGrace;
        // The pseudo-terminal hands written bytes on to the slave a moment later (longer on a loaded
        // machine), so the slave must have stayed empty for a while before the line goes down.
        constexpr Nanos Settled = 50'000'000;
        Nanos emptySince = Now();
        int unread = 0;
        while (Now() < deadline && ioctl(s, FIONREAD, &unread) == 0) {
            if (unread > 0)
                emptySince = Now();
            else if (Now() - emptySince >= Settled)
                break;
            WaitUntil(Now() + 1'000'000);
        }
        close(s);
    }

    bool Polling() const { return (!o_.silentAfter || handled_ < *o_.silentAfter) && !HangupDue(); }
    bool HangupDue() const { return o_.hangupAfter && handled_ >= *o_.hangupAfter; }

    // Reads what the host sent and answers every command in it. False when the host has gone.
    bool ReadHost() {
        std::uint8_t buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        const Nanos arrived = Now();
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        if (n <= 0)
            return false;
        stats_.bytesRead += n;
        if (byteTime_ > 0) {
            // The host's bytes reach a real modem only as fast as the line carries them; the pty hands
            // them over at once.
            inLineFree_ = std::max(inLineFree_, arrived) + Nanos(n) * byteTime_;
            WaitUntil(inLineFree_);
            stats_.paceLateNanos += Now() - inLineFree_;
        }
        for (HostFrame& f : protocol_.Receive({buf, std::size_t(n)})) {
            if (awaitingAnswer_) {
                stats_.turnaround.Add((arrived - pollEnd_) / 1000);
                awaitingAnswer_ = false;
            }
            Trace("<- host", f.frame, arrived);
            if (!f.command)
                continue;
            ++stats_.commands[QString::fromLatin1(MsgTypeName(f.type))];
            ++handled_;
            if (Chance(o_.drop)) {
                ++stats_.repliesDropped;
                Trace("-> host", f.reply, Now(), " (dropped)");
            } else {
                SendFrame(f.reply);
            }
            answered_ = true;
            if (HangupDue())
                break;
        }
        return true;
    }

    void SendPoll() {
        QByteArray out;
        if (Chance(o_.noise)) {
            ++stats_.noiseBursts;
            const int n = 1 + int(rng_() % 16);
            for (int i = 0; i < n; ++i)
                out.append(char(rng_()));
            Trace("-> host", out, Now(), " (noise)");
        }
        const qsizetype at = out.size();
        out.append(ModemProtocol::PollFrame());
        const bool corrupted = Corrupt(out, at);
        WriteOut(out);
        pollEnd_ = Now();
        awaitingAnswer_ = true;
        ++stats_.polls;
        Trace("-> host", out.mid(at), pollEnd_, corrupted ? " (corrupted)" : "");
    }

    void SendFrame(QByteArray frame) {
        const bool corrupted = Corrupt(frame, 0);
        WriteOut(frame);
        Trace("-> host", frame, Now(), corrupted ? " (corrupted)" : "");
    }

    // Flips bits of one byte of the frame at `at`, never its Length byte: with the Length intact
    // the checksum always catches the damage, so no corrupted frame can pass for a real one.
    bool Corrupt(QByteArray& bytes, qsizetype at) {
        if (!Chance(o_.corrupt))
            return false;
        ++stats_.framesCorrupted;
        const qsizetype size = bytes.size() - at;
        qsizetype pos = at + qsizetype(rng_() % std::uint64_t(size - 1));
        if (pos >= at + 4)
            ++pos;
        bytes[pos] = char(bytes[pos] ^ char(1 + rng_() % 255));
        return true;
    }

    bool Chance(double p) { return p > 0 && std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    void WriteOut(const QByteArray& bytes) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        const qsizetype n = bytes.size();
        if (byteTime_ == 0 && !o_.dribble) {
            Write(data, n);
            return;
        }
        // Each byte leaves when the line would have finished carrying it.
        Nanos t = Now();
        for (qsizetype i = 0; i < n; ++i) {
            t += byteTime_ + (i > 0 && o_.dribble ? DribbleGap : 0);
            WaitUntil(t);
            Write(data + i, 1);
        }
        stats_.paceLateNanos += Now() - t;
    }

    // A host that stops reading fills its input buffer; what does not fit is lost, as on a real line.
    void Write(const std::uint8_t* data, qsizetype n) {
        while (n > 0) {
            const ssize_t w = write(master_, data, std::size_t(n));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                stats_.bytesLost += n;
                return;
            }
            stats_.bytesWritten += w;
            data += w;
            n -= w;
        }
    }

    void Trace(const char* direction, const QByteArray& frame, Nanos at, const char* note = "") {
        if (!o_.trace || frame.isEmpty())
            return;
        QString type = QStringLiteral("-");
        if (frame.size() > 5 && frame.startsWith("\x5C\x59\x54\x57")) {
            const char* name = MsgTypeName(std::uint8_t(frame[5]));
            type = name ? QString::fromLatin1(name)
                        : QStringLiteral("type 0x%1").arg(std::uint8_t(frame[5]), 2, 16, QChar('0'));
        }
        Err(QStringLiteral("%1 %2 %3 len %4: %5%6\n")
                .arg(double(at - start_) / 1e6, 12, 'f', 3)
                .arg(QString::fromLatin1(direction))
                .arg(type, -15)
                .arg(frame.size(), 3)
                .arg(Hex(frame))
                .arg(QString::fromLatin1(note)));
    }

    void Note(const char* what) {
        if (o_.trace)
            Err(QStringLiteral("%1 %2\n")
                    .arg(double(Now() - start_) / 1e6, 12, 'f', 3)
                    .arg(QString::fromLatin1(what)));
    }

    const SimOptions& o_;
    ModemProtocol protocol_;
    SimStats& stats_;
    std::mt19937_64 rng_;
    int master_ = -1;
    Nanos byteTime_ = 0;
    Nanos start_ = 0;
    Nanos pollEnd_ = 0;
    Nanos inLineFree_ = 0; // when the host's bytes read so far have crossed the line
    bool awaitingAnswer_ = false;
    bool answered_ = false;
    std::int64_t handled_ = 0;
};

std::optional<PanelDevice> LoadState(const SimOptions& o) {
    if (o.state.isEmpty() || !QFileInfo::exists(o.state))
        return o.files ? PanelDevice::WithYearPlans(*o.files, o.capacity)
               : o.empty ? PanelDevice(o.capacity)
                         : PanelDevice::Demo(o.capacity);
    QFile f(o.state);
    QString why;
    if (!f.open(QIODevice::ReadOnly)) {
        why = f.errorString();
    } else {
        QJsonParseError parse{};
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse);
        if (!doc.isObject())
            why = parse.error != QJsonParseError::NoError ? parse.errorString()
                                                          : QStringLiteral("not a JSON object");
        else if (auto d = PanelDevice::fromJson(doc.object(), o.capacity, &why))
            return d;
    }
    Err(QStringLiteral("modem-sim: the state file %1 cannot be used (%2); it is left as it is.\n")
            .arg(o.state, why));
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
    std::optional<PanelDevice> device = LoadState(o);
    if (!device)
        return 2;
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
    sigset_t blocked, waitMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);

    // The kernel's default 50 µs timer slack would make every paced sleep end late.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    SimStats stats;
    stats.seed = o.seed ? *o.seed : std::random_device{}();
    int rc = 0;
    {
        PtyModem modem(o, *device, stats);
        QString slave;
        if (!modem.Open(&slave)) {
            Err(QStringLiteral("modem-sim: cannot open a pseudo-terminal: %1\n")
                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
            return 1;
        }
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

        modem.Run(waitMask);
        modem.HangUp();
        // Remove the link only while it is still ours.
        if (!o.link.isEmpty() && QFileInfo(o.link).symLinkTarget() == QFileInfo(slave).absoluteFilePath())
            ::unlink(linkPath.constData());
    }
    if (!o.state.isEmpty() && !WriteJson(o.state, device->toJson()))
        rc = 1;
    if (!o.stats.isEmpty() && !WriteJson(o.stats, stats.toJson()))
        rc = 1;
    Err(stats.toText());
    return rc;
}
