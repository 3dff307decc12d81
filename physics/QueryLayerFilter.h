#pragma once
// QueryLayerFilter: the filter every query of the physics layer puts on its kit query. A leaf
// passes when its filter word is not disabled and shares a layer bit with the query's word;
// groups and the no-pairs bit play no part in queries. Lives on the caller's stack for one query.
#include "host/kit/kit_query.h"
#include "physics/CollisionFilter.h"

// The query word of a layer mask: world 0's sixteen layers go to word bits 14-29 when any of
// them is set, otherwise world 1's twenty-six layers to bits 4-29. Group 0, bits 30/31 clear.
CollisionFilterWord QueryWordOfLayerMask(LayerMask mask);

// Both words enabled (bit 31 clear) and at least one layer bit in common.
bool QueryWordsShareLayer(CollisionFilterWord a, CollisionFilterWord b);

class QueryLayerFilter final : public kit::QueryFilter {
public:
    // Mode 0 judges by the words alone; mode 1 also passes only bodies whose kit flags share a
    // bit with `requiredFlags`.
    static constexpr int32_t kModeWords = 0;
    static constexpr int32_t kModeBodyFlags = 1;

    explicit QueryLayerFilter(CollisionFilterWord queryWord, int32_t mode = kModeWords, uint32_t requiredFlags = 0)
        : m_queryWord(queryWord), m_mode(mode), m_requiredFlags(requiredFlags)
    {
    }
    // The kit hands over the body's word, or the leaf shape's word for a body of group 0.
    bool IsHitEnabled(uint32_t word, uint64_t leafUserData) const override;
    bool IsBodyEnabled(uint32_t bodyFlags) const override;
    CollisionFilterWord QueryWord() const { return m_queryWord; }

private:
    CollisionFilterWord m_queryWord;
    int32_t m_mode;
    uint32_t m_requiredFlags;
};
