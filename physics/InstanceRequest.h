#pragma once
// InstanceRequest: what a body asks a collision resource for: the scale of the instance, the
// 32-bit request value (the filter word of the caller's shape user data) and one collision filter
// per filter slot of the resource's children. The key of the instance cache: two requests are
// equal when their scales agree within 1e-7 per axis, their values are equal, their tables have
// the same length and every pair of table entries packs to the same CollisionFilterWord (bits
// that the packing drops do not tell requests apart). Hashed by its scale. A plain value.
#include "physics/CollisionFilter.h"

#include <cstdint>
#include <vector>

struct BodyShapeDesc;

struct InstanceRequest {
    static constexpr float kScaleTolerance = 1e-7f;

    float scale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t value = 0;
    std::vector<CollisionFilter> table;
    float hashPoint[3] = {1.0f, 1.0f, 1.0f};

    // The request of a resource body description (kind 7): its scale, `value` and its filter
    // table; false (nothing changed) when the description has no table or a count of 0 or less.
    static bool FromDesc(const BodyShapeDesc& desc, uint32_t value, InstanceRequest* out);
    bool Equals(const InstanceRequest& other) const;
};
