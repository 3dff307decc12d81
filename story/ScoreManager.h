#pragma once
// ScoreManager: the scores. One instance, created by the world-system builder and reached through
// g_scoreManager from then until the builder's destroy pass; its world-system operations do nothing
// yet. Main thread only.
#include <cstdint>
#include <vector>

#include "game/world/WorldObject.h"

struct HitRecord;

// Hears the score counting stop, start and reset, and the hits of the player's character while
// the score counts.
class ScoreListener {
public:
    virtual void OnScoreStopped() {}
    virtual void OnScoreStarted() {}
    virtual void OnScoreReset() {}
    virtual void OnScoreHit(const HitRecord& hit) { (void)hit; }

protected:
    ~ScoreListener() = default;
};

class ScoreManager : public WorldObject<ScoreManager> {
public:
    ScoreManager() = default;
    ~ScoreManager() override;

    void AddListener(ScoreListener* listener) { m_listeners.push_back(listener); }
    void RemoveListener(ScoreListener* listener);

    bool IsCounting() const { return m_counting; }
    void StartCounting();
    void StopCounting();
    // Listeners hear of the reset; the counters go back to 0.
    void Reset();
    uint32_t GetCounter(uint32_t index) const { return m_counters[index]; }
    // A hit resolved on the player's character while the score counts: every listener hears of
    // it, and the hit counter grows while hits are recorded.
    void NotifyPlayerHit(const HitRecord& hit);
    void SetRecordingHits(bool on) { m_recordingHits = on; }
    bool IsRecordingHits() const { return m_recordingHits; }
    uint32_t GetHitCount() const { return m_hitCount; }
    void AddToCounter(uint32_t index, uint32_t value) { m_counters[index] += value; }
    // A scoring action of a kind with its argument while the score counts; the bonuses it earns
    // wait until FlushPendingBonuses.
    void NotifyAction(uint32_t kind, uint32_t argument)
    {
        m_lastActionKind = kind;
        m_lastActionArgument = argument;
        ++m_pendingBonuses;
    }
    void FlushPendingBonuses() { m_pendingBonuses = 0; ++m_flushes; }
    uint32_t GetLastActionKind() const { return m_lastActionKind; }
    uint32_t GetPendingBonusCount() const { return m_pendingBonuses; }
    uint32_t GetFlushCount() const { return m_flushes; }

private:
    static constexpr uint32_t kCounterCount = 8;
    std::vector<ScoreListener*> m_listeners;
    uint32_t m_counters[kCounterCount] = {};
    bool m_counting = false;
    bool m_recordingHits = false;
    uint32_t m_hitCount = 0;
    uint32_t m_lastActionKind = 0;
    uint32_t m_lastActionArgument = 0;
    uint32_t m_pendingBonuses = 0;
    uint32_t m_flushes = 0;
};

extern ScoreManager* g_scoreManager;
