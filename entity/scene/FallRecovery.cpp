#include "entity/scene/FallRecovery.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityHandle.h"
#include "entity/core/EntityManager.h"
#include "entity/core/EntityReference.h"
#include "entity/components/CharacterComponent.h"
#include "entity/scene/ControlledCharacter.h"
#include "data/tables/DataRow.h"
#include <cstring>
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "game/services/MapTransitionRequest.h"
#include "nav/AiMovementSystem.h"
#include "platform/scene/WorldPosition.h"
#include "story/ObjectInstanceTable.h"
#include "story/QuestManager.h"
#include "story/SceneScript.h"
#include "story/ScriptSystem.h"
#include "world/LoadedMap.h"
#include "world/LocationRows.h"
#include "world/MapManager.h"
#include "world/PlacedObjectRegistry.h"

namespace {

constexpr float kRayLift = 1.5f;
constexpr float kRayDepth = 3.0f;
constexpr uint32_t kRayMask = 1;
constexpr int32_t kWarpRequest = 3;
constexpr int32_t kSpawnScriptKind = 8;

// The member's index in the party's list (the leader first), or -1.
int32_t PartyIndex(uint32_t entityId)
{
    if (g_partySystem == nullptr || entityId == 0) {
        return -1;
    }
    if (g_partySystem->GetLeaderId() == entityId) {
        return 0;
    }
    for (uint32_t i = 0; i < g_partySystem->GetAllyCount(); ++i) {
        if (g_partySystem->GetAlly(i) == entityId) {
            return int32_t(i) + 1;
        }
    }
    return -1;
}

}  // namespace

SimpleStateMachine::Handler FallRecovery::Lookup(int32_t state)
{
    return state == 1 ? &Restarting : &Idle;
}

void FallRecovery::Idle(void*, int32_t, void*) {}

void FallRecovery::Restarting(void* owner, int32_t event, void*)
{
    auto& self = *static_cast<FallRecovery*>(owner);
    if (event == StateMachine::kEventEnter) {
        self.Restart();
    } else if (event == StateMachine::kEventLeave) {
        self.m_flags &= ~1u;
    }
}

void FallRecovery::Initialize() { m_machine.Start(this, &Lookup); }

void FallRecovery::Reset()
{
    if (IsRestarting()) {
        m_machine.ChangeState(0);
    }
}

void FallRecovery::OnGameEvent(const GameEvent& event)
{
    if (event.GetEventId() != kEvent) {
        return;
    }
    const uint32_t a = uint32_t(event.GetParam4());
    const uint32_t b = g_playerController != nullptr ? g_playerController->GetOwnerOf(a) : 0;
    const bool riding = g_playerController != nullptr && g_playerController->riding;
    const uint32_t controlled = g_playerController != nullptr ? g_playerController->controlledEntityId : 0;
    const int32_t memberIndex = PartyIndex(a);
    auto restart = [&] {
        if (!IsRestarting()) {
            m_machine.ChangeState(1);
        }
    };
    if (memberIndex >= 0) {
        if (riding) {
            return;
        }
        if (a == controlled) {
            restart();
        } else if (memberIndex != 0) {
            WarpToLeader(a);
        }
        return;
    }
    if (b == 0 || !riding) {
        if (Entity* entity = g_entityManager != nullptr ? g_entityManager->FindEntity(a) : nullptr) {
            RelocateToSpawn(*entity);
        }
    } else if (b == controlled) {
        restart();
    } else if (PartyIndex(b) > 0) {
        WarpToLeader(a);
    }
}

void FallRecovery::Restart()
{
    m_flags |= 1u;
    ++m_restarts;
    MapTransitionRequest request;
    int32_t location = g_scriptSystem != nullptr ? g_scriptSystem->presetReturnLocation : 0;
    if (location == 0) {
        ReturnRequest computed;
        const int32_t ids[2] = {g_scriptSystem != nullptr ? g_scriptSystem->presetReturnIds[0] : 0,
                                g_scriptSystem != nullptr ? g_scriptSystem->presetReturnIds[1] : 0};
        returnLocation.Compute(&computed, ids, true);
        location = computed.location;
    }
    request.entryId = uint32_t(location);
    if (g_partySystem != nullptr) {
        g_partySystem->returnValue = g_scriptSystem != nullptr ? g_scriptSystem->partyReturnValue : 0;
        g_partySystem->Flags() |= 1u << 3;
    }
    if (g_mapManager != nullptr) {
        g_mapManager->RequestTransition(request);
    }
}

void FallRecovery::WarpToLeader(uint32_t entityId)
{
    if (g_aiMovementSystem == nullptr) {
        return;
    }
    const uint32_t request = g_aiMovementSystem->StartMoveRequest(kWarpRequest, entityId, AiMovementSystem::kNoDestination);
    g_aiMovementSystem->CancelMoveRequest(request);
}

void FallRecovery::RelocateToSpawn(Entity& entity)
{
    const uint32_t kind = entity.GetOriginId() >> 24;
    if (kind != 1 && kind != 2) {
        return;
    }
    WorldPosition position;
    if (!FindSpawnPosition(entity, &position)) {
        return;
    }
    WorldPosition raised = position;
    raised.local.y += kRayLift;
    GroundHit hit;
    if (WorldPosition::ProbeGround(raised, kRayDepth, kRayMask, &hit)) {
        position = hit.position;
    }
    const float rotation[3] = {};
    entity.SetWorldTransform(position, rotation, 0);
    if (CharacterComponent* character = entity.GetCharacterComponent()) {
        character->RequestReturnToIdle(true, false, 0.0f, false, false);
    }
}

bool FallRecovery::FindSpawnPosition(const Entity& entity, WorldPosition* out)
{
    EntityReference reference;
    EntityReference::FromEntity(&reference, entity);
    const ObjectInstance* instance =
        g_scriptSystem != nullptr && reference.kind == EntityReference::kKindLayoutId
            ? g_scriptSystem->GetObjectInstances().Find(uint32_t(reference.id))
            : nullptr;
    // The spawn script that placed the object: the first of its placed points still placed.
    if (instance != nullptr && instance->scriptKind == kSpawnScriptKind && g_placedObjectRegistry != nullptr) {
        if (const SceneScript* script = g_scriptSystem->FindScript(instance->scriptKind, instance->scriptId)) {
            for (uint32_t point : script->placedPoints) {
                if (const PlacedObjectPart* part = g_placedObjectRegistry->FindPartChecked(point)) {
                    *out = part->position;
                    return true;
                }
            }
        }
    }
    if (instance != nullptr && instance->hasPosition) {
        *out = instance->position;
        return true;
    }
    const uint32_t layoutId =
        g_placedObjectRegistry != nullptr ? g_placedObjectRegistry->FindLayoutIdOfEntity(entity.GetId()) : 0;
    if (const PlacedObjectPart* part = g_placedObjectRegistry != nullptr ? g_placedObjectRegistry->FindPartChecked(layoutId) : nullptr) {
        *out = part->position;
        return true;
    }
    return false;
}

void ReturnLocation::Compute(ReturnRequest* out, const int32_t ids[2], bool useScript, ReturnLocationProvider* provider) const
{
    *out = ReturnRequest{};
    const LoadedMap* map = g_mapManager != nullptr ? g_mapManager->GetCurrentMap() : nullptr;
    if (map == nullptr) {
        return;
    }
    out->map = map;
    int32_t mapKind = 0;
    if (const auto* data = map->mapRow != nullptr ? static_cast<const uint8_t*>(map->mapRow->GetData()) : nullptr) {
        std::memcpy(&mapKind, data + 11 * 4, sizeof(mapKind));
    }
    if (ids[0] != 0 && ids[1] != 0) {
        if (provider != nullptr) {
            int32_t scriptLocation = 0;
            uint8_t bytes[4] = {};
            provider->FillReturnData(out, useScript, &scriptLocation, bytes);
            out->flags |= (bytes[0] != 0 ? kScriptLocation : 0) | (bytes[1] != 0 ? kSecondFlag : 0) |
                          (bytes[2] != 0 ? kDirectLocation : 0) | (bytes[3] != 0 ? kFourthFlag : 0);
            if ((out->flags & (kDirectLocation | kScriptLocation)) != 0 && scriptLocation != 0) {
                out->location = scriptLocation;
            }
            if ((out->flags & kScriptLocation) != 0) {
                out->secondLocation = mapKind == 1 ? NearestReturnPoint() : defaultLocation;
            }
        }
        if (out->location == 0) {
            out->location = mapKind == 1 ? NearestReturnPoint() : defaultLocation;
        }
    } else {
        out->flags |= kFromMapDefaults;
        if (mapKind == 1) {
            out->location = NearestReturnPoint();
        } else if (mapKind == 3) {
            int32_t quest = 0;
            const bool overridden = (g_questManager != nullptr && g_questManager->FindQuestOverride(&quest)) ||
                                    (g_scriptSystem != nullptr && g_scriptSystem->overrideFlag);
            out->location = overridden ? quest : defaultLocation;
        } else {
            out->location = defaultLocation;
        }
        if (out->location == 0) {
            out->location = defaultLocation;
        }
    }
    out->notMainCharacter = g_playerController == nullptr || g_playerController->controlledRowId != 5;
}

int32_t ReturnLocation::NearestReturnPoint() const
{
    int32_t quest = 0;
    const bool overridden = (g_questManager != nullptr && g_questManager->FindQuestOverride(&quest)) ||
                            (g_scriptSystem != nullptr && g_scriptSystem->overrideFlag);
    if (overridden && quest != 0) {
        return quest;
    }
    EntityHandleRef player = AcquireControlledCharacter();
    const Entity* character = player.Get() != nullptr ? player.Get()->GetEntity() : nullptr;
    if (character == nullptr) {
        return 0;
    }
    WorldPosition position;
    character->GetWorldPosition(&position);
    return NearestLocationRow(position.GetAbsolutePosition(), g_mapManager != nullptr ? g_mapManager->GetCurrentMapId() : 0);
}
