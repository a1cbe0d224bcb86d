// Hand-overs between the engine's thread and the front end's, marked for ThreadSanitizer. Debian's Qt is
// not built for it, so the sanitizer cannot see the locks of Qt's event queue and would take every
// hand-over through it for a race. Marking them keeps it watching our own code. In other builds these do
// nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define OSTRAND_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OSTRAND_THREAD_SANITIZER 1
#endif
#endif

#ifdef OSTRAND_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace handoff {

#ifdef OSTRAND_THREAD_SANITIZER
inline char channel;
// After the work or report is built, before it goes into Qt's queue for another thread.
inline void Release() {
    __tsan_release(&channel);
}
// When it comes out of the queue on the other side, before it is read.
inline void Acquire() {
    __tsan_acquire(&channel);
}
#else
inline void Release() {}
inline void Acquire() {}
#endif

} // namespace handoff
