// A pseudo-terminal whose master side plays the modem: the code under test opens the slave by its path.
#pragma once

#include "support/wire.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

class PtyModem {
public:
    PtyModem() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        const char* name = ::ptsname(master_);
        if (name)
            slavePath_ = QString::fromLocal8Bit(name);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyModem() { HangUp(); }
    PtyModem(const PtyModem&) = delete;
    PtyModem& operator=(const PtyModem&) = delete;

    bool IsValid() const { return master_ >= 0 && !slavePath_.isEmpty(); }
    const QString& SlavePath() const { return slavePath_; }

    // What the modem sends; only bytes written while the slave is open reach it.
    bool Send(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            if (n > 0)
                done += n;
            else
                WaitWritable();
        }
        return true;
    }

    // Everything the host has sent so far, accumulated; Drain() picks up what arrived since the last call.
    const QByteArray& Drain() {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                break;
            received_.append(buf, n);
        }
        return received_;
    }
    // Waits up to timeoutMs for at least count bytes from the host without running any event loop.
    const QByteArray& DrainBlocking(qsizetype count, int timeoutMs) {
        pollfd p{master_, POLLIN, 0};
        while (Drain().size() < count && ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN)) {
        }
        return received_;
    }
    QByteArray Take() {
        Drain();
        QByteArray all;
        all.swap(received_);
        return all;
    }

    // The modem side goes away (an unplugged adapter): the slave hangs up.
    void HangUp() {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    void WaitWritable() {
        pollfd p{master_, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }

    int master_ = -1;
    QString slavePath_;
    QByteArray received_;
};

