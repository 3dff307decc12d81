#pragma once
// ModelSetRootNode: the node object at the top of a built model set (kind answered 1015, id 0).
// Switching it off marks its entity inactive (state bit 0 set); switching it on clears the
// bit. Built first in the node block; used on the entity's update thread.
#include "entity/model/ModelSetNode.h"

class Entity;

class ModelSetRootNode : public ModelSetNode {
public:
    explicit ModelSetRootNode(Entity* entity);

    void SetActive(bool active) override;
    Entity* GetEntity() const { return m_entity; }

private:
    Entity* m_entity;
};
