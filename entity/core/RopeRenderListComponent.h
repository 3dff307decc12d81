#pragma once
// RopeRenderListComponent (type 30): spline ropes of an entity, each between two own scene nodes
// parented to given nodes at given offsets (or hanging from one), faded with the entity and
// given back to the graphics parameter manager's rope pool when it shuts down. Main thread.
#include "entity/core/Component.h"
#include "entity/core/RenderObjectList.h"

struct Vector3;

class RopeRenderListComponent final : public TypedComponent<RopeRenderListComponent>, public RenderObjectList {
public:
    // The first rope parameter of a rope between two nodes.
    static constexpr float kRopeParameter = 5.0f;

    ~RopeRenderListComponent() override;

    void Shutdown(Entity* entity) override;

    // A rope from `nodeA` + `offsetA` to `nodeB` + `offsetB` with parameters (5.0, p1, p2); flag
    // bit 2 set when `flagNode` is null. Null (the list unchanged) when the rope pool is
    // exhausted, a node is missing or the rope object cannot be made.
    RenderObjectHolder* AddRope(const void* ropeData, SceneNode* nodeA, const Vector3& offsetA, SceneNode* nodeB,
                                const Vector3& offsetB, float p1, float p2, const SceneNode* flagNode);
    // A rope hanging from `nodeA` + `offsetA` with parameters (p1, 0.0, p2).
    RenderObjectHolder* AddHangingRope(const void* ropeData, SceneNode* nodeA, const Vector3& offsetA, float p1, float p2,
                                       const SceneNode* flagNode);

private:
    RenderObjectHolder* MakeRope(const void* ropeData, SceneNode* nodeA, const Vector3& offsetA, SceneNode* nodeB,
                                 const Vector3* offsetB, const float parameters[3], const SceneNode* flagNode);
};
