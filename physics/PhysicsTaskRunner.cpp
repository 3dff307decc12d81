#include "physics/PhysicsTaskRunner.h"

#include "host/kit/kit_world.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/memory/AllocationCalls.h"

#include <atomic>
#include <new>

namespace {
std::atomic<PhysicsTaskRunner*> g_physicsTaskRunner{nullptr};
thread_local int t_insidePhysicsStep = 0;

class InsideStepScope {
public:
    InsideStepScope() { ++t_insidePhysicsStep; }
    ~InsideStepScope() { --t_insidePhysicsStep; }
};
}  // namespace

bool IsInsidePhysicsStep() { return t_insidePhysicsStep != 0; }

bool PhysicsTaskRunner::Create(Allocator* heap, JobWorkerPool* pool)
{
    if (g_physicsTaskRunner.load() != nullptr || heap == nullptr)
        return false;
    void* storage = AllocateMemory(sizeof(PhysicsTaskRunner), heap, 64);
    if (storage == nullptr)
        return false;
    auto* runner = new (storage) PhysicsTaskRunner();
    runner->m_heap = heap;
    bool ok = true;
    for (PhysicsCallbackList& list : runner->m_lists)
        ok = ok && list.Init(heap);
    const int32_t workers = pool != nullptr ? static_cast<int32_t>(pool->GetWorkerCount()) : 0;
    runner->m_setA = ok ? PhysicsJobSet::Create(workers) : nullptr;
    runner->m_setB = runner->m_setA != nullptr ? PhysicsJobSet::Create(1) : nullptr;
    if (runner->m_setB == nullptr) {
        runner->~PhysicsTaskRunner();
        FreeMemory(storage, sizeof(PhysicsTaskRunner), heap);
        return false;
    }
    runner->m_pool = pool;
    g_physicsTaskRunner.store(runner);
    return true;
}

void PhysicsTaskRunner::Shutdown()
{
    PhysicsTaskRunner* runner = g_physicsTaskRunner.exchange(nullptr);
    if (runner == nullptr)
        return;
    runner->m_queue.Stop();
    runner->m_pool = nullptr;
    Allocator* heap = runner->m_heap;
    runner->~PhysicsTaskRunner();
    FreeMemory(runner, sizeof(PhysicsTaskRunner), heap);
}

PhysicsTaskRunner::~PhysicsTaskRunner()
{
    PhysicsJobSet::Destroy(m_setB);
    PhysicsJobSet::Destroy(m_setA);
    for (PhysicsCallbackList& list : m_lists)
        list.Release();
}

PhysicsTaskRunner* PhysicsTaskRunner::Get() { return g_physicsTaskRunner.load(std::memory_order_acquire); }

bool PhysicsTaskRunner::AttachPool(JobWorkerPool* pool)
{
    if (pool == nullptr || m_pool != nullptr)
        return false;
    PhysicsJobSet* jobs = PhysicsJobSet::Create(static_cast<int32_t>(pool->GetWorkerCount()));
    if (jobs == nullptr)
        return false;
    PhysicsJobSet::Destroy(m_setA);
    m_setA = jobs;
    m_pool = pool;
    return true;
}

int32_t PhysicsTaskRunner::WorkerCount() const { return m_setA != nullptr ? m_setA->JobCount() : 0; }

void PhysicsTaskRunner::ProcessQueue(void* runner, void*, void*, void*)
{
    InsideStepScope inside;
    static_cast<PhysicsTaskRunner*>(runner)->m_queue.Process();
}

void PhysicsTaskRunner::StepPhases(kit::World& world, const PhysicsStepInput& input)
{
    InsideStepScope inside;
    if (input.threadCount <= 1) {
        world.Step(input.dt);
        return;
    }
    kit::TaskGraph graph;
    world.AddStepTasks(graph, input.dt);
    m_queue.SetThreadCount(input.threadCount);
    if (!m_queue.Submit(graph)) {
        world.Step(input.dt);
        return;
    }
    m_pendingGraph.store(&graph, std::memory_order_release);
    PhysicsCallback process;
    process.function = &PhysicsTaskRunner::ProcessQueue;
    process.userData = this;
    m_setA->RunSome(process, m_pool, input.threadCount - 1);
    m_queue.Process();
    m_setA->Wait();
    m_queue.Finish();
    m_pendingGraph.store(nullptr, std::memory_order_release);
}

void PhysicsTaskRunner::RunList0(void* argument)
{
    InsideStepScope inside;
    PhysicsCallbackList& list = m_lists[0];
    while (const PhysicsCallback* entry = list.TakeNext())
        entry->function(entry->userData, const_cast<uint8_t*>(entry->argument), argument, nullptr);
}

void PhysicsTaskRunner::RunList2()
{
    InsideStepScope inside;
    PhysicsCallbackList& list = m_lists[2];
    while (const PhysicsCallback* entry = list.TakeNext())
        entry->function(entry->userData, const_cast<uint8_t*>(entry->argument), nullptr, nullptr);
}

void PhysicsTaskRunner::RunListInOrder(int index, void* argument)
{
    InsideStepScope inside;
    PhysicsCallbackList& list = m_lists[index];
    while (const PhysicsCallback* entry = list.TakeNext())
        entry->function(entry->userData, const_cast<uint8_t*>(entry->argument), argument, nullptr);
}
