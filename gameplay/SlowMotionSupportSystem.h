#pragma once
// SlowMotionSupportSystem: slow-rate support of the slow-motion controller. One instance, created
// by the world-system builder and reached through g_slowMotionSupportSystem from then until the
// builder's destroy pass; its world-system operations do nothing yet. Main thread only.
#include <limits>

#include "game/world/WorldObject.h"

class SlowMotionSupportSystem : public WorldObject<SlowMotionSupportSystem> {
public:
    SlowMotionSupportSystem() = default;
    ~SlowMotionSupportSystem() override;

    // The two slow-rate limits; +infinity while no slow rate is requested.
    float RateLimit(int index) const { return m_rateLimits[index]; }

private:
    float m_rateLimits[2] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
};

extern SlowMotionSupportSystem* g_slowMotionSupportSystem;
