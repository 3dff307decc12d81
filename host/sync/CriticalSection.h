#pragma once
// A recursive lock: the owning thread may enter again and must leave as often as it entered.
// The system re-enters its locks on one thread, so this is never a plain mutex.
#include <mutex>

namespace host {

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { m_mutex.lock(); }
    bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

    // Standard lock names so std::lock_guard / std::unique_lock work on it.
    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex m_mutex;
};

// Enters on construction, leaves on destruction.
class CriticalSectionScope {
public:
    explicit CriticalSectionScope(CriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~CriticalSectionScope() { m_section.Leave(); }
    CriticalSectionScope(const CriticalSectionScope&) = delete;
    CriticalSectionScope& operator=(const CriticalSectionScope&) = delete;

private:
    CriticalSection& m_section;
};

}  // namespace host
