#pragma once
// CombatEffectHost: how the combat component has the effects of a hit made: the effect owner's
// effect component creates an instance for the request (one reference for the caller), which
// the combat component starts and lets go. Unless another host is installed
// (SetCombatEffectHost), the owner's EffectComponent makes the instance. Main thread.
#include <cstdint>

#include "platform/scene/WorldPosition.h"

class EffectInstance;

struct CombatEffectRequest {
    uint32_t effectId = 0;
    // Creation flags (9 or 10 for strong hits, 5 or 6 otherwise, with the side and player bits).
    uint32_t flags = 0;
    // The request's bit set: the effect id's bit and the row's extra bit.
    uint64_t bits = 0;
    WorldPosition position;
    bool takesAttackerRotation = false;
    float rotation[3] = {};
    uint32_t attackerId = 0;
    uint32_t victimId = 0;
    // The entity an effect that follows its target follows (attach kind 3).
    uint32_t followEntityId = 0;
};

class CombatEffectHost {
public:
    virtual ~CombatEffectHost() = default;
    // A new instance made by the owner's effect component for the request, or null.
    virtual EffectInstance* CreateEffect(uint32_t ownerEntityId, const CombatEffectRequest& request) = 0;
};

// Installs a host (null goes back to the effect-component host).
void SetCombatEffectHost(CombatEffectHost* host);
// The installed host, else the effect-component host; never null.
CombatEffectHost* GetCombatEffectHost();
