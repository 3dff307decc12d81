#include "entity/core/RopeRenderListComponent.h"

#include "entity/core/Entity.h"
#include "entity/core/FadeComponent.h"
#include "platform/core/Vector3.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"
#include "render/GraphicsParameterManager.h"

namespace {

// A new own node parented to `parent` keeping its world place, then moved to `offset`; null
// without a parent or a free node.
SceneNode* RopeEndNode(SceneNode* parent, const Vector3& offset)
{
    SceneNodePool* nodes = SceneNodePool::Get();
    SceneNode* end = parent != nullptr && nodes != nullptr ? nodes->CreateNode(0) : nullptr;
    if (end != nullptr) {
        end->SetParentKeepWorld(parent);
        const float position[3] = {offset.x, offset.y, offset.z};
        end->SetPosition(position);
    }
    return end;
}

}  // namespace

RopeRenderListComponent::~RopeRenderListComponent()
{
    // Shutdown normally emptied the list; the entity's fade component may be gone by now.
    ReleaseObjects(nullptr);
}

void RopeRenderListComponent::Shutdown(Entity* entity)
{
    (void)entity;
    ReleaseObjects(GetEntity() != nullptr ? GetEntity()->Get<FadeComponent>() : nullptr);
}

RenderObjectHolder* RopeRenderListComponent::AddRope(const void* ropeData, SceneNode* nodeA, const Vector3& offsetA,
                                                     SceneNode* nodeB, const Vector3& offsetB, float p1, float p2,
                                                     const SceneNode* flagNode)
{
    const float parameters[3] = {kRopeParameter, p1, p2};
    return MakeRope(ropeData, nodeA, offsetA, nodeB, &offsetB, parameters, flagNode);
}

RenderObjectHolder* RopeRenderListComponent::AddHangingRope(const void* ropeData, SceneNode* nodeA, const Vector3& offsetA,
                                                            float p1, float p2, const SceneNode* flagNode)
{
    const float parameters[3] = {p1, 0.0f, p2};
    return MakeRope(ropeData, nodeA, offsetA, nullptr, nullptr, parameters, flagNode);
}

RenderObjectHolder* RopeRenderListComponent::MakeRope(const void* ropeData, SceneNode* nodeA, const Vector3& offsetA,
                                                      SceneNode* nodeB, const Vector3* offsetB, const float parameters[3],
                                                      const SceneNode* flagNode)
{
    GraphicsParameterManager* graphics = g_graphicsParameterManager;
    RenderObjectHolder* rope = graphics != nullptr ? graphics->TakeHolder(RenderObjectHolder::Pool::kRope) : nullptr;
    if (rope == nullptr) {
        return nullptr;
    }
    if (flagNode == nullptr) {
        rope->holderFlags |= RenderObjectHolder::kOnEntityNode;
    }
    rope->SetOwnNode(RopeEndNode(nodeA, offsetA));
    if (offsetB != nullptr) {
        rope->SetOwnNodeB(RopeEndNode(nodeB, *offsetB));
    }
    const Entity* entity = GetEntity();
    const bool nodesMissing = rope->GetOwnNode() == nullptr || (offsetB != nullptr && rope->GetOwnNodeB() == nullptr);
    if (nodesMissing || !graphics->SetUpRope(*rope, entity != nullptr ? entity->GetWorldIndex() : 0, ropeData, parameters)) {
        graphics->DestroyRope(rope);
        return nullptr;
    }
    KeepObject(rope, entity != nullptr ? entity->Get<FadeComponent>() : nullptr);
    return rope;
}
