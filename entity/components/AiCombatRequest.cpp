#include "entity/components/AiCombatRequest.h"

#include <cmath>

#include "platform/core/ScalarMath.h"

namespace {

bool NearlyEqualLane(float a, float b)
{
    // NaN fails the comparison, as it should.
    return std::fabs(a - b) <= kNearlyZero;
}

}  // namespace

bool AiCombatRequest::Equals(const AiCombatRequest& a, const AiCombatRequest& b)
{
    for (int i = 0; i < 5; ++i) {
        if (a.values[i] != b.values[i]) {
            return false;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (a.bytes[i] != b.bytes[i]) {
            return false;
        }
    }
    if (a.position.sector != b.position.sector) {
        return false;
    }
    if (!NearlyEqualLane(a.position.local.x, b.position.local.x) || !NearlyEqualLane(a.position.local.y, b.position.local.y) ||
        !NearlyEqualLane(a.position.local.z, b.position.local.z)) {
        return false;
    }
    return a.value == b.value && a.tail[0] == b.tail[0] && a.tail[1] == b.tail[1];
}
