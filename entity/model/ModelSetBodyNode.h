#pragma once
// ModelSetBodyNode: the node object of the collision kinds (1006, 2002, 5004, 5005): one
// collision body whose layer 0 follows the node's collision switch. The body belongs to the
// entity's collision side; the node only switches it. Used on the entity's update thread.
#include "entity/model/ModelSetNode.h"

class CollisionBody;

class ModelSetBodyNode : public ModelSetNode {
public:
    ModelSetBodyNode(const uint8_t* record, uint32_t entityId, CollisionBody* body);

    void SetCollisionEnabled(bool on) override;
    CollisionBody* GetBody() const { return m_body; }

private:
    CollisionBody* m_body;
};
