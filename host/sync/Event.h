#pragma once
// An event object: a flag threads wait on. A manual-reset event stays set until Reset() and
// releases every waiter; an auto-reset event releases one waiter and clears itself.
// Thread-safe; the owner keeps it alive until no thread waits on it.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace host {

// Wait time-out meaning "no limit".
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

class Event {
public:
    Event(bool manualReset, bool initiallySet);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // Waits up to timeoutMs (kWaitForever: no limit). Returns true when the event was set.
    bool Wait(uint32_t timeoutMs = kWaitForever);
    // True when set right now (an auto-reset event is not consumed by the question).
    bool IsSet() const;
    bool IsManualReset() const { return m_manualReset; }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    const bool m_manualReset;
    bool m_set;
};

}  // namespace host
