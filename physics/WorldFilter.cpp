#include "physics/WorldFilter.h"

#include "physics/CollisionFilter.h"

bool WorldFilter::IsCollisionEnabled(uint32_t wordA, uint32_t wordB) const { return FilterWordsCollide(wordA, wordB); }

bool WorldFilter::Accept(const kit::BodyPair& pair) const { return FilterWordsCollide(pair.wordA, pair.wordB); }
