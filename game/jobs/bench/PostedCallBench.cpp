// Posted calls against tbb::parallel_for on the same number of threads: 2,560 items of about
// 1 microsecond each (the character passes' shape), and the cost of posting an empty list.
#include <benchmark/benchmark.h>

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "game/jobs/GameJobSystem.h"
#include "game/jobs/JobTable.h"
#include "game/jobs/PostedCall.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

constexpr uint32_t kWorkers = 3;
constexpr size_t kItems = 2560;

struct BenchItem {
    uint64_t value = 0;
};

// About 1 microsecond of arithmetic on the item.
inline void Work(BenchItem* item)
{
    uint64_t x = item->value + 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 180; ++i) {
        x ^= x >> 13;
        x *= 0xFF51AFD7ED558CCDull;
    }
    benchmark::DoNotOptimize(x);
    item->value = x;
}

// Items the posting (main) thread ran itself, against all items.
std::atomic<uint64_t> g_itemsOnMain{0};
std::atomic<uint64_t> g_itemsAll{0};
thread_local bool t_isMain = false;

class BenchCall final : public PostedCall {
public:
    void RunOne(void* const* slot) override
    {
        Work(static_cast<BenchItem*>(*slot));
        g_itemsAll.fetch_add(1, std::memory_order_relaxed);
        if (t_isMain) {
            g_itemsOnMain.fetch_add(1, std::memory_order_relaxed);
        }
    }
};

struct JobSystemScope {
    JobSystemScope()
    {
        system = new GameJobSystem();
        system->Start(kWorkers);
        JobTable::Create();
    }
    ~JobSystemScope()
    {
        JobTable::Destroy();
        delete system;
    }
    GameJobSystem* system;
};

void BM_DispatchPostedCall(benchmark::State& state)
{
    JobSystemScope jobs;
    std::vector<BenchItem> items(kItems);
    std::vector<void*> list;
    for (BenchItem& item : items) {
        list.push_back(&item);
    }
    t_isMain = true;
    g_itemsOnMain = 0;
    g_itemsAll = 0;
    for (auto _ : state) {
        DispatchPostedCall<BenchCall>(list.data(), list.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kItems));
    state.counters["main_share"] =
        g_itemsAll.load() != 0 ? static_cast<double>(g_itemsOnMain.load()) / static_cast<double>(g_itemsAll.load()) : 0.0;
}
BENCHMARK(BM_DispatchPostedCall)->UseRealTime();

void BM_TbbParallelFor(benchmark::State& state)
{
    tbb::task_arena arena(static_cast<int>(kWorkers + 1));
    std::vector<BenchItem> items(kItems);
    for (auto _ : state) {
        arena.execute([&] {
            tbb::parallel_for(size_t(0), kItems, [&](size_t i) { Work(&items[i]); });
        });
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kItems));
}
BENCHMARK(BM_TbbParallelFor)->UseRealTime();

void BM_DispatchEmptyList(benchmark::State& state)
{
    JobSystemScope jobs;
    for (auto _ : state) {
        DispatchPostedCall<BenchCall>(nullptr, 0);
    }
}
BENCHMARK(BM_DispatchEmptyList);

}  // namespace
