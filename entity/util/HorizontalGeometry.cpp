#include "entity/util/HorizontalGeometry.h"

#include "platform/scene/WorldPosition.h"

namespace {

struct PointXZ {
    float x;
    float z;
};

PointXZ WorldXZ(const WorldPosition& position)
{
    const Vector3 point = position.GetSectorOriginPlusOffset();
    return {point.x, point.z};
}

}  // namespace

float SegmentPointDistanceSqXZ(const WorldPosition& a, const WorldPosition& b, const WorldPosition& c)
{
    const PointXZ pa = WorldXZ(a), pb = WorldXZ(b), pc = WorldXZ(c);
    const float dx = pb.x - pa.x, dz = pb.z - pa.z;
    const float ex = pc.x - pa.x, ez = pc.z - pa.z;
    const float m = ex * dx + ez * dz;
    const float e2 = ex * ex + ez * ez;
    if (m <= 0.0f) {
        return e2;
    }
    const float d2 = dx * dx + dz * dz;
    if (m > d2) {
        const float fx = pc.x - pb.x, fz = pc.z - pb.z;
        return fx * fx + fz * fz;
    }
    return e2 - m * m / d2;
}

bool SegmentsCrossXZ(const WorldPosition& a, const WorldPosition& b, const WorldPosition& c, const WorldPosition& d)
{
    const PointXZ pa = WorldXZ(a), pb = WorldXZ(b), pc = WorldXZ(c), pd = WorldXZ(d);
    const float px = pb.x - pa.x, pz = pb.z - pa.z;
    const float qx = pd.x - pc.x, qz = pd.z - pc.z;
    const float sx = pc.x - pa.x, sz = pc.z - pa.z;
    const float den = qz * px - qx * pz;
    if (den == 0.0f) {
        return false;
    }
    const float u = (sx * qz - sz * qx) / den;
    const float v = (sx * pz - sz * px) / den;
    return u > 0.01f && u < 0.99f && v > 0.01f && v < 0.99f;
}
