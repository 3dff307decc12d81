#include "entity/model/ModelSetModelPartNode.h"

#include "entity/model/ModelSetNodeSizes.h"
#include "entity/model/ModelSetRecords.h"
#include "physics/CollisionBody.h"
#include "render/ModelInstance.h"
#include "render/RenderObject.h"

// The node block is sized by these figures.
static_assert(sizeof(ModelSetModelPartNode) <= model_set::NodeObjectSize(model_set::kKindModelPart));

ModelSetModelPartNode::ModelSetModelPartNode(const uint8_t* record, uint32_t entityId, ModelInstance* instance,
                                             RenderObject* second, CollisionBody* body)
    : ModelSetNode(record, entityId), m_instance(instance), m_second(second), m_body(body)
{
}

void ModelSetModelPartNode::SetActive(bool active)
{
    if (m_instance != nullptr) {
        m_instance->flags = active ? m_instance->flags | ModelInstance::kFlagVisible
                                   : m_instance->flags & ~ModelInstance::kFlagVisible;
        m_instance->PushVisibility();
    }
    if (m_second != nullptr) {
        m_second->SetVisible(active);
    }
    if (m_body != nullptr) {
        m_body->SetLayerEnabled(0, active);
    }
}
