#pragma once
// A small reader/writer lock for short holds on hot paths (allocator tables): one atomic word,
// a short spin, then a wait on the word. Not recursive; writers may wait behind a stream of
// readers, so it suits locks held for a few instructions, not across I/O.
#include <atomic>
#include <cstdint>

namespace host {

class SlimReaderWriterLock {
public:
    SlimReaderWriterLock() = default;
    SlimReaderWriterLock(const SlimReaderWriterLock&) = delete;
    SlimReaderWriterLock& operator=(const SlimReaderWriterLock&) = delete;

    void LockExclusive()
    {
        uint32_t expected = 0;
        if (m_state.compare_exchange_weak(expected, kWriter, std::memory_order_acquire))
            return;
        LockExclusiveSlow();
    }
    bool TryLockExclusive()
    {
        uint32_t expected = 0;
        return m_state.compare_exchange_strong(expected, kWriter, std::memory_order_acquire);
    }
    void UnlockExclusive()
    {
        m_state.store(0, std::memory_order_release);
        m_state.notify_all();
    }
    void LockShared()
    {
        uint32_t s = m_state.load(std::memory_order_relaxed);
        if (!(s & kWriter) && m_state.compare_exchange_weak(s, s + 1, std::memory_order_acquire))
            return;
        LockSharedSlow();
    }
    bool TryLockShared()
    {
        uint32_t s = m_state.load(std::memory_order_relaxed);
        return !(s & kWriter) && m_state.compare_exchange_strong(s, s + 1, std::memory_order_acquire);
    }
    void UnlockShared()
    {
        if (m_state.fetch_sub(1, std::memory_order_release) == 1)
            m_state.notify_all();
    }

    // Standard lock names so std::unique_lock / std::shared_lock work on it.
    void lock() { LockExclusive(); }
    bool try_lock() { return TryLockExclusive(); }
    void unlock() { UnlockExclusive(); }
    void lock_shared() { LockShared(); }
    bool try_lock_shared() { return TryLockShared(); }
    void unlock_shared() { UnlockShared(); }

private:
    static constexpr uint32_t kWriter = 0x80000000u;
    void LockExclusiveSlow();
    void LockSharedSlow();

    std::atomic<uint32_t> m_state{0};
};

}  // namespace host
