#include "entity/core/ObjectBreakerComponent.h"

#include "entity/core/DestructibleComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "gameplay/PlayerController.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionDetailedHit.h"
#include "physics/CollisionQueryManager.h"
#include "physics/CollisionResultList.h"

bool ObjectBreakerComponent::AddEntry(AttachedCollisionObject* object, uint32_t damageKind)
{
    // The list has room for 32: a further breaker is not taken rather than written past it.
    if (object == nullptr || m_count >= kMaxEntries) {
        return false;
    }
    m_entries[m_count++] = Entry{object, damageKind};
    return true;
}

void ObjectBreakerComponent::Shutdown(Entity*)
{
    m_count = 0;
}

void ObjectBreakerComponent::Update()
{
    if (g_collisionQueryManager == nullptr || g_entityManager == nullptr) {
        return;
    }
    for (uint64_t i = 0; i < m_count; ++i) {
        const Entry& entry = m_entries[i];
        AttachedCollisionObject* object = entry.object;
        if (object == nullptr || (object->GetFlags() & AttachedCollisionObject::kBodyExists) == 0 ||
            !object->IsWantedInSimulation()) {
            continue;
        }
        const uint32_t ownerId = object->Owner().entityId;
        CollisionResults<CollisionBody*, kMaxOverlaps> bodies;
        const PlacedShape shape{object->GetShape(), object->GetWorldPosition(), object->GetRotation()};
        const int32_t found = g_collisionQueryManager->QueryOverlaps(shape, kBreakableLayers, &bodies);
        for (int32_t b = 0; b < found && b < static_cast<int32_t>(kMaxOverlaps); ++b) {
            const CollisionBody* body = bodies[b];
            if (body == nullptr || body->Owner().linkKind != kBreakableKind || body->Owner().entityId == ownerId) {
                continue;
            }
            Entity* target = g_entityManager->FindEntity(body->Owner().entityId);
            if (auto* destructible = target != nullptr ? target->Get<DestructibleComponent>() : nullptr) {
                destructible->ApplyDamage(DestructibleComponent::kBreakerDamage, entry.damageKind,
                                          IsPlayersCharacter(ownerId));
            }
        }
    }
}

void ObjectBreakerComponentManager::UpdatePhase(DeltaTimer&)
{
    for (Component* component : GetLiveList()) {
        ComponentAs<ObjectBreakerComponent>(component)->Update();
    }
}
