#include "game/jobs/GameJobSystem.h"

#include <new>

#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/memory/MemoryManager.h"

GameJobSystem* g_gameJobSystem = nullptr;

namespace {

// The game pool's workers share the main thread's heap in every allocator channel; the
// background workers each get their own heap of the default channel (so their allocations do not
// contend with the main thread's) and share the other three.
constexpr uint32_t kGameWorkerThreadKind = kThreadKindSharedOnly;
constexpr uint32_t kBackgroundWorkerThreadKind = kThreadKindGameWorker;

void PrepareWorker(uint32_t threadKind)
{
    // Without a running memory manager there are no channels: the worker allocates through the
    // shared allocators.
    if (MemoryManager* memory = GetMemoryManager()) {
        memory->SetupThread(threadKind);
    }
}

}  // namespace

GameJobSystem::GameJobSystem()
{
    g_gameJobSystem = this;
}

GameJobSystem::~GameJobSystem()
{
    if (m_backgroundPool != nullptr) {
        m_backgroundPool->Stop();
        delete m_backgroundPool;
        m_backgroundPool = nullptr;
    }
    if (m_gamePool != nullptr) {
        m_gamePool->Stop();
        delete m_gamePool;
        m_gamePool = nullptr;
    }
    if (g_gameJobSystem == this) {
        g_gameJobSystem = nullptr;
    }
}

JobWorkerPool* GameJobSystem::StartPool(uint32_t count, uint32_t cap, uint32_t threadKind)
{
    JobWorkerPool* pool = new (std::nothrow) JobWorkerPool();
    if (pool == nullptr) {
        return nullptr;
    }
    if (!pool->Start(kBelowNormalPriority, count, cap)) {
        delete pool;  // Start has already torn the workers down
        return nullptr;
    }
    pool->SetAffinity(kProcessorSetAll);
    // One start-up job per worker, each waited for, so every worker is prepared before use.
    struct Prepare {
        uint32_t kind;
        void operator()() const { PrepareWorker(kind); }
    };
    EventJob startup(Callable<void()>::FromFunctor(Prepare{threadKind}));
    for (uint32_t i = 0; i < pool->GetWorkerCount(); ++i) {
        startup.Rearm();
        if (pool->PushToWorker(i, &startup)) {
            startup.Wait();
        }
    }
    return pool;
}

bool GameJobSystem::Start(uint32_t gameWorkers)
{
    delete m_gamePool;
    m_gamePool = StartPool(gameWorkers, kGamePoolCap, kGameWorkerThreadKind);
    if (m_gamePool == nullptr) {
        return false;
    }
    delete m_backgroundPool;
    m_backgroundPool = StartPool(kBackgroundWorkers, kBackgroundWorkers, kBackgroundWorkerThreadKind);
    if (m_backgroundPool == nullptr) {
        return false;
    }
    // The GPU device binds a recording context to each game worker and the physics module
    // registers both pools once those services exist in the program.
    return true;
}

bool GameJobSystem::QueueBackground(Lane lane, Job* job)
{
    if (m_backgroundPool == nullptr || job == nullptr) {
        return false;
    }
    const uint32_t count = m_backgroundPool->GetWorkerCount();
    if (count == 0) {
        return false;
    }
    return m_backgroundPool->PushToWorker(static_cast<uint32_t>(lane) % count, job);
}
