// The master side of a pseudo-terminal on Linux: open, raw mode, writes that wait, reads that do not.
#include "sim/pseudo_terminal.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

PseudoTerminal::PseudoTerminal(Io io) : blocking_(io == Io::Blocking) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | (blocking_ ? 0 : O_NONBLOCK));
    if (master_ < 0) {
        Fail("posix_openpt");
        return;
    }
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        Fail("grantpt/unlockpt");
        return;
    }
    const char* name = ptsname(master_);
    if (!name) {
        Fail("ptsname");
        return;
    }
    const QString path = QString::fromLocal8Bit(name);
    // Raw and without echo, or the slave would send our own bytes back to us. Setting the attributes
    // through the master reaches the slave's line discipline.
    termios t{};
    if (tcgetattr(master_, &t) != 0) {
        Fail("tcgetattr");
        return;
    }
    cfmakeraw(&t);
    if (tcsetattr(master_, TCSANOW, &t) != 0) {
        Fail("tcsetattr");
        return;
    }
    // A master whose slave was never opened reports no hang-up; one open and close makes the idle
    // line look like what it is.
    const int s = open(name, O_RDWR | O_NOCTTY);
    if (s < 0) {
        Fail("open the slave");
        return;
    }
    close(s);
    slavePath_ = path;
}

PseudoTerminal::~PseudoTerminal() {
    HangUp();
}

void PseudoTerminal::Fail(const char* what) {
    error_ =
        QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
    HangUp();
}

bool PseudoTerminal::IsSlaveOpen() const {
    pollfd p{master_, 0, 0};
    return master_ >= 0 && poll(&p, 1, 0) == 0;
}

qsizetype PseudoTerminal::WriteNow(std::span<const std::uint8_t> bytes) {
    if (master_ < 0)
        return 0;
    // A blocking descriptor would wait for room; for this one write it must not.
    const int flags = blocking_ ? fcntl(master_, F_GETFL) : 0;
    if (blocking_)
        fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    qsizetype done = 0;
    while (done < qsizetype(bytes.size())) {
        const ssize_t w = write(master_, bytes.data() + done, bytes.size() - std::size_t(done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += w;
    }
    if (blocking_)
        fcntl(master_, F_SETFL, flags);
    return done;
}

bool PseudoTerminal::Send(const QByteArray& bytes, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    qsizetype done = 0;
    while (master_ >= 0) {
        done += WriteNow({data + done, std::size_t(bytes.size() - done)});
        if (done == bytes.size())
            return true;
        pollfd p{master_, POLLOUT, 0};
        const int r = poll(&p, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (r < 0 && errno == EINTR)
            continue;
        // A stalled slave (one that echoes to a master nobody reads, say) must not hang the caller.
        if (r <= 0 || (p.revents & (POLLERR | POLLNVAL)))
            return false;
    }
    return false;
}

qsizetype PseudoTerminal::Read(std::span<std::uint8_t> into) {
    if (master_ < 0)
        return -1;
    if (blocking_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0)
            return 0;
    }
    for (;;) {
        const ssize_t n = read(master_, into.data(), into.size());
        if (n > 0)
            return n;
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN ? 0 : -1;
    }
}

const QByteArray& PseudoTerminal::Drain() {
    std::uint8_t buf[4096];
    for (qsizetype n; (n = Read(buf)) > 0;)
        received_.append(reinterpret_cast<const char*>(buf), n);
    return received_;
}

const QByteArray& PseudoTerminal::DrainBlocking(qsizetype count, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (Drain().size() < count && master_ >= 0) {
        pollfd p{master_, POLLIN, 0};
        const int r = poll(&p, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (r < 0 && errno == EINTR)
            continue;
        // Nothing more within the time, or the slave's side has gone.
        if (r <= 0 || !(p.revents & POLLIN))
            break;
    }
    return received_;
}

QByteArray PseudoTerminal::Take() {
    Drain();
    return std::exchange(received_, {});
}

void PseudoTerminal::HangUp() {
    if (master_ >= 0)
        close(master_);
    master_ = -1;
}
