#pragma once
// WorldFilter: the physics layer's pair filter of a world: two bodies may collide when their
// filter words allow it (FilterWordsCollide), one pair at a time or a batch of pairs (kept in
// place and in order). The kit keeps bodies joined by a constraint apart before it asks.
// Stateless: any thread.
#include "host/kit/kit_query.h"
#include "host/kit/kit_world.h"

class WorldFilter final : public kit::CollisionFilter, public kit::PairFilter {
public:
    bool IsCollisionEnabled(uint32_t wordA, uint32_t wordB) const override;
    bool Accept(const kit::BodyPair& pair) const override;
};
