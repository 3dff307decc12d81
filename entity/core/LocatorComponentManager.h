#pragma once
// LocatorComponentManager: the manager of the locator components (type 41): a pool of 768
// (growth 16) and the record heap every component's locator set allocates from (a heap over the
// memory system's shared allocator; plain memory when there is no memory system). Its frame step
// clears the computed transforms of every listed component whose flag bit 0 is clear and whose
// entity lacks flag 0x1000. Main thread.
#include "entity/core/LocatorComponent.h"
#include "entity/core/PooledComponentManager.h"

class DeltaTimer;
class HeapAllocator;

class LocatorComponentManager final : public PooledComponentManager<LocatorComponent> {
public:
    // Entity flag that keeps the computed transforms.
    static constexpr uint32_t kEntityKeepsLocators = 0x1000;

    using PooledComponentManager::PooledComponentManager;
    ~LocatorComponentManager() override;

    bool Initialize() override;
    void Release() override;
    // The per-frame reset.
    void ClearComputedPhase(DeltaTimer& timer);
    HeapAllocator* GetRecordHeap() const { return m_heap; }

protected:
    void OnComponentCreated(EntityId id, LocatorComponent& component) override;

private:
    HeapAllocator* m_heap = nullptr;
    bool m_stepRegistered = false;
};
