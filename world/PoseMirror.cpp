#include "world/PoseMirror.h"

void PoseMirror(Vector3* position, Quaternion* orientation, const Vector3& axisSigns)
{
    // Half turns about X, Y and Z.
    static constexpr Quaternion kHalfTurns[3] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
    float* components[3] = {&position->x, &position->y, &position->z};
    const float signs[3] = {axisSigns.x, axisSigns.y, axisSigns.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (!(signs[axis] < 0.0f)) {
            continue;
        }
        *components[axis] = -*components[axis];
        for (int other = 0; other < 3; ++other) {
            if (other != axis) {
                orientation->PreMultiply(kHalfTurns[other]);
            }
        }
    }
}
