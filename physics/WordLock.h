#pragma once
// WordLock: the one-word lock of the physics layer's caches and pools. Bit 0 is the lock, bit 1
// says a thread sleeps on the word. A waiter spins, then yields, then sleeps on the word until
// the holder's unlock wakes it. Not recursive; any thread may unlock what another locked.
#include <atomic>
#include <cstdint>

class WordLock {
public:
    WordLock() = default;
    WordLock(const WordLock&) = delete;
    WordLock& operator=(const WordLock&) = delete;

    void Lock()
    {
        uint32_t expected = 0;
        if (!m_word.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            LockSlow();
    }
    bool TryLock()
    {
        uint32_t expected = 0;
        return m_word.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
    }
    void Unlock();
    bool IsLocked() const { return (m_word.load(std::memory_order_relaxed) & 1) != 0; }

private:
    void LockSlow();
    std::atomic<uint32_t> m_word{0};
};

// Holds a WordLock for a scope.
class WordLockScope {
public:
    explicit WordLockScope(WordLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~WordLockScope() { m_lock.Unlock(); }
    WordLockScope(const WordLockScope&) = delete;
    WordLockScope& operator=(const WordLockScope&) = delete;

private:
    WordLock& m_lock;
};
