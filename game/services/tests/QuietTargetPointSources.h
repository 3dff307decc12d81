#pragma once
// Target point sources for tests that only need entities to be active or not: every other
// question answers "none".
#include <set>

#include "game/services/TargetPointSources.h"

class QuietTargetPointSources final : public TargetPointSources {
public:
    bool EntityExists(uint32_t entity) const override { return IsEntityActive(entity); }
    bool IsEntityActive(uint32_t entity) const override { return allActive || active.count(entity) != 0; }
    bool GetEntityPosition(uint32_t, WorldPosition*) const override { return false; }
    bool GetEntityForward(uint32_t, Vector3*) const override { return false; }
    LocatorResult GetLocatorPosition(uint32_t, uint32_t, WorldPosition*) const override { return LocatorResult::kMissing; }
    bool GetAttachedObjectPoint(uint32_t, const void*, const char*, uint32_t, WorldPosition*, float*) const override
    {
        return false;
    }
    bool HasLockableState(uint32_t) const override { return false; }
    bool IsMarkingSuppressed() const override { return false; }
    bool HasEntityStateBits(uint32_t) const override { return false; }
    uint32_t GetRegisteredTargetPoints(uint32_t, TargetPoint* const**) const override { return 0; }
    uint32_t GetLinkedEntities(uint32_t, uint32_t*, uint32_t) const override { return 0; }

    bool allActive = false;
    std::set<uint32_t> active;
};
