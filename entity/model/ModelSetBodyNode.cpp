#include "entity/model/ModelSetBodyNode.h"

#include "entity/model/ModelSetNodeSizes.h"
#include "entity/model/ModelSetRecords.h"
#include "physics/CollisionBody.h"

// The node block is sized by these figures.
static_assert(sizeof(ModelSetBodyNode) <= model_set::NodeObjectSize(model_set::kKind1006));

ModelSetBodyNode::ModelSetBodyNode(const uint8_t* record, uint32_t entityId, CollisionBody* body)
    : ModelSetNode(record, entityId), m_body(body)
{
}

void ModelSetBodyNode::SetCollisionEnabled(bool on)
{
    if (m_body != nullptr) {
        m_body->SetLayerEnabled(0, on);
    }
}
