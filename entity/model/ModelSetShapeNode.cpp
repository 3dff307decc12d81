#include "entity/model/ModelSetShapeNode.h"

#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/BodyShapeData.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/model/ModelSetNodeSizes.h"
#include "entity/model/ModelSetRecords.h"
#include "entity/model/MotionClockSystem.h"
#include "entity/util/AngleMath.h"
#include "physics/CollisionBody.h"
#include "physics/CollisionFilter.h"
#include "physics/ShapeDesc.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"
#include "render/VegetationVolume.h"
#include "render/VegetationVolumeList.h"

// The node block is sized by these figures.
static_assert(sizeof(ModelSetShapeNode) <= model_set::NodeObjectSize(model_set::kKind2004));

ModelSetShapeNode::ModelSetShapeNode(const uint8_t* record, uint32_t entityId, const Owner& owner)
    : ModelSetNode(record, entityId)
{
    if (record == nullptr) {
        return;
    }
    m_subKind = model_set::I32(model_set::Block(record, 96) + 4);
    switch (m_subKind) {
    case kSubKindBox:
        MakeBox(owner);
        break;
    case kSubKindDistanceBody:
        if (owner.body != nullptr) {
            owner.body->SetLayerEnabled(0, false);
            if (g_motionClockSystem != nullptr) {
                g_motionClockSystem->AddDistanceBody(owner.body);
                m_distanceBody = owner.body;
            }
        }
        break;
    case kSubKindVegetation:
        MakeVegetationVolume(owner.entitySubKind);
        break;
    default:
        break;
    }
}

ModelSetShapeNode::~ModelSetShapeNode()
{
    if (m_distanceBody != nullptr && g_motionClockSystem != nullptr) {
        g_motionClockSystem->RemoveDistanceBody(m_distanceBody);
    }
    if (m_volume != nullptr) {
        VegetationVolumeList::Remove(m_volume);
        m_volume->Release();
    }
    if (m_volumeNode != nullptr) {
        m_volumeNode->Release();
    }
}

bool ModelSetShapeNode::ShapeBounds(float scale, Vector3* min, Vector3* max) const
{
    const uint8_t* shape = model_set::Block(m_record, 92);
    BodyShapeBlock block;
    block.kind = model_set::I32(shape);
    block.a = model_set::F32(shape + 20);
    block.b = model_set::F32(shape + 24);
    block.c = model_set::F32(shape + 28);
    return BodyShapeBlock::GetBounds(block, scale, min, max);
}

void ModelSetShapeNode::MakeBox(const Owner& owner)
{
    Vector3 min;
    Vector3 max;
    if (!ShapeBounds(model_set::Scale(m_record), &min, &max)) {
        return;
    }
    const float hx = (max.x - min.x) / 2.0f;
    const float hy = (max.y - min.y) / 2.0f;
    const float hz = (max.z - min.z) / 2.0f;
    m_boxHalfExtents = Vector3{hx, kBoxHalfHeight, hz};
    m_boxOffset = Vector3{0.0f, hy + kBoxHalfHeight, 0.0f};
    m_sizes = Vector3{2.0f * hx, 2.0f * hy, 2.0f * hz};
    m_yaw = YawOfRotation(owner.rotation);

    Entity* entity = g_entityManager != nullptr ? g_entityManager->FindEntity(m_entityId) : nullptr;
    AttachedObjectComponent* attached = entity != nullptr ? entity->Get<AttachedObjectComponent>() : nullptr;
    if (attached == nullptr) {
        return;
    }
    ShapeDesc shape;
    const float halfExtents[3] = {m_boxHalfExtents.x, m_boxHalfExtents.y, m_boxHalfExtents.z};
    shape.SetBox(halfExtents, kBoxFilterValue);
    ShapeChildProperties properties;
    CollisionFilter::FromTable(properties.filter, kBoxFilterRow);
    m_box = attached->CreateObject(shape, properties, kBoxObjectKind);
    if (m_box != nullptr) {
        attached->AttachObject(m_box, m_boxOffset, Vector3{});
    }
}

void ModelSetShapeNode::MakeVegetationVolume(uint8_t entitySubKind)
{
    m_volume = VegetationVolume::Create(entitySubKind);
    if (m_volume == nullptr) {
        return;
    }
    SceneNodePool* pool = SceneNodePool::Get();
    m_volumeNode = pool != nullptr ? pool->CreateNode(0) : nullptr;
    if (m_volumeNode != nullptr) {
        if (SceneNode* parent = GetAttachNode(nullptr)) {
            AttachSceneNode(parent, m_volumeNode);
        }
    }
    m_volume->SetNode(m_volumeNode);
    Vector3 min;
    Vector3 max;
    if (ShapeBounds(1.0f, &min, &max)) {
        m_volume->SetBounds(min, max);
    }
    m_volume->value = model_set::F32(model_set::Block(m_record, 96) + 44);
    VegetationVolumeList::Add(m_volume);
}
