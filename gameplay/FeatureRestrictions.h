#pragma once
// FeatureRestrictions: the feature restriction bits. One instance, created by the world-system
// builder and reached through g_featureRestrictions from then until the builder's destroy pass; its
// world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

#include <cstdint>

class FeatureRestrictions : public WorldObject<FeatureRestrictions> {
public:
    FeatureRestrictions() = default;
    ~FeatureRestrictions() override;

    // The 64 restriction bits of the user's condition.
    uint64_t Bits() const { return m_bits; }
    void SetBits(uint64_t bits) { m_bits = bits; }

private:
    uint64_t m_bits = 0;
};

extern FeatureRestrictions* g_featureRestrictions;
