#pragma once
// ModelSetRenderObjectNode: the node object of kind 1026: one render object whose visibility
// follows the node's activity. Holds one reference on the object. Used on the entity's update
// thread.
#include "entity/model/ModelSetNode.h"

class RenderObject;

class ModelSetRenderObjectNode : public ModelSetNode {
public:
    ModelSetRenderObjectNode(const uint8_t* record, uint32_t entityId, RenderObject* object);
    ~ModelSetRenderObjectNode() override;

    void SetActive(bool active) override;
    RenderObject* GetRenderObject() const { return m_object; }

private:
    RenderObject* m_object;
};
