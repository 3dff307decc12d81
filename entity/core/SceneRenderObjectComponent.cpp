#include "entity/core/SceneRenderObjectComponent.h"

#include "entity/core/Entity.h"
#include "entity/core/FadeComponent.h"
#include "render/GraphicsParameterManager.h"
#include "render/RenderObject.h"

SceneRenderObjectComponent::~SceneRenderObjectComponent()
{
    Shutdown(nullptr);
}

bool SceneRenderObjectComponent::Initialize(const ComponentBuildContext& context)
{
    m_fade = context.entity != nullptr ? context.entity->Get<FadeComponent>() : nullptr;
    return true;
}

void SceneRenderObjectComponent::Shutdown(Entity* entity)
{
    (void)entity;
    ReleaseObjects(m_fade);
    m_fade = nullptr;
}

void SceneRenderObjectComponent::OnEntityStateBit(const EntityStateChange& change)
{
    (void)change;
    const Entity* entity = GetEntity();
    const uint8_t value = entity != nullptr && entity->GetStateBits() != 0 ? 0 : 1;
    m_objects.ForEach([value](RenderObjectHolder* holder) {
        if (RenderObject* object = holder->GetRenderObject()) {
            object->stateByte = value;
        }
    });
}

RenderObjectHolder* SceneRenderObjectComponent::AddObject(uint32_t kind, SceneNode* node)
{
    GraphicsParameterManager* graphics = g_graphicsParameterManager;
    RenderObjectHolder* holder = graphics != nullptr ? graphics->TakeHolder(RenderObjectHolder::Pool::kScene) : nullptr;
    if (holder == nullptr) {
        return nullptr;
    }
    const Entity* entity = GetEntity();
    const uint8_t subKind = entity != nullptr ? static_cast<uint8_t>(entity->GetCategory()) : 0;
    if (!graphics->SetUpKind(*holder, kind, subKind)) {
        graphics->GiveBackHolder(holder);
        return nullptr;
    }
    if (node == nullptr) {
        holder->holderFlags |= RenderObjectHolder::kOnEntityNode;
        node = entity != nullptr ? entity->GetSceneNode() : nullptr;
    }
    holder->AttachUnder(node);
    KeepObject(holder, m_fade);
    return holder;
}

void SceneRenderObjectComponent::OnSceneNodeChanged(SceneNode* node)
{
    ReattachObjects(node, RenderObjectHolder::kOnEntityNode);
}
