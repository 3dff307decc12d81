#pragma once
// RecentActionLog: the ids of the last 16 player actions that have a log line (rows of the log
// panel's table), oldest first. Combat and player code append an id each time such an action
// happens. Embedded by value in the player controller; main thread only.
#include <cstdint>

class RecentActionLog {
public:
    static constexpr uint64_t kCapacity = 16;

    RecentActionLog() = default;
    ~RecentActionLog() { m_count = 0; }

    // Appends the id (0 is never logged); when full, the oldest id is dropped first.
    void Add(uint32_t id);

    uint64_t Count() const { return m_count; }
    uint32_t At(uint64_t index) const { return index < m_count ? m_ids[index] : 0; }
    void Clear() { m_count = 0; }

private:
    uint64_t m_count = 0;
    uint32_t m_ids[kCapacity] = {};
};
