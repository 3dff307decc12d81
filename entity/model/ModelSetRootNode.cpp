#include "entity/model/ModelSetRootNode.h"

#include "entity/core/Entity.h"
#include "entity/model/ModelSetNodeSizes.h"

// The node block is sized by these figures.
static_assert(sizeof(ModelSetRootNode) <= model_set::kRootObjectSize);

ModelSetRootNode::ModelSetRootNode(Entity* entity)
    : ModelSetNode(nullptr, entity != nullptr ? entity->GetId() : 0), m_entity(entity)
{
}

void ModelSetRootNode::SetActive(bool active)
{
    if (m_entity != nullptr) {
        m_entity->SetStateFlag(0, active);
    }
}
