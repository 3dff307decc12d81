#pragma once
// SpinLock: the lock of a job worker's queues. Held for a few list operations at a time, so a
// waiter spins with processor pauses and only yields its time slice when the holder was
// descheduled. Not recursive. Any thread may take it.
#include <atomic>
#include <thread>

#include "host/cpu/CpuPause.h"

class SpinLock {
public:
    void lock() {
        // Usually free: one exchange asks for the line for writing at once, where a read first
        // would fetch it for reading and then again for the write.
        if (!m_locked.exchange(true, std::memory_order_acquire)) {
            return;
        }
        for (uint32_t spins = 0;; ++spins) {
            if (!m_locked.load(std::memory_order_relaxed) && !m_locked.exchange(true, std::memory_order_acquire)) {
                return;
            }
            if (spins < 64) {
                host::PauseProcessor();
            } else {
                std::this_thread::yield();
            }
        }
    }
    bool try_lock() { return !m_locked.load(std::memory_order_relaxed) && !m_locked.exchange(true, std::memory_order_acquire); }
    void unlock() { m_locked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_locked{false};
};

// Takes the lock for one scope.
class SpinLockScope {
public:
    explicit SpinLockScope(SpinLock& lock) : m_lock(lock) { m_lock.lock(); }
    ~SpinLockScope() { m_lock.unlock(); }
    SpinLockScope(const SpinLockScope&) = delete;
    SpinLockScope& operator=(const SpinLockScope&) = delete;

private:
    SpinLock& m_lock;
};
