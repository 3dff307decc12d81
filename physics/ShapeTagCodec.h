#pragma once
// The physics layer's shape-tag decoding: which filter word and material a hit on a leaf of a
// shape reports. The world pair installs one PhysicsShapeTagCodec per world with the ids of
// the world's two materials. Read-only after creation: any thread.
#include "host/kit/kit_query.h"
#include "physics/CollisionFilter.h"

#include <cstdint>

namespace kit {
class Shape;
}

// What a query passes to the decoding: a non-zero selection asks for the second material.
struct ShapeTagQueryContext {
    uint32_t materialSelection = 0;
};

struct DecodedShapeTag {
    uint16_t material = 0;
    CollisionFilterWord filterWord = 0;
};

// Fills `out` for a hit on `leaf` (null: none) below `parent` (null: none) in `root`; the
// filter word is left as it was where no rule gives one.
void DecodeShapeTag(uint16_t firstMaterial, uint16_t secondMaterial, uint16_t tag, const ShapeTagQueryContext* context,
                    const kit::Shape* root, const kit::Shape* parent, const kit::Shape* leaf, DecodedShapeTag* out);

class PhysicsShapeTagCodec final : public kit::ShapeTagCodec {
public:
    PhysicsShapeTagCodec(uint16_t firstMaterial, uint16_t secondMaterial)
        : m_firstMaterial(firstMaterial), m_secondMaterial(secondMaterial)
    {
    }
    uint16_t FirstMaterial() const { return m_firstMaterial; }
    uint16_t SecondMaterial() const { return m_secondMaterial; }
    // The kit's form: a compound instance's tag alone names no leaf; the word stays.
    void Decode(uint16_t tag, uint32_t* word, uint64_t* userData) const override;

private:
    uint16_t m_firstMaterial;
    uint16_t m_secondMaterial;
};
