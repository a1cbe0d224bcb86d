// Linked into the tests only in the ThreadSanitizer build. clang 14's sanitizer runtime intercepts clone()
// and fails a check of its own after the call ("tsan_rtl.cpp:234 ((!thr->slot)) != (0)"), which Qt's
// QProcess reaches through clone with CLONE_PIDFD: every test that starts modem-sim or ostrand-cli would
// die there. This passes clone straight to the C library; the child execs at once, so the sanitizer has
// nothing to watch in it.
#include <cstdarg>
#include <dlfcn.h>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto libcClone = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    va_list rest;
    va_start(rest, arg);
    void* parentTid = va_arg(rest, void*);
    void* tls = va_arg(rest, void*);
    void* childTid = va_arg(rest, void*);
    va_end(rest);
    return libcClone(fn, stack, flags, arg, parentTid, tls, childTid);
}
