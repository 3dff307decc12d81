#pragma once
// A counting semaphore with a maximum count. Release() adds to the count (refused when it would
// pass the maximum); Wait() takes one unit, waiting up to a time-out. Thread-safe.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "host/sync/Event.h"

namespace host {

class Semaphore {
public:
    Semaphore(int32_t initialCount, int32_t maximumCount);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds `count` units. Returns false (and changes nothing) when count is not positive or the
    // result would pass the maximum. previousCount, when given, receives the count before.
    bool Release(int32_t count = 1, int32_t* previousCount = nullptr);
    // Takes one unit; returns false on time-out.
    bool Wait(uint32_t timeoutMs = kWaitForever);
    int32_t Count() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_available;
    int32_t m_count;
    const int32_t m_maximum;
};

}  // namespace host
