#pragma once
// BodyOwnerRecord: what the world system keeps per kit body, so that a hit on the body can be
// traced back to the object that made it: the owner's key, the owner (the body interface that
// registered the body, with its kind) and a user value (the collision resource of a body whose
// shape came from one, else 0).
#include <cstdint>

// 64-bit key an owner gives each of its bodies.
using BodyKey = uint64_t;

// Who registered a body: the owning object and its kind (1 = a physics body interface).
struct BodyOwnerDescriptor {
    void* owner = nullptr;
    uint8_t kind = 0;
};

struct BodyOwnerRecord {
    BodyKey key = 0;
    BodyOwnerDescriptor descriptor;
    uint64_t userValue = 0;
};
