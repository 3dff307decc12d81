// Transition of repeated read-state requests, against a tracker that keeps each resource's state
// in a std::unordered_map keyed by the resource.
#include "gpu/state/BarrierBatch.h"
#include "gpu/state/ResourceStateTracker.h"
#include "host/gpu/CommandAllocator.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using namespace host::gpu;

constexpr int kResources = 64;

struct Setup {
    Setup()
    {
        device = Device::Create();
        device->CreateCommandAllocator(CommandListType::kDirect, &allocator);
        device->CreateCommandList(0, CommandListType::kDirect, allocator, nullptr, &list);
        ResourceDesc desc;
        desc.dimension = ResourceDimension::kBuffer;
        desc.width = 256;
        desc.layout = TextureLayout::kRowMajor;
        for (int i = 0; i < kResources; ++i) {
            Resource* resource = nullptr;
            device->CreateCommittedResource(HeapType::kDefault, desc, kStateCommon, nullptr, &resource);
            resources.push_back(resource);
        }
    }
    ~Setup()
    {
        for (Resource* resource : resources)
            resource->Release();
        list->Release();
        allocator->Release();
        device->Release();
    }
    Device* device = nullptr;
    CommandAllocator* allocator = nullptr;
    CommandList* list = nullptr;
    std::vector<Resource*> resources;
};

constexpr uint32_t kRequests[] = {kStateVertexAndConstantBuffer, kStatePixelShaderResource, kStateNonPixelShaderResource,
                                  kStateIndexBuffer};

void BM_ResourceStateTracker(benchmark::State& state)
{
    Setup setup;
    std::vector<std::unique_ptr<ResourceStateTracker>> trackers;
    BarrierBatch batch(setup.list, 1);
    for (Resource* resource : setup.resources) {
        trackers.push_back(std::make_unique<ResourceStateTracker>());
        trackers.back()->Initialize(resource, 1, true);
        trackers.back()->Transition(batch, ResourceStateTracker::kAllSubresources, kStateCopyDest);
    }
    uint32_t round = 0;
    for (auto _ : state) {
        const uint32_t request = kRequests[round++ % 4];
        for (const auto& tracker : trackers)
            benchmark::DoNotOptimize(tracker->Transition(batch, ResourceStateTracker::kAllSubresources, request));
        if (batch.Count() > 24)
            batch.Flush();
    }
    state.SetItemsProcessed(state.iterations() * kResources);
}
BENCHMARK(BM_ResourceStateTracker);

// The peer: one map from resource to state, read requests combined, a barrier pushed on change.
class MapTracker {
public:
    uint32_t Transition(std::vector<ResourceBarrier>& batch, const void* resource, uint32_t requested)
    {
        uint32_t& held = m_states[resource];
        const uint32_t old = held;
        const bool reads = old != 0 && (old & ~0xAE3u) == 0 && (requested & ~0xAE3u) == 0;
        const uint32_t wanted = reads ? old | requested : requested;
        if (wanted != old)
            batch.push_back({BarrierType::kTransition, 0, static_cast<Resource*>(const_cast<void*>(resource)),
                             kAllSubresources, old, wanted});
        held = wanted;
        return old;
    }

private:
    std::unordered_map<const void*, uint32_t> m_states;
};

void BM_UnorderedMapTracker(benchmark::State& state)
{
    Setup setup;
    MapTracker tracker;
    std::vector<ResourceBarrier> batch;
    batch.reserve(64);
    for (Resource* resource : setup.resources)
        tracker.Transition(batch, resource, kStateCopyDest);
    uint32_t round = 0;
    for (auto _ : state) {
        const uint32_t request = kRequests[round++ % 4];
        for (Resource* resource : setup.resources)
            benchmark::DoNotOptimize(tracker.Transition(batch, resource, request));
        if (batch.size() > 24)
            batch.clear();
    }
    state.SetItemsProcessed(state.iterations() * kResources);
}
BENCHMARK(BM_UnorderedMapTracker);

}  // namespace
