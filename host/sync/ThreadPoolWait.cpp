#include "host/sync/ThreadPoolWait.h"

#include <chrono>

namespace host {

namespace {
// How often a thread waiting on an event looks for a disarm or a new arming. The event itself
// wakes it at once; this only bounds how long a disarm waits for the thread to notice.
constexpr uint32_t kPoolWaitSliceMs = 5;
}  // namespace

ThreadPoolWait::ThreadPoolWait(Callback callback, void* context) : m_callback(callback), m_context(context)
{
    m_thread = std::thread([this] { ThreadMain(); });
}

ThreadPoolWait::~ThreadPoolWait()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_event = nullptr;
        ++m_generation;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void ThreadPoolWait::Set(Event* event, uint32_t timeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_event = event;
        m_timeoutMs = timeoutMs;
        ++m_generation;
    }
    m_changed.notify_all();
}

void ThreadPoolWait::WaitForCallbacks(bool cancelPending)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (cancelPending) {
        m_event = nullptr;
        ++m_generation;
        m_changed.notify_all();
        // The thread may still be inside a wait on the old event: once we return the caller
        // may destroy it.
        m_changed.wait(lock, [this] { return m_waitingOn == nullptr; });
    }
    m_changed.wait(lock, [this] { return !m_running; });
}

bool ThreadPoolWait::IsArmed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_event != nullptr;
}

uint64_t ThreadPoolWait::CallbackCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callbacks;
}

void ThreadPoolWait::ThreadMain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_event != nullptr; });
        if (m_stop) return;
        Event* event = m_event;
        const uint64_t generation = m_generation;
        const uint32_t timeout = m_timeoutMs;
        const auto start = std::chrono::steady_clock::now();
        bool fired = false;
        bool timedOut = false;
        m_waitingOn = event;
        lock.unlock();
        for (;;) {
            if (event->Wait(kPoolWaitSliceMs)) {
                fired = true;
                break;
            }
            std::lock_guard<std::mutex> check(m_mutex);
            if (m_generation != generation) break;  // disarmed or armed anew
            if (timeout != kWaitForever &&
                std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeout)) {
                timedOut = true;
                break;
            }
        }
        lock.lock();
        m_waitingOn = nullptr;
        m_changed.notify_all();
        if (m_generation != generation && fired) {
            // The signal arrived as the arming changed: it belongs to nobody here, so it is put
            // back for whoever waits on the event next.
            event->Set();
            continue;
        }
        if (!fired && !timedOut) continue;
        m_event = nullptr;  // one-shot: the callback arms again when it wants more
        m_running = true;
        ++m_callbacks;
        lock.unlock();
        m_callback(m_context, this, timedOut);
        lock.lock();
        m_running = false;
        m_changed.notify_all();
    }
}

}  // namespace host
