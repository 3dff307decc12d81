#include "physics/PhysicsModule.h"

#include "host/kit/kit_runtime.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MallocAllocator.h"
#include "platform/memory/MemoryManager.h"

#include <atomic>
#include <memory>
#include <new>

namespace {
std::atomic<PhysicsModule*> g_physicsModule{nullptr};
}  // namespace

struct PhysicsModule::State {
    Allocator* heap = nullptr;
    MallocAllocator* ownHeap = nullptr;
    kit::SystemBlockAllocator kitBlocks;
    std::unique_ptr<kit::FreeListMemorySystem> kitMemory;
    std::atomic<uint64_t> statisticsFlags{0};
    std::atomic<uint32_t> statisticsFlushes{0};
    std::atomic<JobWorkerPool*> jobPool{nullptr};
};

bool PhysicsModule::Start(Allocator* heap)
{
    if (g_physicsModule.load() != nullptr)
        return false;
    auto* module = new (std::nothrow) PhysicsModule();
    if (module == nullptr)
        return false;
    module->m_state = new (std::nothrow) State();
    if (module->m_state == nullptr) {
        delete module;
        return false;
    }
    State& s = *module->m_state;
    if (heap == nullptr) {
        if (MemoryManager* manager = GetMemoryManager())
            heap = manager->GetDefaultSharedAllocator();
    }
    if (heap == nullptr) {
        s.ownHeap = new (std::nothrow) MallocAllocator();
        if (s.ownHeap == nullptr || s.ownHeap->Initialize(nullptr, 0, nullptr, nullptr) < 0) {
            delete module;
            return false;
        }
        heap = s.ownHeap;
    }
    s.heap = heap;
    s.kitMemory.reset(new (std::nothrow) kit::FreeListMemorySystem(s.kitBlocks));
    g_physicsModule.store(module);
    return true;
}

void PhysicsModule::Stop()
{
    delete g_physicsModule.exchange(nullptr);
}

PhysicsModule* PhysicsModule::Get() { return g_physicsModule.load(std::memory_order_acquire); }

void PhysicsModule::FlushMemoryStatistics()
{
    // The report goes nowhere yet: the kit memory system has no statistics writer here.
    m_state->statisticsFlags.store(0, std::memory_order_relaxed);
    m_state->statisticsFlushes.fetch_add(1, std::memory_order_relaxed);
}

void PhysicsModule::RequestMemoryStatistics() { m_state->statisticsFlags.fetch_or(1, std::memory_order_relaxed); }

uint32_t PhysicsModule::GetStatisticsFlushCount() const
{
    return m_state->statisticsFlushes.load(std::memory_order_relaxed);
}

void PhysicsModule::LendJobPool(JobWorkerPool* pool)
{
    m_state->jobPool.store(pool, std::memory_order_release);
}

JobWorkerPool* PhysicsModule::GetJobPool() const
{
    return m_state->jobPool.load(std::memory_order_acquire);
}

PhysicsModule::~PhysicsModule()
{
    if (m_state == nullptr)
        return;
    m_state->kitMemory.reset();
    if (m_state->ownHeap != nullptr) {
        m_state->ownHeap->ReleaseCaches();
        m_state->ownHeap->Terminate();
        delete m_state->ownHeap;
    }
    delete m_state;
}

Allocator* PhysicsModule::GetHeap(PhysicsHeap) const { return m_state->heap; }

kit::MemorySystem* PhysicsModule::GetKitMemory() const { return m_state->kitMemory.get(); }

size_t PhysicsModule::CollectKitGarbage(size_t blocks)
{
    return m_state->kitMemory ? m_state->kitMemory->CollectIncremental(blocks) : 0;
}

Allocator* GetPhysicsHeap(PhysicsHeap which)
{
    PhysicsModule* module = PhysicsModule::Get();
    return module != nullptr ? module->GetHeap(which) : nullptr;
}

Allocator* GetPhysicsQueryAllocator() { return GetPhysicsHeap(PhysicsHeap::World); }
