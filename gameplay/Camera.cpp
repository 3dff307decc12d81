#include "gameplay/Camera.h"

#include <algorithm>
#include <cmath>

float Camera::GetAspect() const
{
    if (hasView && HasViewport())
        return viewport.width / viewport.height;
    if (HasViewport())
        return viewport.width / viewport.height;
    return kDefaultAspect;
}

void Camera::GetAxes(Vector3* forward, Vector3* side, Vector3* up) const
{
    WorldPosition::DirectionTo(forward, look.eye, look.target);
    // Screen right: +X for a camera looking along +Z with +Y up.
    Vector3::Normalized(side, Vector3::Cross(look.up, *forward));
    Vector3::Normalized(up, Vector3::Cross(*forward, *side));
}

bool Camera::ProjectToScreen(const Vector3& point, float* x, float* y) const
{
    if (!hasView || !HasViewport())
        return false;
    Vector3 forward, side, up;
    GetAxes(&forward, &side, &up);
    const Vector3 relative = point - look.eye.GetAbsolutePosition();
    const float depth = relative.Dot(forward);
    if (depth <= Vector3::kEpsilon)
        return false;
    const float scale = 1.0f / std::tan(verticalFov * 0.5f);
    const float ndcX = relative.Dot(side) * scale / (depth * GetAspect());
    const float ndcY = relative.Dot(up) * scale / depth;
    *x = viewport.x + (ndcX + 1.0f) * 0.5f * viewport.width;
    *y = viewport.y + (1.0f - ndcY) * 0.5f * viewport.height;
    return true;
}

bool Camera::ScreenRay(float x, float y, Vector3* origin, Vector3* direction) const
{
    if (!hasView)
        return false;
    Vector3 forward, side, up;
    GetAxes(&forward, &side, &up);
    const float tangent = std::tan(verticalFov * 0.5f);
    const float ndcX = 2.0f * x - 1.0f;
    const float ndcY = 1.0f - 2.0f * y;
    *origin = look.eye.GetAbsolutePosition();
    Vector3::Normalized(direction, forward + side * (ndcX * tangent * GetAspect()) + up * (ndcY * tangent));
    return true;
}

void Camera::AddModifier(CameraModifier* modifier)
{
    if (!HasModifier(modifier))
        m_modifiers.push_back(modifier);
}

void Camera::RemoveModifier(CameraModifier* modifier)
{
    m_modifiers.erase(std::remove(m_modifiers.begin(), m_modifiers.end(), modifier), m_modifiers.end());
}

bool Camera::HasModifier(const CameraModifier* modifier) const
{
    return std::find(m_modifiers.begin(), m_modifiers.end(), modifier) != m_modifiers.end();
}

CameraLook Camera::ModifiedLook() const
{
    CameraLook modified = look;
    for (CameraModifier* modifier : m_modifiers)
        modifier->Apply(modified);
    return modified;
}
