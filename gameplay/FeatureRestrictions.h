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
    // Restriction bits 0 to 63; a feature is allowed while its bit is clear. Bits past 63 are
    // never set.
    bool IsRestrictionSet(uint32_t bit) const { return bit < 64 && ((m_bits >> bit) & 1) != 0; }
    bool IsFeatureAllowed(uint32_t feature) const { return !IsRestrictionSet(feature); }
    void SetRestriction(uint32_t bit, bool on)
    {
        if (bit < 64) {
            m_bits = on ? (m_bits | (uint64_t(1) << bit)) : (m_bits & ~(uint64_t(1) << bit));
        }
    }

private:
    uint64_t m_bits = 0;
};

extern FeatureRestrictions* g_featureRestrictions;
