#pragma once
// PlayStatistics: the play-statistics counters, 32-bit words by index (some hold a float). One
// instance, created by the world-system builder and reached through g_playStatistics from then
// until the builder's destroy pass; its world-system operations do nothing yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class PlayStatistics : public WorldObject<PlayStatistics> {
public:
    static constexpr uint32_t kCounterCount = 256;
    static constexpr int32_t kCounterLimit = 9999999;

    PlayStatistics() = default;
    ~PlayStatistics() override;

    // Adds n while counting is allowed, saturating at 9999999; an index out of range changes
    // nothing.
    void AddToCounter(uint32_t index, int32_t n);
    int32_t GetCounter(uint32_t index) const { return index < kCounterCount ? m_counters[index] : 0; }
    void SetCounter(uint32_t index, int32_t value);
    float GetCounterFloat(uint32_t index) const;
    void SetCounterFloat(uint32_t index, float value);
    void SetCountingAllowed(bool allowed) { m_countingAllowed = allowed; }
    // The checkpoint the play last returned to (0: none).
    void SetCheckpointId(int32_t id) { m_checkpointId = id; }
    int32_t GetCheckpointId() const { return m_checkpointId; }

private:
    int32_t m_counters[kCounterCount] = {};
    bool m_countingAllowed = true;
    int32_t m_checkpointId = 0;
};

extern PlayStatistics* g_playStatistics;
