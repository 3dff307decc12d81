#pragma once
// ThreadPoolWait: runs a callback when an event is set, on a thread of its own (the stand-in for
// a wait object of the system thread pool). Arming is one-shot: once the event is set (or the
// time-out passes) the callback runs once and the wait is disarmed; the callback may arm it again.
// One callback runs at a time per wait object.
//
// Owned by its creator. Set, WaitForCallbacks and the destructor may be called from any thread
// except that WaitForCallbacks and the destructor must not be called from inside the callback.
#include "host/sync/Event.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace host {

class ThreadPoolWait {
public:
    // `timedOut` is true when the armed time-out passed before the event was set.
    using Callback = void (*)(void* context, ThreadPoolWait* wait, bool timedOut);

    ThreadPoolWait(Callback callback, void* context);
    // Disarms, waits for a running callback and ends the thread.
    ~ThreadPoolWait();
    ThreadPoolWait(const ThreadPoolWait&) = delete;
    ThreadPoolWait& operator=(const ThreadPoolWait&) = delete;

    // Arms the wait on `event` (timeoutMs kWaitForever: no time-out); null disarms it. Arming
    // again replaces the earlier arming. The event must outlive the arming.
    void Set(Event* event, uint32_t timeoutMs = kWaitForever);
    // Waits until no callback runs; with cancelPending the wait is also disarmed first, so no
    // new callback starts, and the thread no longer touches the event it was armed on.
    void WaitForCallbacks(bool cancelPending);
    bool IsArmed() const;
    // Callbacks run so far (for tests and reports).
    uint64_t CallbackCount() const;

private:
    void ThreadMain();

    Callback m_callback;
    void* m_context;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Event* m_event = nullptr;
    Event* m_waitingOn = nullptr;  // the event the thread is inside a wait on, if any
    uint32_t m_timeoutMs = kWaitForever;
    uint64_t m_generation = 0;  // bumped by every Set, so a waiting thread sees a new arming
    bool m_running = false;
    bool m_stop = false;
    uint64_t m_callbacks = 0;
    std::thread m_thread;
};

}  // namespace host
