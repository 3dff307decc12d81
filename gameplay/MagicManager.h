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

class MagicManager : public WorldObject<MagicManager> {
public:
    static constexpr uint32_t kPendingSlots = 256;

    MagicManager() = default;
    ~MagicManager() override;

    // Always true; an ownerless request finding every pending slot taken is dropped.
    bool Spawn(const MagicSpawnRequest& request);
    uint32_t GetPendingCount() const { return static_cast<uint32_t>(m_pending.size()); }
    const MagicSpawnRequest& GetPending(uint32_t i) const { return m_pending[i]; }

private:
    std::vector<MagicSpawnRequest> m_pending;
};

extern MagicManager* g_magicManager;
