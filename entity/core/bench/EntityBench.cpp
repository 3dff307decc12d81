// Entity lookups from eight worker threads over 20,000 live entities while the main thread
// creates and destroys entities through the queues, against oneTBB's concurrent_hash_map under
// the same load; and the cost of an update with empty queues at 2,000 and 20,000 entities.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <tbb/concurrent_hash_map.h>

#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "platform/core/DeltaTimer.h"
#include "platform/scene/SceneNodePool.h"

namespace {

constexpr uint32_t kReaders = 8;
constexpr uint32_t kLiveEntities = 20000;
constexpr uint32_t kChurnPerFrame = 64;
constexpr auto kRunTime = std::chrono::milliseconds(500);

// A pool, a manager with every type registered, `count` kind-6 entities (no rows needed) that
// stay, and a churn set that the main thread destroys and creates again through the queues.
class World {
public:
    static constexpr uint32_t kChurnSet = 256;

    explicit World(uint32_t count)
    {
        SceneNodePoolParameters parameters;
        parameters.capacity = EntityManager::kRecordCapacity + 1024;
        SceneNodePool::Create(parameters);
        manager = CreateWorldObject<EntityManager>();
        g_entityManager = manager;
        manager->Initialize();
        request.originId = 6u << 24;
        request.creationFlags = 0;
        manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
        for (uint32_t i = 0; i < count; ++i) {
            stable.push_back(manager->CreateEntityNow(request)->GetId());
        }
    }
    ~World()
    {
        manager->RemoveEntityListener(&created);
        manager->Shutdown();
        DestroyWorldObject(manager);
        SceneNodePool::Destroy();
    }

    // Creates the churn set and starts listening for the entities the updates make.
    void FillChurnSet()
    {
        for (uint32_t i = 0; i < kChurnSet; ++i) {
            churn.push_back(manager->CreateEntityNow(request)->GetId());
        }
        manager->AddEntityListener(&created);
    }

    // One frame: the oldest churn entities are destroyed and as many are queued, then the
    // update carries both out. `onDestroy` and `onCreate` mirror the change elsewhere.
    template <class OnDestroy, class OnCreate>
    void ChurnFrame(OnDestroy onDestroy, OnCreate onCreate)
    {
        for (uint32_t i = 0; i < kChurnPerFrame; ++i) {
            const EntityId id = churn[(cursor + i) % churn.size()];
            manager->DestroyEntity(id);
            onDestroy(id);
            manager->QueueCreateEntity(request);
        }
        DeltaTimer timer;
        manager->Update(timer);
        // Fresh or recycled, the new ids are the ones the map has and the churn set lost.
        uint32_t slot = cursor;
        for (Entity* entity : created.entities) {
            churn[slot % churn.size()] = entity->GetId();
            onCreate(entity->GetId(), entity);
            ++slot;
        }
        created.entities.clear();
        cursor = (cursor + kChurnPerFrame) % static_cast<uint32_t>(churn.size());
    }

    struct CreatedList final : EntityListener {
        void OnEntityCreated(Entity& entity, const EntityCreateInfo&) override { entities.push_back(&entity); }
        std::vector<Entity*> entities;
    };

    EntityManager* manager;
    EntityCreateInfo request;
    CreatedList created;
    std::vector<EntityId> stable;
    std::vector<EntityId> churn;
    uint32_t cursor = 0;
};

// Runs `lookup` on eight threads over the live ids while the main thread churns; reports the
// lookups per second of all readers together.
template <class Lookup, class OnDestroy, class OnCreate>
void RunReaders(benchmark::State& state, World& world, Lookup lookup, OnDestroy onDestroy, OnCreate onCreate)
{
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<uint64_t> total{0};
        std::atomic<uint64_t> found{0};
        const std::vector<EntityId>& snapshot = world.stable;  // live through the whole run
        std::vector<std::thread> readers;
        for (uint32_t t = 0; t < kReaders; ++t) {
            readers.emplace_back([&, t] {
                uint64_t done = 0, hits = 0;
                uint32_t i = t * 2503;
                while (!stop.load(std::memory_order_relaxed)) {
                    for (int n = 0; n < 256; ++n) {
                        i = (i + 7919) % snapshot.size();
                        hits += lookup(snapshot[i]) ? 1 : 0;
                    }
                    done += 256;
                }
                total.fetch_add(done);
                found.fetch_add(hits);
            });
        }
        const auto start = std::chrono::steady_clock::now();
        uint64_t frames = 0;
        while (std::chrono::steady_clock::now() - start < kRunTime) {
            world.ChurnFrame(onDestroy, onCreate);
            ++frames;
        }
        stop.store(true);
        for (std::thread& reader : readers) {
            reader.join();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["lookups_per_s"] = static_cast<double>(total.load()) / seconds;
        state.counters["hit_ratio"] = static_cast<double>(found.load()) / static_cast<double>(total.load());
        state.counters["frames"] = static_cast<double>(frames);
    }
}

void BM_FindEntityUnderChurn(benchmark::State& state)
{
    World world(kLiveEntities);
    world.FillChurnSet();
    EntityManager* manager = world.manager;
    RunReaders(
        state, world, [manager](EntityId id) { return manager->FindEntity(id) != nullptr; }, [](EntityId) {},
        [](EntityId, Entity*) {});
}

void BM_TbbConcurrentHashMapUnderChurn(benchmark::State& state)
{
    World world(kLiveEntities);
    using Map = tbb::concurrent_hash_map<uint32_t, Entity*>;
    Map map;
    world.FillChurnSet();
    for (const std::vector<EntityId>* ids : {&world.stable, &world.churn}) {
        for (EntityId id : *ids) {
            Map::accessor access;
            map.insert(access, id);
            access->second = world.manager->FindEntity(id);
        }
    }
    RunReaders(
        state, world,
        [&map](EntityId id) {
            Map::const_accessor access;
            return map.find(access, id) && access->second != nullptr;
        },
        [&map](EntityId id) { map.erase(id); },
        [&map](EntityId id, Entity* entity) {
            Map::accessor access;
            map.insert(access, id);
            access->second = entity;
        });
}

void BM_UpdateWithEmptyQueues(benchmark::State& state)
{
    World world(static_cast<uint32_t>(state.range(0)));
    DeltaTimer timer;
    for (auto _ : state) {
        world.manager->Update(timer);
    }
    state.counters["entities"] = static_cast<double>(world.manager->GetEntityCount());
}

}  // namespace

BENCHMARK(BM_FindEntityUnderChurn)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TbbConcurrentHashMapUnderChurn)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateWithEmptyQueues)->Arg(2000)->Arg(20000);
