#pragma once
// InteractionManager: interactions on placed objects. One instance, created by the world-system
// builder and reached through g_interactionManager from then until the builder's destroy pass; its
// world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

#include <cstdint>
#include <unordered_map>

class InteractionManager : public WorldObject<InteractionManager> {
public:
    InteractionManager() = default;
    ~InteractionManager() override;

    // Whether the player may use the interaction the placed object offers (its flag word says
    // which): 0 allowed, 1 refused after the refusal is announced, 2 refused without a word.
    static constexpr uint32_t kAllowed = 0;
    static constexpr uint32_t kRefusedAnnounced = 1;
    static constexpr uint32_t kRefused = 2;
    uint32_t CheckPermission(uint32_t layoutId, uint64_t flagWord) const
    {
        (void)flagWord;
        const auto found = m_permissions.find(layoutId);
        return found != m_permissions.end() ? found->second : kAllowed;
    }
    // The answer for the placed object, set by the story (kAllowed forgets it).
    void SetPermission(uint32_t layoutId, uint32_t answer)
    {
        if (answer == kAllowed) {
            m_permissions.erase(layoutId);
        } else {
            m_permissions[layoutId] = answer;
        }
    }

private:
    std::unordered_map<uint32_t, uint32_t> m_permissions;
};

extern InteractionManager* g_interactionManager;
