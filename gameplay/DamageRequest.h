#pragma once
// DamageRequest: a request the damage code applies to a character outside a hit (kind 29: a
// reaction with its value), with the attack row, the push direction and the direction it came
// from. A plain value.
#include <cstdint>

#include "platform/core/Vector3.h"

struct DataRow;

struct DamageRequest {
    static constexpr uint32_t kReaction = 29;
    uint32_t kind = 0;
    uint32_t value = 0;
    const DataRow* attackRow = nullptr;
    Vector3 pushDirection;
    Vector3 sourceDirection;
};
