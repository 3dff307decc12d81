#pragma once
// MagicManager: the magic objects. One instance, created by the world-system builder and reached
// through g_magicManager from then until the builder's destroy pass. Spawn takes a request: one
// that names an owner entity becomes that entity's magic object, one without an owner waits in
// the pending list (256 slots) for a magic entity of its own. The magic objects and the frame
// phase that gives waiting requests their entities do not exist yet. Main thread only.
#include <cstdint>
#include <vector>

#include "game/world/WorldObject.h"
#include "gameplay/MagicSpawnRequest.h"

class MagicObject;

class MagicManager : public WorldObject<MagicManager> {
public:
    static constexpr uint32_t kPendingSlots = 256;

    MagicManager() = default;
    ~MagicManager() override;

    // Always true; an ownerless request finding every pending slot taken is dropped.
    bool Spawn(const MagicSpawnRequest& request);
    uint32_t GetPendingCount() const { return static_cast<uint32_t>(m_pending.size()); }
    const MagicSpawnRequest& GetPending(uint32_t i) const { return m_pending[i]; }

    // The live magic objects: their holders list them while they hold them.
    void AddLive(MagicObject* object);
    void RemoveLive(MagicObject* object);
    uint32_t GetLiveCount() const { return static_cast<uint32_t>(m_live.size()); }
    // Finishes every live object of the magic id and variant (-1: any variant); how many.
    uint32_t Stop(uint32_t magicId, int32_t variant);

private:
    std::vector<MagicSpawnRequest> m_pending;
    std::vector<MagicObject*> m_live;
};

extern MagicManager* g_magicManager;

// Finishes every live magic object of the id and variant (-1: every variant); nothing without
// the magic manager.
void StopMagicObjects(uint32_t magicId, int32_t variant);
