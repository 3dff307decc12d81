// NodeIdMap lookups against std::unordered_map<int32_t, ModelSetNode*> on the same node ids: a
// 2,000-node model set, looked up in a shuffled order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "entity/core/NodeIdMap.h"

namespace {

constexpr int32_t kNodes = 2000;

// Node ids as model-set files number them: sparse, in the thousands.
std::vector<int32_t> NodeIds()
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < kNodes; ++i) {
        ids.push_back(1000 + i * 13);
    }
    std::mt19937 random(77);
    std::shuffle(ids.begin(), ids.end(), random);
    return ids;
}

ModelSetNode* NodeOf(int32_t id) { return reinterpret_cast<ModelSetNode*>(uintptr_t(id) * 16); }

void BM_NodeIdMapFind(benchmark::State& state)
{
    const std::vector<int32_t> ids = NodeIds();
    NodeIdMap map;
    map.Reserve(kNodes + 1);
    for (int32_t id : ids) {
        map.Insert(id, NodeOf(id));
    }
    for (auto _ : state) {
        for (int32_t id : ids) {
            benchmark::DoNotOptimize(map.Find(id));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodes);
}
BENCHMARK(BM_NodeIdMapFind);

void BM_UnorderedMapFindPeer(benchmark::State& state)
{
    const std::vector<int32_t> ids = NodeIds();
    std::unordered_map<int32_t, ModelSetNode*> map;
    map.reserve(kNodes + 1);
    for (int32_t id : ids) {
        map.emplace(id, NodeOf(id));
    }
    for (auto _ : state) {
        for (int32_t id : ids) {
            const auto found = map.find(id);
            benchmark::DoNotOptimize(found != map.end() ? found->second : nullptr);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodes);
}
BENCHMARK(BM_UnorderedMapFindPeer);

}  // namespace
