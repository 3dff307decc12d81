#include "platform/scene/WorldPosition.h"

#include "platform/scene/SceneNode.h"

void WorldPosition::GetAbsolutePosition(const WorldPosition& position, Vector3* out)
{
    if (position.sector == nullptr) {
        *out = position.local;
        return;
    }
    const auto& m = position.sector->GetCachedWorldMatrix().m;
    const Vector3& p = position.local;
    out->x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
    out->y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
    out->z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
}

Vector3 WorldPosition::GetAbsolutePosition() const
{
    Vector3 out;
    GetAbsolutePosition(*this, &out);
    return out;
}

Vector3 WorldPosition::GetSectorOriginPlusOffset() const
{
    if (sector == nullptr) {
        return local;
    }
    const auto& m = sector->GetCachedWorldMatrix().m;
    return {m[3][0] + local.x, m[3][1] + local.y, m[3][2] + local.z};
}

void WorldPosition::DirectionTo(Vector3* out, const WorldPosition& from, const WorldPosition& to)
{
    Vector3 direction = to.GetAbsolutePosition() - from.GetAbsolutePosition();
    direction.Normalize();
    *out = direction;
}

void WorldPosition::SetWorldHeight(WorldPosition* position, float height)
{
    const Vector3 absolute = position->GetAbsolutePosition();
    position->local = position->local + kUpAxis * (height - absolute.y);
}

void WorldPosition::Offset(WorldPosition* out, const WorldPosition& a, const Vector3& v)
{
    const WorldPosition copy = a;
    *out = copy;
    out->local = copy.local + v;
}

void WorldPosition::Difference(Vector3* out, const WorldPosition& a, const WorldPosition& b)
{
    Vector3 sectors;
    if (a.sector != b.sector) {
        const float* pa = a.sector != nullptr ? a.sector->GetPosition() : nullptr;
        const float* pb = b.sector != nullptr ? b.sector->GetPosition() : nullptr;
        const Vector3 from = pa != nullptr ? Vector3{pa[0], pa[1], pa[2]} : Vector3{};
        const Vector3 to = pb != nullptr ? Vector3{pb[0], pb[1], pb[2]} : Vector3{};
        sectors = to - from;
    }
    *out = sectors + (b.local - a.local);
}
