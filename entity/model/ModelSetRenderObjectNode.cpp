#include "entity/model/ModelSetRenderObjectNode.h"

#include "entity/model/ModelSetNodeSizes.h"
#include "entity/model/ModelSetRecords.h"
#include "render/RenderObject.h"

// The node block is sized by these figures.
static_assert(sizeof(ModelSetRenderObjectNode) <= model_set::NodeObjectSize(model_set::kKind1026));

ModelSetRenderObjectNode::ModelSetRenderObjectNode(const uint8_t* record, uint32_t entityId, RenderObject* object)
    : ModelSetNode(record, entityId), m_object(object)
{
    if (m_object != nullptr) {
        m_object->AddRef();
    }
}

ModelSetRenderObjectNode::~ModelSetRenderObjectNode()
{
    if (m_object != nullptr) {
        m_object->Release();
    }
}

void ModelSetRenderObjectNode::SetActive(bool active)
{
    if (m_object != nullptr) {
        m_object->SetVisible(active);
    }
}
