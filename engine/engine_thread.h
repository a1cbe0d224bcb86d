// Owns the link engine's thread: starts it with the engine on it, hands work to it in order, and ends it
// with the port closed on the thread that opened it. The engine's reports arrive on the owner's thread.
#pragma once

#include "engine/engine_reports.h"
#include "engine/link_engine.h"

#include <QThread>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>

class EngineThread {
public:
    EngineThread();
    ~EngineThread();
    EngineThread(const EngineThread&) = delete;
    EngineThread& operator=(const EngineThread&) = delete;

    // What the engine reports, emitted on the thread that made this object.
    EngineReports* reports() { return &reports_; }

    // Runs f(engine) on the engine's thread after everything posted before it; returns at once.
    void Post(std::function<void(LinkEngine&)> f) const;

    // The same, waiting for it and giving back its result. Blocks the caller until the engine has done
    // everything posted before: for the port probe, for shutting down and for tests.
    template <typename F> auto Call(F f) const -> std::invoke_result_t<F, LinkEngine&> {
        using R = std::invoke_result_t<F, LinkEngine&>;
        Q_ASSERT(QThread::currentThread() != &thread_);
        Waiter waiter;
        if constexpr (std::is_void_v<R>) {
            Post([&](LinkEngine& e) {
                f(e);
                e.FlushReports();
                waiter.Done();
            });
            waiter.Wait();
        } else {
            std::optional<R> result;
            Post([&](LinkEngine& e) {
                result.emplace(f(e));
                e.FlushReports();
                waiter.Done();
            });
            waiter.Wait();
            return std::move(*result);
        }
    }

private:
    // A plain mutex and condition, which ThreadSanitizer sees, rather than Qt's blocking connection.
    class Waiter {
    public:
        void Done() {
            std::lock_guard lock(mutex_);
            done_ = true;
            cv_.notify_one();
        }
        void Wait() {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return done_; });
        }

    private:
        std::mutex mutex_;
        std::condition_variable cv_;
        bool done_ = false;
    };

    EngineReports reports_;
    mutable QThread thread_;
    LinkEngine* engine_ = nullptr;
};
