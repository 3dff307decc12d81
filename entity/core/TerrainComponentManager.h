#pragma once
// TerrainComponentManager: the manager of the terrain components (type 24, room for two), the
// terrain condition word (bits 0, 1 and 2, set and cleared by scripts and event timelines) and
// the two terrain frame phases. While all three conditions hold, the current render view's
// parameters carry flag 0x1000 and every terrain's second height field takes part in collision
// (layer 0 on); otherwise neither. While initialised, the streaming phase is the type's first
// frame step (the renderer's frame job) and the cache phase its second. Main thread, except the
// streaming phase, which the renderer's frame job runs.
#include <cstdint>

#include "entity/core/PooledComponentManager.h"
#include "entity/core/TerrainComponent.h"

class TerrainComponentManager final : public PooledComponentManager<TerrainComponent> {
public:
    static constexpr uint32_t kConditionBits = 3;
    static constexpr uint32_t kAllConditions = (1u << kConditionBits) - 1;
    static constexpr uint32_t kViewFlag = 0x1000;
    // Added to the streaming layer's larger radius.
    static constexpr float kStreamingMargin = 100.0f;

    using PooledComponentManager::PooledComponentManager;
    ~TerrainComponentManager() override;

    // The pool, then both frame steps.
    bool Initialize() override;
    void Release() override;

    // Sets or clears condition bit 0, 1 or 2 (others are ignored); only a change of "all three
    // set" reaches the view and the height fields.
    void SetCondition(bool set, uint32_t bit);
    uint32_t GetConditions() const { return m_conditions; }

    // The streaming phase: focus = the sector grid's override when it has a sector node, else its
    // world-0 streaming focus; radius = 100 + the larger radius of the first active streaming
    // layer (100 without one).
    void UpdateStreamingPhase();
    // The cache phase with the game frame's seconds.
    void ExpireCachePhase(float frameSeconds);

private:
    void ApplyConditions(bool all);
    void UnregisterFrameSteps();

    uint32_t m_conditions = 0;
    bool m_stepsRegistered = false;
};
