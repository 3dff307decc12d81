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
    // The counters of the player's stance chains: every step, the longest chain and the steps
    // taken while the window of the previous one was open.
    static constexpr uint32_t kChainStepCounter = 129;
    static constexpr uint32_t kLongestChainCounter = 130;
    static constexpr uint32_t kChainedStepCounter = 131;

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
    // One step of a stance chain: counter 129 grows by 1. With `chain`, the chain grows (it
    // starts again at 1 when the window of its previous step has closed), counter 130 rises to
    // it when it is longer, counter 131 grows by 1 while that window was still open, and the
    // three-second window starts again.
    void RecordCounterChain(bool chain);
    uint32_t GetChainLength() const { return m_chainLength; }
    // The checkpoint the play last returned to (0: none).
    void SetCheckpointId(int32_t id) { m_checkpointId = id; }
    int32_t GetCheckpointId() const { return m_checkpointId; }

private:
    int32_t m_counters[kCounterCount] = {};
    bool m_countingAllowed = true;
    int32_t m_checkpointId = 0;
    uint32_t m_chainLength = 0;
    bool m_chainWindowOpen = false;
    int64_t m_chainWindowStart = 0;
};

extern PlayStatistics* g_playStatistics;
