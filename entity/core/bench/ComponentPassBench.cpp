// DispatchComponentPass over 128 components of trivial work (one counter step each) against
// tbb::parallel_for over the same 128 components, both on four threads (the posting thread and
// three workers), measured in the same run.
#include <benchmark/benchmark.h>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <cstdint>
#include <vector>

#include "entity/core/Component.h"
#include "entity/core/ComponentList.h"
#include "entity/core/ComponentPass.h"
#include "game/jobs/GameJobSystem.h"
#include "game/jobs/JobTable.h"

namespace {

constexpr uint32_t kPassWorkers = 3;
constexpr size_t kPassComponents = 128;

struct PassedComponent final : TypedComponent<PassedComponent> {
    uint64_t counter = 0;
};

// The trivial work of one component.
inline void Touch(PassedComponent* component)
{
    benchmark::DoNotOptimize(++component->counter);
}

class TouchCall final : public PostedCall {
public:
    void RunOne(void* const* slot) override { Touch(static_cast<PassedComponent*>(static_cast<Component*>(*slot))); }
};

struct PassSetup {
    PassSetup() : components(kPassComponents)
    {
        for (PassedComponent& component : components) {
            list.Append(&component);
        }
    }
    ~PassSetup()
    {
        for (PassedComponent& component : components) {
            list.Remove(&component);
        }
    }
    std::vector<PassedComponent> components;
    ComponentList list;
};

void BM_DispatchComponentPass(benchmark::State& state)
{
    auto* jobs = new GameJobSystem();
    jobs->Start(kPassWorkers);
    JobTable::Create();
    {
        PassSetup setup;
        for (auto _ : state) {
            DispatchComponentPass<TouchCall>(setup.list);
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPassComponents));
    }
    JobTable::Destroy();
    delete jobs;
}
BENCHMARK(BM_DispatchComponentPass)->UseRealTime();

void BM_TbbParallelForComponents(benchmark::State& state)
{
    tbb::task_arena arena(static_cast<int>(kPassWorkers + 1));
    PassSetup setup;
    Component* const* items = setup.list.begin();
    for (auto _ : state) {
        arena.execute([&] {
            tbb::parallel_for(size_t(0), kPassComponents,
                              [&](size_t i) { Touch(static_cast<PassedComponent*>(items[i])); });
        });
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPassComponents));
}
BENCHMARK(BM_TbbParallelForComponents)->UseRealTime();

}  // namespace
