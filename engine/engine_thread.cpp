// Start and end of the engine's thread, and work handed to it.
#include "engine/engine_thread.h"

#include "engine/cross_thread_event.h"

EngineThread::EngineThread() {
    thread_.setObjectName(QStringLiteral("link"));
    engine_ = new LinkEngine(&reports_);
    engine_->moveToThread(&thread_);
    // The thread's last touch of the engine is handed over to whoever waits for its end.
    QObject::connect(&thread_, &QThread::finished, [] { handoff::Release(); });
    thread_.start();
    // The port and the watchdog are made on the engine's thread, which must own them.
    Call([](LinkEngine& e) { e.Start(); });
}

EngineThread::~EngineThread() {
    QThread* owner = QThread::currentThread();
    Call([owner](LinkEngine& e) { e.Stop(owner); });
    thread_.quit();
    thread_.wait();
    handoff::Acquire();
    delete engine_;
}

void EngineThread::Post(std::function<void(LinkEngine&)> f) const {
    CrossThreadEvent<LinkEngine>::Post(engine_, std::move(f));
}
