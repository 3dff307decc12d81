#include "entity/core/EntityTargetSources.h"

#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/VolumeTargetPoint.h"
#include "entity/util/AngleMath.h"
#include "physics/AttachedCollisionObject.h"
#include "platform/scene/SceneNode.h"

namespace {

const Entity* FindTargetEntity(uint32_t entity)
{
    return entity != 0 && g_entityManager != nullptr ? g_entityManager->FindEntity(entity) : nullptr;
}

}  // namespace

bool EntityTargetSources::EntityExists(uint32_t entity) const
{
    return FindTargetEntity(entity) != nullptr;
}

bool EntityTargetSources::IsEntityActive(uint32_t entity) const
{
    const Entity* found = FindTargetEntity(entity);
    return found != nullptr && found->HasFlag(kEntityActive);
}

bool EntityTargetSources::GetEntityPosition(uint32_t entity, WorldPosition* out) const
{
    const Entity* found = FindTargetEntity(entity);
    if (found == nullptr) {
        return false;
    }
    found->GetWorldPosition(out);
    return true;
}

bool EntityTargetSources::GetEntityForward(uint32_t entity, Vector3* out) const
{
    const Entity* found = FindTargetEntity(entity);
    if (found == nullptr || found->GetSceneNode() == nullptr) {
        return false;
    }
    ForwardFromRotation(out, found->GetSceneNode()->GetRotation());
    return true;
}

TargetPointSources::LocatorResult EntityTargetSources::GetLocatorPosition(uint32_t, uint32_t, WorldPosition*) const
{
    return LocatorResult::kNoComponent;
}

bool EntityTargetSources::GetAttachedObjectPoint(uint32_t entity, const void* key, const char* name, uint32_t index,
                                                 WorldPosition* out, float* radius) const
{
    const Entity* found = FindTargetEntity(entity);
    const AttachedObjectComponent* attached = found != nullptr ? found->Get<AttachedObjectComponent>() : nullptr;
    AttachedCollisionObject* volume = attached != nullptr ? attached->FindVolume(key) : nullptr;
    if (volume == nullptr) {
        return false;
    }
    VolumeTargetSource source(*volume);
    source.GetPointPosition(name, index, out);
    // A listed target volume's radius is the one its record gave the point; others follow their shape.
    if (radius != nullptr && volume->GetVolumeKind() != kListedTargetVolumeKind) {
        *radius = source.GetRadius();
    }
    return true;
}

bool EntityTargetSources::HasLockableState(uint32_t) const
{
    return false;
}

bool EntityTargetSources::IsMarkingSuppressed() const
{
    return false;
}

bool EntityTargetSources::HasEntityStateBits(uint32_t entity) const
{
    const Entity* found = FindTargetEntity(entity);
    return found != nullptr && found->GetStateBits() != 0;
}

uint32_t EntityTargetSources::GetRegisteredTargetPoints(uint32_t, TargetPoint* const**) const
{
    return 0;
}

uint32_t EntityTargetSources::GetLinkedEntities(uint32_t, uint32_t*, uint32_t) const
{
    return 0;
}

void EntityTargetSources::Install(EntityTargetSources* sources)
{
    g_targetPointSources = sources;
}

void EntityTargetSources::Remove(EntityTargetSources* sources)
{
    if (g_targetPointSources == sources) {
        g_targetPointSources = nullptr;
    }
}
