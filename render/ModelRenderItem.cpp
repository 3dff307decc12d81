#include "render/ModelRenderItem.h"

#include "platform/scene/SceneNode.h"
#include "render/RenderObject.h"

ModelRenderItem::ModelRenderItem(ModelInstance* model, uint8_t worldIndex, RenderObject* modelObject, SceneNode* node,
                                 SceneNode* ownNode)
    : m_model(model), m_worldIndex(worldIndex), m_modelObject(modelObject), m_partNode(ownNode != nullptr ? ownNode : node),
      m_ownNode(ownNode)
{
    if (modelObject != nullptr) {
        modelObject->AddRef();
        AdoptRenderObject(modelObject);
    }
    SetTransformNode(m_partNode);
    if (ownNode != nullptr) {
        listFlags |= kOwnNode;
    }
}

ModelRenderItem::~ModelRenderItem()
{
    // The render part first, then the model's render object.
    ReleaseRenderObject();
    if (m_modelObject != nullptr) {
        m_modelObject->Release();
    }
    if (m_ownNode != nullptr) {
        m_ownNode->Release();
    }
}
