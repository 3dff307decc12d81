// Queueing tile mappings from four producer threads: the tile-mapping queue's lock-free ring
// against a mutex-guarded std::deque with the same consumer work (issue on the direct queue,
// signal the fence, let go of the references). Each round, every producer queues 200 requests of
// 96 bytes of arrays (fewer than the ring holds, so no producer waits for the consumer); the time
// is from the first producer's first push to the last producer's last, the consumer drains
// between rounds.
#include "gpu/TileMappingQueue.h"

#include "host/gpu/CommandQueue.h"
#include "host/gpu/Device.h"
#include "host/gpu/Fence.h"
#include "host/gpu/Heap.h"
#include "host/gpu/Resource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kProducers = 4;
constexpr uint32_t kPushesPerProducer = 200;

// The software device with a direct queue, a fence, a heap and a resource to map into.
struct TileBenchDevice {
    host::gpu::Device* device = host::gpu::Device::Create();
    host::gpu::CommandQueue* queue = nullptr;
    host::gpu::Fence* fence = nullptr;
    host::gpu::Heap* heap = nullptr;
    host::gpu::Resource* resource = nullptr;
    host::gpu::TiledResourceCoordinate coordinates[3];
    host::gpu::TileRegionSize sizes[3];

    TileBenchDevice()
    {
        device->CreateCommandQueue({}, &queue);
        device->CreateFence(0, 0, &fence);
        host::gpu::HeapDesc heapDesc;
        heapDesc.sizeInBytes = 1 << 20;
        device->CreateHeap(heapDesc, &heap);
        host::gpu::ResourceDesc desc;
        desc.dimension = host::gpu::ResourceDimension::kBuffer;
        desc.width = 1 << 20;
        desc.layout = host::gpu::TextureLayout::kRowMajor;
        device->CreateCommittedResource(host::gpu::HeapType::kDefault, desc, 0, nullptr, &resource);
    }
    ~TileBenchDevice()
    {
        resource->Release();
        heap->Release();
        fence->Release();
        queue->Release();
        device->Release();
    }
    TileMappingArguments Arguments()
    {
        TileMappingArguments arguments;
        arguments.resource = resource;
        arguments.heap = heap;
        arguments.regionCount = 3;
        arguments.coordinates = coordinates;
        arguments.sizes = sizes;
        return arguments;
    }
};

// The peer: the same request records in a std::deque under a mutex, one consumer thread.
class MutexDequeTileQueue {
public:
    MutexDequeTileQueue(host::gpu::CommandQueue* queue, host::gpu::Fence* fence)
        : m_queue(queue), m_fence(fence), m_consumer([this] { Consume(); })
    {
    }
    ~MutexDequeTileQueue()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_consumer.join();
    }
    void Push(const TileMappingArguments& arguments, uint64_t value)
    {
        TileMappingRequest request;
        uint8_t* cursor = request.inlineStorage;
        const uint32_t regionBytes = arguments.regionCount * 16;
        std::memcpy(cursor, arguments.coordinates, regionBytes);
        request.coordinates = reinterpret_cast<const host::gpu::TiledResourceCoordinate*>(cursor);
        std::memcpy(cursor + regionBytes, arguments.sizes, regionBytes);
        request.sizes = reinterpret_cast<const host::gpu::TileRegionSize*>(cursor + regionBytes);
        arguments.resource->AddRef();
        arguments.heap->AddRef();
        request.resource = arguments.resource;
        request.heap = arguments.heap;
        request.regionCount = arguments.regionCount;
        request.fenceValue = value;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }
        m_wake.notify_one();
    }
    uint64_t Issued() const { return m_issued.load(std::memory_order_acquire); }

private:
    void Consume()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_requests.empty(); });
            if (m_requests.empty())
                return;
            TileMappingRequest request = m_requests.front();
            m_requests.pop_front();
            lock.unlock();
            const uint32_t regionBytes = request.regionCount * 16;
            request.coordinates = reinterpret_cast<const host::gpu::TiledResourceCoordinate*>(request.inlineStorage);
            request.sizes = reinterpret_cast<const host::gpu::TileRegionSize*>(request.inlineStorage + regionBytes);
            m_queue->UpdateTileMappings(request.resource, request.regionCount, request.coordinates, request.sizes,
                                        request.heap, 0, nullptr, nullptr, nullptr, 0);
            m_queue->Signal(m_fence, request.fenceValue);
            request.resource->Release();
            request.heap->Release();
            m_issued.fetch_add(1, std::memory_order_release);
            lock.lock();
        }
    }

    host::gpu::CommandQueue* m_queue;
    host::gpu::Fence* m_fence;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<TileMappingRequest> m_requests;
    std::atomic<uint64_t> m_issued{0};
    bool m_stop = false;
    std::thread m_consumer;
};

// Four persistent producers; each round releases them together and times them until the last
// is done. Every request carries the same fence value, so the consumer never waits on the GPU.
template <typename Queue>
void RunProducerRounds(benchmark::State& state, Queue& queue, TileBenchDevice& bench,
                       const std::function<uint64_t()>& issued)
{
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t round = 0;
    uint32_t finished = 0;
    bool stop = false;
    using Clock = std::chrono::steady_clock;
    Clock::time_point starts[kProducers];
    Clock::time_point ends[kProducers];
    std::vector<std::thread> producers;
    for (uint32_t p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            uint64_t seen = 0;
            for (;;) {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return stop || round != seen; });
                    if (stop)
                        return;
                    seen = round;
                }
                const TileMappingArguments arguments = bench.Arguments();
                starts[p] = Clock::now();
                for (uint32_t i = 0; i < kPushesPerProducer; ++i)
                    queue.Push(arguments, 1);
                ends[p] = Clock::now();
                std::lock_guard<std::mutex> lock(mutex);
                ++finished;
                changed.notify_all();
            }
        });
    }
    uint64_t expected = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = 0;
            ++round;
        }
        changed.notify_all();
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return finished == kProducers; });
        }
        const Clock::time_point start = *std::min_element(starts, starts + kProducers);
        const Clock::time_point end = *std::max_element(ends, ends + kProducers);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        expected += kProducers * kPushesPerProducer;
        while (issued() < expected)
            std::this_thread::yield();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    changed.notify_all();
    for (std::thread& producer : producers)
        producer.join();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kProducers * kPushesPerProducer);
}

void TileMappingQueuePushFromFourThreads(benchmark::State& state)
{
    TileBenchDevice bench;
    {
        TileMappingQueue queue(bench.queue, bench.fence);
        queue.Start();
        RunProducerRounds(state, queue, bench, [&] { return queue.IssuedCount(); });
    }
}

void MutexDequePushFromFourThreads(benchmark::State& state)
{
    TileBenchDevice bench;
    {
        MutexDequeTileQueue queue(bench.queue, bench.fence);
        RunProducerRounds(state, queue, bench, [&] { return queue.Issued(); });
    }
}

BENCHMARK(TileMappingQueuePushFromFourThreads)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(MutexDequePushFromFourThreads)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
