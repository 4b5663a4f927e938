#pragma once

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define ORVALIS_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVALIS_THREAD_SANITIZER 1
#endif
#endif

#ifdef ORVALIS_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

// What one thread did before handOver(key) is seen by a thread after its takeOver(key) for the same key, when the
// program orders the two by means ThreadSanitizer cannot see. Nothing without ThreadSanitizer.
inline void handOver([[maybe_unused]] const void* key) {
#ifdef ORVALIS_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(key));
#endif
}

inline void takeOver([[maybe_unused]] const void* key) {
#ifdef ORVALIS_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(key));
#endif
}

// A function handed to another thread as a queued call (QMetaObject::invokeMethod with a queued or blocking
// connection). Qt's event queue orders the sending thread's work before the call, but it does so with locks inside
// Qt, which ThreadSanitizer cannot see unless Qt itself is built with it: every capture of the function would then
// be reported as a race. The wrapper states that ordering to ThreadSanitizer, for this function only: what was built
// before the call was queued is seen by the thread that runs it or drops it. Without ThreadSanitizer it is just the
// function.
template <typename F>
class CrossThreadCall {
public:
    explicit CrossThreadCall(F fn)
        : m_fn(std::move(fn)) {
        published();
    }
    // Qt moves the function into the queued call it allocates; the last move happens before the call is queued.
    CrossThreadCall(CrossThreadCall&& other)
        : m_fn(std::move(other.m_fn)) {
        published();
    }
    CrossThreadCall(const CrossThreadCall&) = delete;
    CrossThreadCall& operator=(const CrossThreadCall&) = delete;
    CrossThreadCall& operator=(CrossThreadCall&&) = delete;
    // Qt frees the queued call on whichever thread lets it go last: the sender, after queueing it, or the receiver,
    // after running it or when the receiver is gone.
    ~CrossThreadCall() { received(); }

    void operator()() {
        received();
        m_fn();
        published();
    }

private:
    void published() { handOver(this); }
    void received() { takeOver(this); }

    F m_fn;
};

// Wraps fn for a queued call to another thread.
template <typename F>
CrossThreadCall<F> crossThread(F fn) {
    return CrossThreadCall<F>(std::move(fn));
}
