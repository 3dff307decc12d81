#include "entity/core/ResourceRenderObjectComponent.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/FadeComponent.h"
#include "render/GraphicsParameterManager.h"
#include "render/RenderObject.h"

ResourceRenderObjectComponent::~ResourceRenderObjectComponent()
{
    Shutdown(nullptr);
}

bool ResourceRenderObjectComponent::Initialize(const ComponentBuildContext& context)
{
    m_fade = context.entity != nullptr ? context.entity->Get<FadeComponent>() : nullptr;
    if (m_fade != nullptr) {
        m_fade->AddMoveListener(this);
    }
    return true;
}

void ResourceRenderObjectComponent::Shutdown(Entity* entity)
{
    (void)entity;
    if (m_fade != nullptr) {
        m_fade->RemoveMoveListener(this);
    }
    ReleaseObjects(m_fade);
    m_fade = nullptr;
}

void ResourceRenderObjectComponent::OnTransformNodeChanged(SceneNode* node)
{
    ReattachObjects(node, 0);
}

RenderObjectHolder* ResourceRenderObjectComponent::AddObject(const Resource* resource)
{
    GraphicsParameterManager* graphics = g_graphicsParameterManager;
    RenderObjectHolder* holder = graphics != nullptr ? graphics->TakeHolder(RenderObjectHolder::Pool::kResource) : nullptr;
    if (holder == nullptr) {
        return nullptr;
    }
    const Entity* entity = GetEntity();
    const uint8_t subKind = entity != nullptr ? static_cast<uint8_t>(entity->GetCategory()) : 0;
    const bool flag = entity != nullptr && entity->HasFlag(0x1);
    if (!graphics->SetUpFromResource(*holder, resource, subKind, flag)) {
        graphics->GiveBackHolder(holder);
        return nullptr;
    }
    if (entity != nullptr) {
        holder->AttachUnder(entity->GetSceneNode());
    }
    KeepObject(holder, m_fade);
    return holder;
}

void ResourceRenderObjectComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                                 const OriginRows& rows)
{
    (void)rows;
    if (request.originId == ResourceRenderObjectComponent::kOriginId) {
        mask.Set(g_componentTypeIndex<ResourceRenderObjectComponent>);
    }
    if (mask.Test(g_componentTypeIndex<ResourceRenderObjectComponent>)) {
        mask.Set(g_componentTypeIndex<FadeComponent>);
    }
}

void ResourceRenderObjectComponentManager::ApplyCurveValue(float value, EntityId excluded)
{
    const ComponentList& live = GetLiveList();
    for (uint64_t i = 0; i < live.Size(); ++i) {
        const ResourceRenderObjectComponent* component = GetLive(i);
        const Entity* entity = component->GetEntity();
        if (entity != nullptr && entity->GetId() == excluded) {
            continue;
        }
        component->GetObjects().ForEach([value](RenderObjectHolder* holder) { holder->SetCurveValue(value); });
    }
}

void ResourceRenderObjectComponentManager::CopyObjectStates()
{
    const ComponentList& live = GetLiveList();
    for (uint64_t i = 0; i < live.Size(); ++i) {
        GetLive(i)->GetObjects().ForEach([](RenderObjectHolder* holder) {
            const RenderObject* object = holder->GetRenderObject();
            holder->stateCopy = object != nullptr && (object->flags & RenderObjectHolder::kObjectStateBit) != 0 ? 1 : 0;
        });
    }
}
