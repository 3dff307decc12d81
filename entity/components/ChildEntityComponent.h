#pragma once
// ChildEntityComponent (component type 46): short-lived copies of a character. Up to four child
// entities (origin id 9) are shown with a fade value for a lifetime and faded out over their last
// seconds; an expired child is hidden and kept for the next request instead of destroyed, and one
// hidden child can be prepared when the character is created. Timeline clips, battle actions and
// the player controller refresh the bindings and spawn; the component is cleared when the
// character leaves play. Main thread.
#include <cstdint>

#include "entity/core/Component.h"
#include "entity/core/PooledComponentManager.h"
#include "platform/core/Vector3.h"

class DeltaTimer;

struct ChildEntityRecord {
    // Flag bits.
    static constexpr uint32_t kTimed = 1u << 0;
    static constexpr uint32_t kFading = 1u << 1;
    static constexpr uint32_t kHidden = 1u << 2;
    static constexpr uint32_t kPreparedHidden = 1u << 3;

    uint32_t pendingId = 0;  // the queued creation, 0 when none
    uint32_t entityId = 0;   // the child, 0 while its creation is pending
    Vector3 direction;
    float fadeValue = 1.0f;
    float timeLeft = 0.0f;
    float fadeTime = 0.0f;
    uint32_t flags = 0;
};

class ChildEntityComponent final : public TypedComponent<ChildEntityComponent> {
public:
    static constexpr uint32_t kSlotCount = 4;
    static constexpr uint32_t kChildOrigin = 9;
    static constexpr uint32_t kFadeChannel = 7;

    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;

    // Shows one child (a hidden one, else a free slot's new one, else the timed child with the
    // least time left); false when none can be used or the creation cannot be queued.
    bool Spawn(const Vector3& direction, float fadeValue, float lifetime, float fadeTime);
    // Captures the owner's weapon state now (callers call it right before Spawn).
    void RefreshBindings();
    // Queues one child that becomes hidden and reusable when made; false without a free slot.
    bool PrepareHiddenChild();
    // Cancels every pending creation, destroys every child and frees every slot.
    void Clear();
    void Update(const DeltaTimer& timer);
    // The creation callback of every queued child (user data: the manager).
    static void OnChildCreated(void* target, const void* boundData, Entity* entity, const EntityCreateInfo& request);

    bool IsActive(uint32_t slot) const { return slot < kSlotCount && m_active[slot]; }
    const ChildEntityRecord& GetRecord(uint32_t slot) const { return m_records[slot < kSlotCount ? slot : 0]; }
    uint32_t GetActiveCount() const;
    bool IsWeaponOut() const { return m_weaponOut != 0; }
    // Set by Initialize: expired children are hidden and kept.
    uint8_t keepFlag = 0;

private:
    void ApplyToChild(const ChildEntityRecord& record);
    int32_t TakeFreeSlot();

    ChildEntityRecord m_records[kSlotCount];
    bool m_active[kSlotCount] = {};
    uint8_t m_weaponOut = 0;
};

// The manager of type 46 (160 components): characters whose row (data table 26) exists and whose
// column 1 is neither 7 nor 8 get the component; those of column 1 equal to 1 start with one
// prepared hidden child unless made with creation flag bit 1. Its frame step updates every
// component with the frame timer scaled by the owner's time scale.
class ChildEntityComponentManager final : public PooledComponentManager<ChildEntityComponent> {
public:
    static constexpr uint32_t kKindColumn = 1;

    using PooledComponentManager::PooledComponentManager;
    ~ChildEntityComponentManager() override;

    bool Initialize() override;
    void Release() override;
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    void OnEntityCreated(EntityManager& manager, Entity& entity, const EntityCreateInfo& request,
                         const OriginRows& rows) override;
    void UpdatePhase(DeltaTimer& timer);

    // Queues a child of the owner; the creation's id, or 0 (owner gone, queue refused).
    static uint32_t QueueChildCreation(uint32_t ownerId, bool weaponOut, bool visible);
};

// Binds the manager to its row (the game assembly, before an entity manager is made).
void RegisterChildEntityComponentClasses();
