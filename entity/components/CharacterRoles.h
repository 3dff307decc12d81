#pragma once
// Who a character is to the game (party leader, the player's character) and whether a game-wide
// feature is allowed: the small questions the character's permission, action and gait
// operations share. Main thread.
#include <cstdint>

#include "entity/core/EntityId.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"

inline bool IsPartyLeaderId(EntityId id)
{
    return g_partySystem != nullptr && id != 0 && g_partySystem->GetLeaderId() == id;
}

inline bool IsControlledCharacterId(EntityId id)
{
    return g_playerController != nullptr && id != 0 && g_playerController->controlledEntityId == id;
}

// Allowed when no feature restrictions exist.
inline bool IsGameFeatureAllowed(uint32_t feature)
{
    return g_featureRestrictions == nullptr || g_featureRestrictions->IsFeatureAllowed(feature);
}
