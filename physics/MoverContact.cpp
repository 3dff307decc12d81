#include "physics/MoverContact.h"

#include "physics/PhysicsGeometry.h"

#include <cmath>

namespace {

constexpr float kOneDegreeCosine = 0.9998477f;
constexpr float kFeatureTolerance = 0.003f;

float Distance3(kit::Vec4 a, kit::Vec4 b) { return (a - b).Length3(); }

bool VerticesMatch(const MoverContact& a, const int* indicesA, const MoverContact& b, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!(Distance3(a.feature.vertices[indicesA[i]], b.feature.vertices[i]) <= kFeatureTolerance))
            return false;
    }
    return true;
}

}  // namespace

bool IsWalkableEdge(const MoverContact& contact, float limitDegrees)
{
    const float dot = contact.feature.normal.Dot3(contact.normal);
    if (dot >= kOneDegreeCosine || std::fabs(dot - kOneDegreeCosine) <= 0.00001f)
        return false;
    const float y = std::fmax(-1.0f, std::fmin(1.0f, contact.feature.normal.y));
    const float degrees = std::acos(y) * 57.29578f;
    return degrees < limitDegrees;
}

bool SameFeaturePlane(const MoverContact& a, const MoverContact& b)
{
    if (!(a.feature.normal.Dot3(b.feature.normal) >= kOneDegreeCosine))
        return false;
    // a's first vertex against b's plane, b's first vertex against a's plane.
    const float aToB = (a.feature.vertices[0] - b.feature.vertices[0]).Dot3(b.feature.normal);
    const float bToA = (b.feature.vertices[0] - a.feature.vertices[0]).Dot3(a.feature.normal);
    return std::fabs(aToB - bToA) < kFeatureTolerance;
}

bool SameFeature(const MoverContact& a, const MoverContact& b)
{
    static const int kIdentity[4] = {0, 1, 2, 3};
    static const int kFirstHalf[3] = {0, 1, 2};
    static const int kSecondHalf[3] = {0, 2, 3};
    if (a.feature.vertexCount == b.feature.vertexCount)
        return a.feature.vertexCount >= 0 && a.feature.vertexCount <= 4 && VerticesMatch(a, kIdentity, b, a.feature.vertexCount);
    const MoverContact* quad = a.feature.vertexCount == 4 ? &a : &b;
    const MoverContact* triangle = a.feature.vertexCount == 4 ? &b : &a;
    if (quad->feature.vertexCount != 4 || triangle->feature.vertexCount != 3)
        return false;
    return VerticesMatch(*quad, kFirstHalf, *triangle, 3) || VerticesMatch(*quad, kSecondHalf, *triangle, 3);
}

bool FindVertexAtContact(const MoverContact& contact, int32_t* index, kit::Vec4* vertex)
{
    for (int32_t i = 0; i < contact.feature.vertexCount && i < 4; ++i) {
        if (Distance3(contact.feature.vertices[i], contact.point) <= 0.01f) {
            *index = i;
            *vertex = contact.feature.vertices[i];
            return true;
        }
    }
    return false;
}

bool SameSupport(const MoverContact& a, const MoverContact& b, float cosineLimit)
{
    return Distance3(a.shapeCentre, b.shapeCentre) <= 0.03f && a.normal.Dot3(b.normal) >= cosineLimit;
}

bool MoverContact::GetEdge(int32_t i, kit::Vec4* a, kit::Vec4* b) const
{
    const int32_t n = feature.vertexCount;
    if ((n != 3 && n != 4) || i < 0 || i >= n)
        return false;
    *a = feature.vertices[i];
    *b = feature.vertices[(i + 1) % n];
    return true;
}

bool MoverContact::LineCrossesFeature(const Segment& line) const
{
    if (!line.valid || (feature.vertexCount != 3 && feature.vertexCount != 4))
        return false;
    const kit::Vec4* v = feature.vertices;
    if (LineThroughTriangle(v[0], v[1], v[2], line))
        return true;
    return feature.vertexCount == 4 && LineThroughTriangle(v[0], v[2], v[3], line);
}

bool ContactExcludedBySwitches(const MoverContact& contact, bool excludeEdgeOn, bool excludeSteep)
{
    constexpr float kSinOneDegree = 0.017452406f;
    if (excludeEdgeOn && contact.feature.normal.Dot3(contact.normal) < kSinOneDegree)
        return true;
    return excludeSteep && contact.feature.normal.y < kSinOneDegree;
}

bool RepeatsEarlierContact(const MoverContact* contacts, int32_t kept, const MoverContact& candidate)
{
    constexpr float kSameDistance = 2.9802322e-6f;
    for (int32_t j = kept - 1; j >= 0; --j) {
        if (!(std::fabs(contacts[j].distance - candidate.distance) <= kSameDistance))
            break;
        if (SameFeature(contacts[j], candidate))
            return true;
    }
    return false;
}
