#include "physics/MoverContact.h"
#include "physics/ShapeSweepRequests.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFlatCosine = 0.9998477f;        // 1 degree
constexpr float kSameSupportCosine = 0.998f;
constexpr float kTwoContactCosine = 0.9848077f;  // 10 degrees
constexpr float kMergeFaceCosine = 0.9914448f;   // 7.5 degrees
constexpr float kPlaneTolerance = 0.003f;

float SupportFacing(const MoverContact& c) { return c.feature.normal.Dot3(c.normal); }

bool SupportFlat(const MoverContact& c)
{
    const float d = SupportFacing(c);
    return d >= kFlatCosine || std::fabs(d - kFlatCosine) <= 1e-5f;
}

kit::Vec4 SupportUnit(kit::Vec4 v)
{
    kit::Vec4 n = v.Normalized3();
    n.w = 0.0f;
    return n;
}

void SupportToFront(MoverContact* contacts, int32_t index)
{
    std::rotate(contacts, contacts + index, contacts + index + 1);
}

float SupportPlaneDistance(const MoverContact& face, kit::Vec4 point)
{
    return std::fabs((point - face.feature.vertices[0]).Dot3(face.feature.normal));
}

// Two contacts that support the capsule together: one support on one plane, or nearly one
// point on nearly one face.
bool SupportPair(const MoverContact& a, const MoverContact& b)
{
    const bool onePlane = SameSupport(a, b, kSameSupportCosine) &&
                          a.feature.normal.Dot3(b.feature.normal) >= kFlatCosine &&
                          SupportPlaneDistance(a, a.point) <= kPlaneTolerance &&
                          SupportPlaneDistance(b, a.point) <= kPlaneTolerance &&
                          SupportPlaneDistance(a, b.point) <= kPlaneTolerance &&
                          SupportPlaneDistance(b, b.point) <= kPlaneTolerance;
    const bool onePoint = (a.point - b.point).Length3() <= kPlaneTolerance &&
                          (a.shapeCentre - b.shapeCentre).Length3() <= 0.03f &&
                          a.feature.normal.Dot3(b.feature.normal) >= kMergeFaceCosine;
    return onePlane || onePoint;
}

uint8_t SupportTwoContacts(MoverContact* contacts)
{
    MoverContact& first = contacts[0];
    const MoverContact& second = contacts[1];
    if (SupportFlat(first))
        return 0;
    if (SupportFlat(second)) {
        if (SupportFacing(first) < kTwoContactCosine) {
            SupportToFront(contacts, 1);
            return 0;
        }
        if (second.normal.Dot3(first.feature.normal) > SupportFacing(first)) {
            first.normal = second.normal;
            return 0;
        }
        return 1;
    }
    first.normal = second.feature.normal.y > first.feature.normal.y ? second.feature.normal : first.feature.normal;
    return 1;
}

}  // namespace

uint8_t AnalyseCapsuleSupport(const CapsuleCastRequest& request, MoverContact* contacts, int32_t count)
{
    if (count <= 0)
        return 1;
    MoverContact& first = contacts[0];
    if (request.supportAnalysis == 0) {
        uint8_t flag = SupportFlat(first) ? 0 : 1;
        if (count >= 2 && SameSupport(first, contacts[1], kSameSupportCosine)) {
            first.normal = SupportUnit(first.normal + contacts[1].normal);
            flag = 1;
        }
        return flag;
    }
    if (SupportFlat(first))
        return 0;
    if (request.sixContacts != 0) {
        // The first flat contact at the first one's height, else the best-facing one there.
        int32_t best = 0;
        for (int32_t i = 1; i < count && std::fabs(contacts[i].point.y - first.point.y) <= request.sixContactTolerance;
             ++i) {
            if (SupportFlat(contacts[i])) {
                SupportToFront(contacts, i);
                return 0;
            }
            if (SupportFacing(contacts[i]) > SupportFacing(contacts[best]))
                best = i;
        }
        SupportToFront(contacts, best);
        return 1;
    }
    if (count == 1)
        return 1;
    if (count == 2)
        return SupportTwoContacts(contacts);
    for (int32_t i = 1; i + 1 < count; ++i) {
        if (std::fabs(contacts[i].point.y - first.point.y) > request.contactTolerance)
            return i == 1 ? 1 : SupportTwoContacts(contacts);
        MoverContact& a = contacts[i];
        const MoverContact& b = contacts[i + 1];
        if (SupportPair(a, b)) {
            a.point = (a.point + b.point) * 0.5f;
            a.point.w = 1.0f;
            a.shapeCentre = (a.shapeCentre + b.shapeCentre) * 0.5f;
            a.shapeCentre.w = 1.0f;
            a.normal = SupportUnit(a.normal + b.normal);
            SupportToFront(contacts, i);
            return 0;
        }
    }
    return SupportTwoContacts(contacts);
}
