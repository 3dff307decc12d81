#include "entity/model/ModelSetPointNode.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/model/ModelSetNodeSizes.h"
#include "entity/model/ModelSetRecords.h"
#include "platform/scene/WorldPosition.h"
#include "world/PlacedObjectRegistry.h"
#include "world/WorldSectorGrid.h"

// The node block is sized by these figures.
static_assert(sizeof(ModelSetPointNode) <= model_set::NodeObjectSize(model_set::kKindPoint));

ModelSetPointNode::ModelSetPointNode(const uint8_t* record, uint32_t entityId) : ModelSetNode(record, entityId) {}

ModelSetPointNode::~ModelSetPointNode()
{
    if (g_placedObjectRegistry != nullptr) {
        g_placedObjectRegistry->RemovePoint(this);
    }
}

int32_t ModelSetPointNode::GetSubKind() const
{
    return m_record != nullptr ? model_set::I32(model_set::Block(m_record, 72) + 4) : 0;
}

bool ModelSetPointNode::GetWorldPosition(WorldPosition* out)
{
    float transform[7];
    GetWorldTransform(transform);
    *out = WorldPosition{};
    out->local = Vector3{transform[0], transform[1], transform[2]};
    if (g_worldSectorGrid == nullptr) {
        return false;
    }
    Entity* entity = g_entityManager != nullptr ? g_entityManager->FindEntity(m_entityId) : nullptr;
    return g_worldSectorGrid->MakeWorldPosition(out, entity != nullptr ? entity->GetWorldIndex() : 0, out->local);
}

void ModelSetPointNode::GetWorldTranslation(float out[3])
{
    float transform[7];
    GetWorldTransform(transform);
    out[0] = transform[0];
    out[1] = transform[1];
    out[2] = transform[2];
}

uint32_t ModelSetPointNode::FindLayoutId() const
{
    return g_placedObjectRegistry != nullptr ? g_placedObjectRegistry->FindLayoutIdOfEntity(m_entityId) : 0;
}

uint32_t ModelSetPointNode::GetPartValue() const
{
    const PlacedObjectPart* part =
        g_placedObjectRegistry != nullptr ? g_placedObjectRegistry->FindPartChecked(FindLayoutId()) : nullptr;
    return part != nullptr ? part->groupValue : 0;
}

uint32_t ModelSetPointNode::GetLayoutId() const
{
    const uint32_t layoutId = FindLayoutId();
    if (layoutId != 0 || g_placedObjectRegistry == nullptr) {
        return layoutId;
    }
    return g_placedObjectRegistry->defaultLayoutId;
}

int32_t ModelSetPointNode::GetValue() const
{
    return GetSubKind() == kListedSubKind ? model_set::I32(model_set::Block(m_record, 72) + 16) : 0;
}
