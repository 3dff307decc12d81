// FindComponent of a component manager against std::unordered_map<uint32_t, T*> on the same keys:
// 2,560 live components (the largest pools), looked up in a shuffled order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "entity/core/Component.h"
#include "entity/core/PooledComponentManager.h"

namespace {

constexpr uint32_t kComponents = 2560;

struct LookedUpComponent final : TypedComponent<LookedUpComponent> {
    uint64_t payload = 0;
};

// Entity ids as the entity manager hands them out: an index with a generation byte on top.
std::vector<uint32_t> LookupKeys()
{
    std::vector<uint32_t> keys;
    for (uint32_t i = 0; i < kComponents; ++i) {
        keys.push_back((1u << 24) | (i * 7 + 1));
    }
    std::mt19937 random(1234);
    std::shuffle(keys.begin(), keys.end(), random);
    return keys;
}

void BM_FindComponent(benchmark::State& state)
{
    static const ComponentTypeInfo info{"Looked up", kComponents, 1023, 15, 128};
    PooledComponentManager<LookedUpComponent> manager(info);
    manager.Initialize();
    const std::vector<uint32_t> keys = LookupKeys();
    for (uint32_t key : keys) {
        manager.CreateComponent(key);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.FindComponent(keys[i]));
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
    manager.Release();
}
BENCHMARK(BM_FindComponent);

void BM_UnorderedMapFind(benchmark::State& state)
{
    std::unordered_map<uint32_t, LookedUpComponent*> map;
    std::vector<LookedUpComponent> components(kComponents);
    const std::vector<uint32_t> keys = LookupKeys();
    for (uint32_t k = 0; k < kComponents; ++k) {
        map.emplace(keys[k], &components[k]);
    }
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(keys[i]);
        benchmark::DoNotOptimize(it != map.end() ? it->second : nullptr);
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_UnorderedMapFind);

}  // namespace
