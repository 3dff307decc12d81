#pragma once
// EntityTargetSources: what the entity core tells target points about entities: whether one
// exists and is active, its world position, the forward axis of its scene node and whether any of
// its state bits is set, and where an attached volume that a point follows is now. Locators,
// character states, registered points and entity links answer "none" until the components that
// hold them exist. The entity manager
// installs it while it is initialised. Main thread and frame jobs (reads only).
#include "game/services/TargetPointSources.h"

class EntityTargetSources final : public TargetPointSources {
public:
    bool EntityExists(uint32_t entity) const override;
    bool IsEntityActive(uint32_t entity) const override;
    bool GetEntityPosition(uint32_t entity, WorldPosition* out) const override;
    bool GetEntityForward(uint32_t entity, Vector3* out) const override;
    LocatorResult GetLocatorPosition(uint32_t entity, uint32_t locator, WorldPosition* out) const override;
    bool GetAttachedObjectPoint(uint32_t entity, const void* key, const char* name, uint32_t index, WorldPosition* out,
                                float* radius) const override;
    bool HasLockableState(uint32_t entity) const override;
    bool IsMarkingSuppressed() const override;
    bool HasEntityStateBits(uint32_t entity) const override;
    uint32_t GetRegisteredTargetPoints(uint32_t entity, TargetPoint* const** out) const override;
    uint32_t GetLinkedEntities(uint32_t entity, uint32_t* out, uint32_t max) const override;

    // Installs `sources` as the target points' entity world; Remove only takes out the same one.
    static void Install(EntityTargetSources* sources);
    static void Remove(EntityTargetSources* sources);
};
