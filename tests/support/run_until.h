// Waiting in tests the way the program waits: in a running event loop.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the event loop until `done` holds or `timeoutMs` has passed. QTest::qWaitFor sleeps 10 ms between
// rounds of events, so every poll would wait that long for its answer and the modem would poll again in
// the meantime; this loop answers each poll as it comes, as the program's own loop does. `done` is checked
// every `checkMs`.
inline bool RunUntil(const std::function<bool()>& done, int timeoutMs, int checkMs = 5) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(checkMs);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}
