#include "game/app/PracticeStageBridge.h"

#include "entity/character/CharacterCombatComponent.h"
#include "entity/core/EntityHandle.h"
#include "entity/core/EntityHandleRegistry.h"
#include "gameplay/BattleParameters.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/GameConditionManager.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "platform/scene/WorldPosition.h"
#include "story/EventBus.h"
#include "story/ScoreManager.h"
#include "world/MapManager.h"
#include "world/StageManager.h"

namespace {

EntityHandleRef AcquireControlledCharacter()
{
    if (g_playerController == nullptr || g_entityHandleRegistry == nullptr ||
        g_playerController->controlledEntityId == 0) {
        return EntityHandleRef();
    }
    return g_entityHandleRegistry->AcquireHandle(EntityId(g_playerController->controlledEntityId));
}

}  // namespace

uint64_t PracticeStageBridge::GetCurrentMapId() const
{
    return g_mapManager != nullptr ? g_mapManager->GetCurrentMapId() : 0;
}

bool PracticeStageBridge::GetControlledPlacement(float position[3], float rotation[3]) const
{
    EntityHandleRef handle = AcquireControlledCharacter();
    if (!handle.IsValid()) {
        return false;
    }
    WorldPosition place;
    handle->GetWorldPosition(&place);
    const Vector3 absolute = place.GetAbsolutePosition();
    position[0] = absolute.x;
    position[1] = absolute.y;
    position[2] = absolute.z;
    handle->GetRotation(rotation);
    return true;
}

bool PracticeStageBridge::RequestTransition(const MapTransitionRequest& request)
{
    return g_mapManager != nullptr && g_mapManager->RequestTransition(request);
}

void PracticeStageBridge::OnEnterAccepted()
{
    if (g_stageManager != nullptr) {
        g_stageManager->ReleaseHeldObjects();
    }
    if (g_scoreManager != nullptr) {
        g_scoreManager->Reset();
    }
}

void PracticeStageBridge::SetPartyRestartFlag()
{
    if (g_partySystem != nullptr) {
        g_partySystem->Flags() |= kPartyRestartFlag;
    }
}

bool PracticeStageBridge::IsConditionMet(uint32_t condition) const
{
    return g_gameConditionManager != nullptr && g_gameConditionManager->IsConditionMet(condition);
}

void PracticeStageBridge::ResetPracticeBattle(bool refillSpecialGauge)
{
    if (g_playerController != nullptr) {
        g_playerController->cooldowns.Clear();
    }
    if (g_scoreManager != nullptr) {
        g_scoreManager->Reset();
    }
    EntityHandleRef handle = AcquireControlledCharacter();
    CharacterCombatComponent* combat = handle.IsValid() ? handle->GetCharacterCombatComponent() : nullptr;
    BattleParameters* battle = combat != nullptr ? combat->GetBattleParameters() : nullptr;
    if (battle != nullptr) {
        battle->AddHp(battle->GetMaxHp());
        if (refillSpecialGauge) {
            battle->AddSpecialGauge(battle->GetMaxSpecialGauge());
        }
    }
    if (g_featureRestrictions != nullptr) {
        g_featureRestrictions->SetRestriction(kPracticeRestriction, false);
    }
}

void PracticeStageBridge::BroadcastEvent(uint32_t eventId)
{
    if (g_eventBus != nullptr) {
        g_eventBus->Broadcast(eventId, nullptr, 0);
    }
}
