// A piece of work handed to another thread's object through Qt's event queue. The work is built and
// marked as handed over before the event is posted (ThreadSanitizer cannot see the locks of Debian's
// Qt), and marked as taken over before it runs; nothing of it is copied by Qt on the way.
#pragma once

#include "engine/thread_handoff.h"

#include <QCoreApplication>
#include <QEvent>

#include <functional>

template <typename Target> class CrossThreadEvent final : public QEvent {
public:
    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    // Posts `work` to run on `target`'s thread, after everything posted to it before.
    static void Post(Target* target, std::function<void(Target&)> work) {
        auto* event = new CrossThreadEvent(std::move(work));
        handoff::Release();
        QCoreApplication::postEvent(target, event);
    }

    // In the target's event(): runs the work if the event is one of these. The event itself was built on
    // the other thread, so it is taken over before even its type is read.
    static bool Run(Target& target, QEvent* event) {
        handoff::Acquire();
        if (event->type() != EventType())
            return false;
        static_cast<CrossThreadEvent*>(event)->work_(target);
        return true;
    }

private:
    explicit CrossThreadEvent(std::function<void(Target&)> work)
        : QEvent(EventType()), work_(std::move(work)) {}

    std::function<void(Target&)> work_;
};
