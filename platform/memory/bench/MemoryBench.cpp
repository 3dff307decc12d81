// Small-object allocate/free throughput: a thread's channel heap against glibc malloc and
// mimalloc, one thread and eight threads, in the same run.
#include <benchmark/benchmark.h>
#include <mimalloc.h>

#include <cstdint>
#include <cstdlib>

#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"
#include "platform/memory/MemorySystem.h"

extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* pointer);

namespace {

constexpr int kBatch = 64;  // objects alive at once per thread
constexpr int kIterations = 20000;

// Sizes cycle through 16 to 256 bytes so several size classes are in play.
constexpr uint32_t SizeOf(int i) { return 16u + uint32_t((i * 37) % 241); }

struct MemorySystemRun {
    MemorySystemRun()
    {
        InitializeMemorySystem(0);
        InitializeMemoryManager();
    }
    ~MemorySystemRun()
    {
        if (MemoryManager* manager = GetMemoryManager()) {
            manager->Terminate();
            DestroyMemoryManager();
        }
        ShutdownMemorySystem();
    }
};
MemorySystemRun g_run;

template <class Alloc, class Free>
void Churn(benchmark::State& state, Alloc&& allocate, Free&& release)
{
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            blocks[i] = allocate(SizeOf(i));
            static_cast<char*>(blocks[i])[0] = char(i);
        }
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i)
            release(blocks[i], SizeOf(i));
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_ChannelHeap(benchmark::State& state)
{
    // Each benchmark thread is a game worker with its own default-channel heap.
    GetMemoryManager()->SetupThread(kThreadKindGameWorker);
    HeapAllocator* heap = MemoryManager::GetThreadDefaultAllocator();
    Churn(
        state, [heap](uint32_t size) { return AllocateMemory(size, heap, 8); },
        [heap](void* p, uint32_t size) { FreeMemory(p, size, heap); });
}

void BM_GlibcMalloc(benchmark::State& state)
{
    Churn(
        state, [](uint32_t size) { return __libc_malloc(size); }, [](void* p, uint32_t) { __libc_free(p); });
}

void BM_Mimalloc(benchmark::State& state)
{
    Churn(
        state, [](uint32_t size) { return mi_malloc(size); }, [](void* p, uint32_t) { mi_free(p); });
}

}  // namespace

BENCHMARK(BM_ChannelHeap)->Iterations(kIterations)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_GlibcMalloc)->Iterations(kIterations)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Mimalloc)->Iterations(kIterations)->Threads(1)->Threads(8)->UseRealTime();
