#pragma once
// ModelSetCollisionGroupNode: the node object of kind 1031: a render object and the collision
// bodies of its resource. Its bodies collide on layer 0 while the node is on; bodies of kind 40
// also collide on layer 15 only while something is within a range of them (UpdateByDistance);
// SetParameter drives the render object's float parameter. Used on the entity's update thread.
#include <vector>

#include "entity/model/ModelSetNode.h"

class CollisionBody;
class RenderObject;

class ModelSetCollisionGroupNode : public ModelSetNode {
public:
    // Bodies of this kind are switched by distance.
    static constexpr int32_t kDistanceBodyKind = 40;
    static constexpr uint32_t kDistanceLayer = 15;

    ModelSetCollisionGroupNode(const uint8_t* record, uint32_t entityId, RenderObject* object);

    void SetCollisionEnabled(bool on) override;
    void SetParameter(float value) override;
    // Layer 15 of each kind-40 body on while `range` exceeds the horizontal (x, z) distance
    // between the body and `position`.
    void UpdateByDistance(const float position[3], float range) override;
    // Render visibility, then the collision of every body.
    void SetActive(bool active) override;

    void AddCollisionBody(CollisionBody* body) { m_bodies.push_back(body); }
    RenderObject* GetRenderObject() const { return m_object; }

private:
    RenderObject* m_object;
    std::vector<CollisionBody*> m_bodies;
};
