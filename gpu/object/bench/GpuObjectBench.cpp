// AddRef/Release pairs of one GPU object on 8 threads, against copying and destroying one
// std::shared_ptr on as many threads.
#include "gpu/object/GpuObject.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class BenchObject : public GpuObject {
public:
    BenchObject() : GpuObject(GpuObjectKind::kOther, 0) {}
};

struct Payload {
    uint64_t value = 0;
};

BenchObject* g_object = nullptr;
std::shared_ptr<Payload> g_shared;

void BM_GpuObjectAddRefRelease(benchmark::State& state)
{
    if (state.thread_index() == 0)
        g_object = NewGpuObject<BenchObject>();
    for (auto _ : state) {
        g_object->AddRef();
        g_object->Release();
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        g_object->Release();
        g_object = nullptr;
    }
}
BENCHMARK(BM_GpuObjectAddRefRelease)->Threads(8)->UseRealTime();

void BM_SharedPtrCopyDestroy(benchmark::State& state)
{
    if (state.thread_index() == 0)
        g_shared = std::make_shared<Payload>();
    for (auto _ : state) {
        std::shared_ptr<Payload> copy = g_shared;
        benchmark::DoNotOptimize(copy.get());
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
        g_shared.reset();
}
BENCHMARK(BM_SharedPtrCopyDestroy)->Threads(8)->UseRealTime();

}  // namespace
