#include "entity/core/LocatorComponentManager.h"

#include <new>

#include "entity/core/Entity.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"

namespace locator_manager {

void RunClearComputed(void* manager, DeltaTimer& timer)
{
    static_cast<LocatorComponentManager*>(manager)->ClearComputedPhase(timer);
}

}  // namespace locator_manager

LocatorComponentManager::~LocatorComponentManager()
{
    // The components' records live in the heap: they go before it does.
    if (m_stepRegistered || m_heap != nullptr) {
        LocatorComponentManager::Release();
    }
}

bool LocatorComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    MemoryManager* memory = GetMemoryManager();
    Allocator* shared = memory != nullptr ? memory->GetDefaultSharedAllocator() : nullptr;
    if (shared != nullptr) {
        m_heap = new (std::nothrow) HeapAllocator();
        if (m_heap == nullptr) {
            return false;
        }
        Result result = m_heap->Initialize(shared, kLockOwned, nullptr, shared);
        if (Succeeded(result)) {
            result = m_heap->Configure(1024, 0x600000, 4096, 256, 1024, 0x8000);
        }
        if (Failed(result)) {
            m_heap->Release();
            m_heap = nullptr;
            return false;
        }
    }
    FrameDelegate delegate;
    delegate.BindObjectFunction(this, &locator_manager::RunClearComputed);
    m_stepRegistered = RegisterFrameStep(FrameStep::kLocatorComponentManagerStep, delegate);
    return true;
}

void LocatorComponentManager::Release()
{
    if (m_stepRegistered) {
        UnregisterFrameStep(FrameStep::kLocatorComponentManagerStep);
        m_stepRegistered = false;
    }
    PooledComponentManager::Release();
    if (m_heap != nullptr) {
        m_heap->Release();
        m_heap = nullptr;
    }
}

void LocatorComponentManager::OnComponentCreated(EntityId id, LocatorComponent& component)
{
    (void)id;
    component.SetManager(this);
}

void LocatorComponentManager::ClearComputedPhase(DeltaTimer& timer)
{
    (void)timer;
    const ComponentList& list = GetLiveList();
    for (uint64_t i = 0; i < list.Size(); ++i) {
        auto* component = static_cast<LocatorComponent*>(list[i]);
        const Entity* entity = component->GetEntity();
        if ((component->flags & LocatorComponent::kKeepComputed) != 0 ||
            (entity != nullptr && entity->HasFlag(kEntityKeepsLocators))) {
            continue;
        }
        component->GetSet().ClearComputed();
    }
}
