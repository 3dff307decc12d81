#include "render/RenderObject.h"

#include <cmath>

#include "render/RenderScene.h"
#include "render/SharedMaterialRecord.h"

RenderObject::~RenderObject()
{
    if (RenderScene* scene = RenderScene::Get()) {
        scene->ForgetObject(this);
    }
    if (m_material != nullptr) {
        m_material->Release();
    }
}

void RenderObject::SetBoundingSphere(const Vector3& centre, float radius)
{
    const float e = Vector3::kEpsilon;
    if (std::fabs(radius - m_radius) <= e && std::fabs(centre.x - m_centre.x) <= e &&
        std::fabs(centre.y - m_centre.y) <= e && std::fabs(centre.z - m_centre.z) <= e) {
        return;
    }
    m_radius = radius;
    m_radiusSquared = radius * radius;
    m_centre = centre;
}

void RenderObject::SetRenderFlag(uint32_t flag, bool on)
{
    if (flag < 32) {
        m_renderFlags = on ? (m_renderFlags | (1u << flag)) : (m_renderFlags & ~(1u << flag));
    }
}

void RenderObject::SetMaterialRecord(SharedMaterialRecord* record)
{
    AssignCounted(m_material, record);
}
