// The handlers do nothing but hand the signal's number to the event loop: on POSIX through a pipe the
// loop watches (the self-pipe trick), on Windows through a queued call from the console's own thread.
#include "cli/stop_signals.h"

#include <atomic>
#include <csignal>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

#ifdef Q_OS_UNIX
int stopPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int signal) {
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &number, 1);
    errno = saved;
}
#endif

#ifdef Q_OS_WIN
std::atomic<StopSignals*> receiver{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const int signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    if (StopSignals* r = receiver.load()) {
        // Called on a thread of the console's: the loop's thread emits.
        QMetaObject::invokeMethod(
            r, [r, signal] { emit r->stopRequested(signal); }, Qt::QueuedConnection);
        return TRUE;
    }
    return FALSE;
}
#endif

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
#ifdef Q_OS_UNIX
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char number = 0;
        while (::read(stopPipe[0], &number, 1) == 1)
            emit stopRequested(number);
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ok_ = true;
#elif defined(Q_OS_WIN)
    receiver.store(this);
    ok_ = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
#endif
}

StopSignals::~StopSignals() {
#ifdef Q_OS_UNIX
    if (!ok_)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::close(stopPipe[0]);
    ::close(stopPipe[1]);
    stopPipe[0] = stopPipe[1] = -1;
#elif defined(Q_OS_WIN)
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    receiver.store(nullptr);
#endif
}
