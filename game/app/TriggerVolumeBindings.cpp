#include "game/app/TriggerVolumeBindings.h"

#include "entity/components/CharacterComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "gameplay/PlayerController.h"
#include "physics/TriggerVolume.h"
#include "story/EventBus.h"

namespace {

// The byte of the character row (data table 26) that says whether the character triggers.
constexpr uint32_t kCharacterTriggerByte = 25;

TriggerOwnerState DescribeTriggerOwner(uint32_t ownerEntityId)
{
    TriggerOwnerState state;
    Entity* entity = ownerEntityId != 0 && g_entityManager != nullptr ? g_entityManager->FindEntity(ownerEntityId) : nullptr;
    if (entity == nullptr)
        return state;
    state.exists = true;
    state.active = entity->HasFlag(kEntityActive);
    if (const CharacterComponent* character = FindCharacterComponent(ownerEntityId)) {
        if (character->characterRow != nullptr) {
            state.hasCharacterRow = true;
            state.characterTriggers = RowByte(character->characterRow, kCharacterTriggerByte);
        }
    }
    state.player = g_playerController != nullptr && g_playerController->controlledEntityId == ownerEntityId;
    return state;
}

// Parameter 1, the volume's owner, parameters 3 and 4 of the entry, and the entry's entity id.
void BroadcastTriggerEvent(uint32_t eventId, const TriggerEntry& entry, uint32_t ownerEntityId)
{
    if (g_eventBus == nullptr)
        return;
    GameEvent event;
    event.Add(GameEvent::kKindEventId, eventId);
    event.Add(GameEvent::kKindFirstParam, entry.parameter1);
    event.Add(GameEvent::kKindFirstParam + 1, ownerEntityId);
    event.Add(GameEvent::kKindFirstParam + 2, entry.parameter3);
    event.Add(GameEvent::kKindFirstParam + 3, entry.keyB);
    event.Add(GameEvent::kKindEntityId, entry.entityId);
    g_eventBus->Broadcast(event);
}

}  // namespace

namespace TriggerVolumeBindings {

void Install()
{
    SetTriggerOwnerQuery(&DescribeTriggerOwner);
    SetTriggerEventSink(&BroadcastTriggerEvent);
}

void Uninstall()
{
    SetTriggerEventSink(nullptr);
    SetTriggerOwnerQuery(nullptr);
}

}  // namespace TriggerVolumeBindings
