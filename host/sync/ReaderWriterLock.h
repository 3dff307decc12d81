#pragma once
// A reader/writer lock: many shared holders or one exclusive holder. Not recursive.
#include <shared_mutex>

namespace host {

class ReaderWriterLock {
public:
    ReaderWriterLock() = default;
    ReaderWriterLock(const ReaderWriterLock&) = delete;
    ReaderWriterLock& operator=(const ReaderWriterLock&) = delete;

    void LockShared() { m_mutex.lock_shared(); }
    bool TryLockShared() { return m_mutex.try_lock_shared(); }
    void UnlockShared() { m_mutex.unlock_shared(); }
    void LockExclusive() { m_mutex.lock(); }
    bool TryLockExclusive() { return m_mutex.try_lock(); }
    void UnlockExclusive() { m_mutex.unlock(); }

    // Standard lock names so std::unique_lock / std::shared_lock work on it.
    void lock() { LockExclusive(); }
    bool try_lock() { return TryLockExclusive(); }
    void unlock() { UnlockExclusive(); }
    void lock_shared() { LockShared(); }
    bool try_lock_shared() { return TryLockShared(); }
    void unlock_shared() { UnlockShared(); }

private:
    std::shared_mutex m_mutex;
};

}  // namespace host
