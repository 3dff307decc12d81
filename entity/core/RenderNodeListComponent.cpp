#include "entity/core/RenderNodeListComponent.h"

#include "entity/core/Entity.h"
#include "entity/core/FadeComponent.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"
#include "render/GraphicsParameterManager.h"

RenderNodeListComponent::~RenderNodeListComponent()
{
    // Shutdown normally emptied the list; the entity's fade component may be gone by now.
    ReleaseObjects(nullptr);
}

void RenderNodeListComponent::Shutdown(Entity* entity)
{
    (void)entity;
    ReleaseObjects(GetEntity() != nullptr ? GetEntity()->Get<FadeComponent>() : nullptr);
}

RenderObjectHolder* RenderNodeListComponent::AddItem(SceneNode* node)
{
    GraphicsParameterManager* graphics = g_graphicsParameterManager;
    Entity* entity = GetEntity();
    RenderObjectHolder* item = graphics != nullptr ? graphics->TakeHolder(RenderObjectHolder::Pool::kNodeItem) : nullptr;
    if (item == nullptr) {
        return nullptr;
    }
    const uint8_t world = entity != nullptr ? entity->GetWorldIndex() : 0;
    const bool flag = entity == nullptr || !entity->HasFlag(0x1);
    if (!graphics->SetUpNodeItem(*item, world, flag)) {
        graphics->DestroyRenderNodeItem(item);
        return nullptr;
    }
    if (node == nullptr) {
        item->holderFlags |= RenderObjectHolder::kOnEntityNode;
        SceneNodePool* nodes = SceneNodePool::Get();
        SceneNode* own = nodes != nullptr ? nodes->CreateNode(0) : nullptr;
        if (own == nullptr) {
            graphics->DestroyRenderNodeItem(item);
            return nullptr;
        }
        item->SetOwnNode(own);
        if (entity != nullptr && entity->GetSceneNode() != nullptr) {
            own->SetParentKeepWorld(entity->GetSceneNode());
        }
        node = own;
    }
    item->SetTransformNode(node);
    KeepObject(item, entity != nullptr ? entity->Get<FadeComponent>() : nullptr);
    return item;
}
