#include "entity/model/ModelSetCollisionGroupNode.h"

#include "entity/model/ModelSetNodeSizes.h"
#include "entity/model/ModelSetRecords.h"
#include "physics/CollisionBody.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"
#include "render/RenderObject.h"

// The node block is sized by these figures.
static_assert(sizeof(ModelSetCollisionGroupNode) <= model_set::NodeObjectSize(model_set::kKind1031));

ModelSetCollisionGroupNode::ModelSetCollisionGroupNode(const uint8_t* record, uint32_t entityId, RenderObject* object)
    : ModelSetNode(record, entityId), m_object(object)
{
}

void ModelSetCollisionGroupNode::SetCollisionEnabled(bool on)
{
    for (CollisionBody* body : m_bodies) {
        body->SetLayerEnabled(0, on);
    }
}

void ModelSetCollisionGroupNode::SetParameter(float value)
{
    if (m_object != nullptr) {
        m_object->SetParameter(value);
    }
}

void ModelSetCollisionGroupNode::UpdateByDistance(const float position[3], float range)
{
    for (CollisionBody* body : m_bodies) {
        if (body->GetKind() != kDistanceBodyKind) {
            continue;
        }
        const Vector3 at = body->GetWorldPosition().GetAbsolutePosition();
        const float dx = at.x - position[0];
        const float dz = at.z - position[2];
        const float distanceSquared = dx * dx + dz * dz;
        body->SetLayerEnabled(kDistanceLayer, range > 0.0f && range * range > distanceSquared);
    }
}

void ModelSetCollisionGroupNode::SetActive(bool active)
{
    if (m_object != nullptr) {
        m_object->SetVisible(active);
    }
    SetCollisionEnabled(active);
}
