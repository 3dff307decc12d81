#include "entity/core/RigidBodyComponentManager.h"

#include <algorithm>
#include <cmath>

#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityManager.h"
#include "entity/core/ModelComponent.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"

void RigidBodyComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                      const OriginRows& rows)
{
    (void)rows;
    const uint32_t kind = request.GetKind();
    if (kind == 0 && OriginRowId(request.originId) == kBodyRow) {
        mask.Set(g_componentTypeIndex<RigidBodyComponent>);
        mask.Set(g_componentTypeIndex<AttachedObjectComponent>);
        mask.Set(g_componentTypeIndex<ModelComponent>);
    } else if (kind == 3 && !request.HasFlag(kNoBodyCreationFlag)) {
        mask.Set(g_componentTypeIndex<RigidBodyComponent>);
    }
}

void RigidBodyComponentManager::UpdateAll(float seconds, float margin)
{
    const uint32_t controlledId = g_playerController != nullptr ? g_playerController->controlledEntityId : 0;
    const Entity* controlled =
        controlledId != 0 && g_entityManager != nullptr ? g_entityManager->FindEntity(controlledId) : nullptr;
    if (controlled == nullptr) {
        return;
    }
    WorldPosition player;
    controlled->GetWorldPosition(&player);
    float radius = 0.0f;
    if (g_partySystem != nullptr) {
        for (const auto& member : g_partySystem->GetMembers()) {
            const Entity* other = member.second != controlledId ? g_entityManager->FindEntity(member.second) : nullptr;
            if (other == nullptr) {
                continue;
            }
            WorldPosition at;
            other->GetWorldPosition(&at);
            Vector3 away;
            WorldPosition::Difference(&away, player, at);
            radius = std::max(radius, std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z));
        }
    }
    radius += margin;
    const ComponentList& live = GetLiveList();
    for (uint64_t i = 0; i < live.Size(); ++i) {
        RigidBodyComponent* component = GetLive(i);
        const Entity* entity = component->GetEntity();
        if (entity != nullptr && entity->HasFlag(kUpdatedEntityFlag)) {
            component->Update(seconds, player, radius);
        }
    }
}
