// Per-thread upload memory: 64-byte requests of GpuCommandList::AllocateUploadMemory on 8
// threads against glibc malloc/free of the same size. Neither writes the memory: a ring written
// front to back misses the cache on every new line, which is the caller's cost, not the
// allocator's.
#include "gpu/commands/CommandMemory.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/UploadRing.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr uint32_t kRingBytes = 64u << 20;
constexpr uint32_t kRequestBytes = 64;
// Requests per timed iteration, so that the bench loop's own cost does not dominate.
constexpr int kBatch = 64;

// One ring for every thread. When it is full the hook starts it over, standing in for the frame
// end that would recycle it (the bench writes but never reads the memory back).
struct SharedRing {
    uint8_t* base = static_cast<uint8_t*>(::operator new(kRingBytes, std::align_val_t(256)));
    uint32_t size = kRingBytes;
    std::atomic<uint32_t> position{0};
    uint32_t marks[2] = {};
    uint32_t current = 0;
    UploadRing ring;
    std::vector<uint8_t> commandBlock = std::vector<uint8_t>(2 * 4096);
    CommandMemory memory;
    SharedRing()
    {
        std::memset(base, 0, kRingBytes);
        ring.base = &base;
        ring.size = &size;
        ring.position = &position;
        ring.startMarks = marks;
        ring.currentMark = &current;
        ring.overflow = [](void* context, uint32_t) -> uint8_t* {
            auto* self = static_cast<SharedRing*>(context);
            self->position.store(0, std::memory_order_relaxed);
            return self->base;
        };
        ring.overflowContext = this;
        memory.Attach(commandBlock.data(), 4096);
    }
    ~SharedRing() { ::operator delete(base, std::align_val_t(256)); }
};

SharedRing& Ring()
{
    static SharedRing ring;
    return ring;
}

void BM_AllocateUploadMemory(benchmark::State& state)
{
    GpuCommandList recorder(Ring().memory);
    recorder.SetUploadRing(&Ring().ring);
    recorder.Reset();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            void* p = recorder.AllocateUploadMemory(kRequestBytes, 8);
            benchmark::DoNotOptimize(p);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_AllocateUploadMemory)->Threads(1)->Threads(8);

void BM_MallocFree(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            void* p = std::malloc(kRequestBytes);
            benchmark::DoNotOptimize(p);
            std::free(p);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MallocFree)->Threads(1)->Threads(8);

}  // namespace
