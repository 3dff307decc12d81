#pragma once
// ModelSetModelPartNode: the node object of kind 1003: a model instance with a second render
// object and a collision body, all shown, hidden and made collidable together with the node.
// Holds no references (the build owns what it hands over). Used on the entity's update thread.
#include "entity/model/ModelSetNode.h"

class CollisionBody;
class ModelInstance;
class RenderObject;

class ModelSetModelPartNode : public ModelSetNode {
public:
    ModelSetModelPartNode(const uint8_t* record, uint32_t entityId, ModelInstance* instance, RenderObject* second,
                          CollisionBody* body);

    // Visibility of the instance and of the second render object, and collision layer 0 of the body.
    void SetActive(bool active) override;

    ModelInstance* GetInstance() const { return m_instance; }
    RenderObject* GetSecondObject() const { return m_second; }
    CollisionBody* GetBody() const { return m_body; }

private:
    ModelInstance* m_instance;
    RenderObject* m_second;
    CollisionBody* m_body;
};
