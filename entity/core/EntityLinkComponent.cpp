#include "entity/core/EntityLinkComponent.h"

#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/ModelComponent.h"

namespace {

Entity* FindLinkedEntity(EntityId id)
{
    return g_entityManager != nullptr && id != kNoEntity ? g_entityManager->FindEntity(id) : nullptr;
}

}  // namespace

bool EntityLinkComponent::LinkChild(EntityId child, uint32_t locatorId, const LinkOptions& options)
{
    (void)locatorId;  // the follower that moves the child to the locator is not in this tree yet
    Entity* parent = GetEntity();
    Entity* linked = FindLinkedEntity(child);
    if (parent == nullptr || linked == nullptr || linked == parent)
        return false;
    UnlinkChild(child, true);
    EntityLinkEntry entry;
    entry.entity = child;
    entry.loose = options.loose;
    links[child] = entry;
    if (options.loose == 0) {
        if (FadeComponent* fade = parent->Get<FadeComponent>()) {
            if (FadeComponent* childFade = linked->Get<FadeComponent>())
                fade->LinkChild(childFade);
        }
        if (AttachedObjectComponent* attached = parent->Get<AttachedObjectComponent>()) {
            if (AttachedObjectComponent* childAttached = linked->Get<AttachedObjectComponent>())
                attached->AddChild(childAttached);
        }
        if (ModelComponent* model = parent->Get<ModelComponent>()) {
            if (ModelComponent* childModel = linked->Get<ModelComponent>())
                model->AddChild(childModel);
        }
        for (uint32_t slot = 0; slot < 4; ++slot)
            linked->SetTimeScale(slot, parent->timeScale[slot]);
    }
    return true;
}

void EntityLinkComponent::DetachChild(EntityId child, const EntityLinkEntry& entry)
{
    Entity* parent = GetEntity();
    Entity* linked = FindLinkedEntity(child);
    if (parent == nullptr || linked == nullptr || entry.loose != 0)
        return;
    if (FadeComponent* fade = parent->Get<FadeComponent>())
        fade->UnlinkChild(linked->Get<FadeComponent>());
    if (AttachedObjectComponent* attached = parent->Get<AttachedObjectComponent>())
        attached->RemoveChild(linked->Get<AttachedObjectComponent>());
    if (ModelComponent* model = parent->Get<ModelComponent>())
        model->RemoveChild(linked->Get<ModelComponent>());
    linked->ResetTimeScale();
}

bool EntityLinkComponent::UnlinkChild(EntityId child, bool place)
{
    (void)place;  // placing the child where its locator was needs the follower as well
    const auto it = links.find(child);
    if (it == links.end() || it->second.entity != child)
        return false;
    const EntityLinkEntry entry = it->second;
    links.erase(it);
    DetachChild(child, entry);
    return true;
}

void EntityLinkComponent::Shutdown(Entity* entity)
{
    (void)entity;
    while (!links.empty()) {
        const auto first = links.begin();
        const EntityLinkEntry entry = first->second;
        const uint32_t key = first->first;
        links.erase(first);
        if (entry.entity == key)
            DetachChild(entry.entity, entry);
    }
}
