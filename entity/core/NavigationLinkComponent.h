#pragma once
// NavigationLinkComponent (component type 20): up to ten links of the navigation service that an
// entity owns (a ladder, a gap, a door of a placed object). It keeps two link parameter sets and
// switches every link it holds to the requested one (scene controllers request set 1 while they
// keep the object's link in use), and removes its links when the entity goes. Main thread.
#include <cstdint>

#include "entity/core/Component.h"
#include "entity/core/PooledComponentManager.h"
#include "nav/NavigationLink.h"
#include "platform/scene/WorldPosition.h"

class DeltaTimer;

// What CreateLink and CreateStripLink are asked for: two points (four for a strip), the two
// parameter sets and two flag bytes.
struct NavigationLinkRequest {
    WorldPosition points[4];
    NavigationLinkParams params[2];
    uint8_t flags[2] = {};
};

class NavigationLinkComponent final : public TypedComponent<NavigationLinkComponent> {
public:
    static constexpr uint32_t kSlotCount = 10;

    // A link from points 0 and 1 with the first parameter set, in the first free slot; null when
    // the service cannot make it or all ten slots are full (the new link is removed again).
    NavigationLink* CreateLink(const NavigationLinkRequest& request);
    // The same for a strip over all four points.
    NavigationLink* CreateStripLink(const NavigationLinkRequest& request);
    // Takes a held link out of the service and frees its slot; nothing for a link not held.
    void RemoveLink(NavigationLink* link);
    // Sets or clears flag `bit` (below 15) of every link held.
    void SetLinkFlag(uint32_t bit, bool on);
    // Removes every link.
    void Shutdown(Entity* entity) override;
    // When the requested set differs from the current one it becomes current and every link with
    // a valid handle takes it.
    void ApplyRequestedSet();

    NavigationLink* GetSlot(uint32_t i) const { return i < kSlotCount ? m_links[i] : nullptr; }
    uint32_t GetLinkCount() const;
    const NavigationLinkParams& GetParameterSet(uint32_t i) const { return m_sets[i & 1]; }

    uint8_t currentSet = 0;
    // The set asked for; scene controllers write 1 while they hold the object's link.
    uint8_t requestedSet = 0;

private:
    NavigationLink* Keep(NavigationLink* link, const NavigationLinkRequest& request);

    NavigationLink* m_links[kSlotCount] = {};
    NavigationLinkParams m_sets[2];
};

// The manager of type 20: its frame step applies every component's requested parameter set.
class NavigationLinkComponentManager final : public PooledComponentManager<NavigationLinkComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    ~NavigationLinkComponentManager() override;
    bool Initialize() override;
    void Release() override;
    void UpdatePhase(DeltaTimer& timer);
};
