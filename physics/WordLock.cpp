#include "physics/WordLock.h"

#include <thread>

namespace {
constexpr int kSpins = 128;
constexpr int kYields = 16;
constexpr uint32_t kLocked = 1;
constexpr uint32_t kSleeper = 2;
}  // namespace

void WordLock::Unlock()
{
    if ((m_word.exchange(0, std::memory_order_release) & kSleeper) != 0)
        m_word.notify_all();
}

void WordLock::LockSlow()
{
    for (int i = 0; i < kSpins + kYields; ++i) {
        uint32_t value = m_word.load(std::memory_order_relaxed);
        if ((value & kLocked) == 0 &&
            m_word.compare_exchange_weak(value, value | kLocked, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        if (i >= kSpins)
            std::this_thread::yield();
        else
            __builtin_ia32_pause();
    }
    for (;;) {
        uint32_t value = m_word.load(std::memory_order_relaxed);
        if ((value & kLocked) == 0) {
            // Woken sleepers take the lock with the sleeper bit kept: others may still sleep.
            if (m_word.compare_exchange_weak(value, value | kLocked | kSleeper, std::memory_order_acquire,
                                             std::memory_order_relaxed))
                return;
            continue;
        }
        if ((value & kSleeper) == 0 &&
            !m_word.compare_exchange_weak(value, value | kSleeper, std::memory_order_relaxed, std::memory_order_relaxed))
            continue;
        m_word.wait(value | kSleeper, std::memory_order_relaxed);
    }
}
