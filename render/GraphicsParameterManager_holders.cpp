#include "data/resource/Resource.h"
#include "platform/core/Result.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"
#include "render/GraphicsParameterManager.h"
#include "render/ModelRenderItem.h"
#include "render/RenderObject.h"
#include "render/RenderScene.h"

namespace {

// A render object of the kind (one reference) from the current render scene, which may refuse
// it; standing alone when there is no scene.
RenderObject* HolderNewObject(uint32_t kind)
{
    RenderScene* scene = RenderScene::Get();
    return scene != nullptr ? scene->CreateRenderObject(kind) : new RenderObject(kind);
}

// A new render object of the kind (one reference), with the holder's own scene node when a
// scene-node pool exists; false with nothing changed when the object cannot be made.
bool HolderMakeObject(RenderObjectHolder& holder, uint32_t kind)
{
    RenderObject* object = HolderNewObject(kind);
    if (object == nullptr) {
        return false;
    }
    holder.AdoptRenderObject(object);
    if (holder.GetOwnNode() == nullptr) {
        if (SceneNodePool* nodes = SceneNodePool::Get()) {
            holder.SetOwnNode(nodes->CreateNode(0));
        }
    }
    holder.SetTransformNode(holder.GetOwnNode());
    return true;
}

}  // namespace

RenderObjectHolder* GraphicsParameterManager::TakeHolder(RenderObjectHolder::Pool pool)
{
    HolderPool* counted = FindHolderPool(static_cast<uint32_t>(pool));
    if (counted == nullptr || counted->taken >= counted->capacity) {
        ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
        return nullptr;
    }
    ++counted->taken;
    return new RenderObjectHolder(pool);
}

void GraphicsParameterManager::GiveBackHolder(RenderObjectHolder* holder)
{
    if (holder == nullptr) {
        return;
    }
    if (HolderPool* counted = FindHolderPool(static_cast<uint32_t>(holder->GetPool())); counted != nullptr && counted->taken > 0) {
        --counted->taken;
    }
    delete holder;
}

bool GraphicsParameterManager::SetUpFromResource(RenderObjectHolder& holder, const Resource* resource, uint8_t subKind,
                                                 bool flag)
{
    if (resource == nullptr || resource->GetResultState() != Resource::kResultLoaded) {
        return false;
    }
    if (!HolderMakeObject(holder, RenderObjectHolder::kResourceObjectKind)) {
        return false;
    }
    holder.subKind = subKind;
    holder.GetRenderObject()->SetRenderFlag(0, flag);
    return true;
}

bool GraphicsParameterManager::SetUpKind(RenderObjectHolder& holder, uint32_t kind, uint8_t subKind)
{
    if (!HolderMakeObject(holder, kind)) {
        return false;
    }
    holder.subKind = subKind;
    return true;
}

bool GraphicsParameterManager::SetUpLight(RenderObjectHolder& holder, const Vector3& value, bool isDirection)
{
    if (!HolderMakeObject(holder, isDirection ? RenderObjectHolder::kDirectionLightKind : RenderObjectHolder::kPointLightKind)) {
        return false;
    }
    if (isDirection) {
        holder.direction = value;
    } else {
        holder.point = value;
        if (SceneNode* node = holder.GetOwnNode()) {
            const float position[3] = {value.x, value.y, value.z};
            node->SetPosition(position);
        }
    }
    return true;
}

bool GraphicsParameterManager::SetUpNodeItem(RenderObjectHolder& holder, uint8_t worldIndex, bool flag)
{
    (void)worldIndex;
    RenderObject* object = HolderNewObject(RenderObjectHolder::kNodeItemKind);
    if (object == nullptr) {
        return false;
    }
    object->SetRenderFlag(0, flag);
    holder.AdoptRenderObject(object);
    return true;
}

bool GraphicsParameterManager::SetUpRope(RenderObjectHolder& holder, uint8_t worldIndex, const void* ropeData,
                                         const float parameters[3])
{
    (void)worldIndex;
    if (holder.GetOwnNode() == nullptr || ropeData == nullptr) {
        return false;
    }
    RenderObject* object = HolderNewObject(RenderObjectHolder::kSplineRopeKind);
    if (object == nullptr) {
        return false;
    }
    holder.AdoptRenderObject(object);
    holder.SetTransformNode(holder.GetOwnNode());
    holder.ropeData = ropeData;
    for (int i = 0; i < 3; ++i) {
        holder.ropeParameters[i] = parameters[i];
    }
    return true;
}

ModelRenderItem* GraphicsParameterManager::CreateModelRenderItem(uint8_t worldIndex, ModelInstance* model, SceneNode* node,
                                                                 bool flag)
{
    if (model == nullptr) {
        return nullptr;
    }
    RenderObject* object = HolderNewObject(ModelRenderItem::kModelObjectKind);
    if (object == nullptr) {
        return nullptr;
    }
    object->SetRenderFlag(0, flag);
    SceneNode* own = nullptr;
    if (node == nullptr) {
        if (SceneNodePool* nodes = SceneNodePool::Get()) {
            own = nodes->CreateNode(0);
        }
    }
    return new ModelRenderItem(model, worldIndex, object, node, own);
}
