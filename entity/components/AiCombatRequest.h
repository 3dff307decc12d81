#pragma once
// AiCombatRequest: the request an AI combat component holds while its pending flag is set. Callers
// (scripts, AI tasks, entity flag-request sets) store theirs only when none is pending or the
// pending one differs, and withdraw or acknowledge a pending one only when it equals theirs. A
// plain value.
#include <cstdint>

#include "platform/scene/WorldPosition.h"

struct AiCombatRequest {
    uint32_t values[5] = {};
    uint8_t bytes[4] = {};
    uint32_t extra[3] = {};  // take no part in the comparison
    uint8_t extraByte = 0;
    uint16_t extraWord = 0;
    uint8_t extraByte2 = 0;
    WorldPosition position;
    uint32_t value = 0;
    uint8_t tail[2] = {};
    uint16_t trailing = 0;  // takes no part in the comparison

    // The five values, the four bytes, the position's sector node, its local x, y and z within
    // 1.1920929e-7 (a difference that is not a number is a difference), the value after it and
    // the two bytes after that.
    static bool Equals(const AiCombatRequest& a, const AiCombatRequest& b);
};
