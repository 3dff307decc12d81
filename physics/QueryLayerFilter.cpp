#include "physics/QueryLayerFilter.h"

CollisionFilterWord QueryWordOfLayerMask(LayerMask mask)
{
    const uint64_t layers = (mask & 0xFFFF) != 0 ? mask << 10 : mask >> 16;
    return static_cast<CollisionFilterWord>((layers & 0x3FFFFFF) << 4);
}

bool QueryWordsShareLayer(CollisionFilterWord a, CollisionFilterWord b)
{
    return ((a | b) & kFilterDisabled) == 0 && (a & b & kFilterLayerBits) != 0;
}

bool QueryLayerFilter::IsHitEnabled(uint32_t word, uint64_t /*leafUserData*/) const
{
    return QueryWordsShareLayer(m_queryWord, word);
}

bool QueryLayerFilter::IsBodyEnabled(uint32_t bodyFlags) const
{
    return m_mode != kModeBodyFlags || (bodyFlags & m_requiredFlags) != 0;
}
