#include "entity/model/ModelSetObstacleNode.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/model/ModelSetNodeSizes.h"
#include "entity/model/ModelSetRecords.h"
#include "nav/NavigationObstacle.h"
#include "platform/core/Matrix44.h"
#include "platform/core/Quaternion.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/WorldPosition.h"
#include "world/WorldSectorGrid.h"

// The node block is sized by these figures.
static_assert(sizeof(ModelSetObstacleNode) <= model_set::NodeObjectSize(model_set::kKind2007));

ModelSetObstacleNode::ModelSetObstacleNode(const uint8_t* record, uint32_t entityId, NavigationObstacle* obstacle)
    : ModelSetNode(record, entityId), m_obstacle(obstacle)
{
}

void ModelSetObstacleNode::SetActive(bool active)
{
    if (active) {
        m_flags |= kFlagRefreshPending;
        return;
    }
    if (m_obstacle != nullptr) {
        m_obstacle->SetFlag(kNodeEnableBit, false);
    }
    m_restoreBit = kNodeEnableBit;
    m_flags &= ~kFlagRefreshPending;
}

void ModelSetObstacleNode::Update()
{
    if ((m_flags & kFlagRefreshPending) == 0) {
        return;
    }
    m_flags &= ~kFlagRefreshPending;
    if (m_obstacle == nullptr) {
        return;
    }
    float transform[7];
    GetWorldTransform(transform);
    Entity* entity = g_entityManager != nullptr ? g_entityManager->FindEntity(m_entityId) : nullptr;
    SceneNode* own = entity != nullptr ? entity->GetSceneNode() : nullptr;
    SceneNode* second = entity != nullptr ? entity->GetAttachNode() : nullptr;
    if (own != nullptr && second != nullptr && second != own) {
        // Re-based from the entity's second node onto its own node.
        Matrix44 matrix;
        Matrix44::FromTranslationRotationScale(&matrix, transform, transform + 3, transform[6]);
        Matrix44 secondWorld;
        second->GetWorldMatrix(&secondWorld);
        Matrix44 inverse;
        Matrix44::InverseAffine(secondWorld, &inverse);
        Matrix44 ownWorld;
        own->GetWorldMatrix(&ownWorld);
        Matrix44::MultiplyAffine(&matrix, matrix, inverse);
        Matrix44::MultiplyAffine(&matrix, matrix, ownWorld);
        Matrix44::Decompose(transform, matrix);
    }
    WorldPosition position;
    position.local = Vector3{transform[0], transform[1], transform[2]};
    if (g_worldSectorGrid != nullptr) {
        g_worldSectorGrid->MakeWorldPosition(&position, entity != nullptr ? entity->GetWorldIndex() : 0, position.local);
    }
    Quaternion rotation;
    Quaternion::FromEulerAngles(&rotation, transform[3], transform[4], transform[5]);
    const float orientation[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    m_obstacle->SetPlacement(position, orientation);
    m_obstacle->SetFlag(m_restoreBit, true);
    m_obstacle->MarkChanged(NavigationObstacle::kChangedPlacement);
}
