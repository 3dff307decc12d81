#include "gpu/heap/QueryManager.h"

#include "host/gpu/Allocator.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/QueryHeap.h"
#include "host/gpu/Resource.h"

using host::gpu::Allocation;
using host::gpu::BarrierType;
using host::gpu::CommandList;
using host::gpu::Device;
using host::gpu::HeapType;
using host::gpu::PredicationOp;
using host::gpu::QueryHeap;
using host::gpu::QueryHeapType;
using host::gpu::QueryType;
using host::gpu::Resource;
using host::gpu::ResourceBarrier;
using host::gpu::ResourceDesc;
using host::gpu::ResourceDimension;
using host::gpu::TextureLayout;
using host::gpu::kAllSubresources;
using host::gpu::kStateCommon;
using host::gpu::kStateCopyDest;
using host::gpu::kStatePredication;

namespace {

constexpr uint32_t kPoolShift = 28;
constexpr uint32_t kIndexMask = 0x0FFFFFFF;

uint32_t PoolOf(int32_t query)
{
    return static_cast<uint32_t>(query) >> kPoolShift;
}

}  // namespace

QueryManager::~QueryManager()
{
    for (BufferSlot& slot : m_slots)
        if (slot.resource != nullptr)
            slot.resource->Release();
    if (m_allocation != nullptr)
        m_allocation->Release();
}

void QueryManager::Initialize(Device* device, host::gpu::Allocator* allocator)
{
    m_device = device;
    m_allocator = allocator;
    m_pools[kTimestampPool] = std::make_unique<QueryPool>(device, QueryHeapType::kTimestamp, QueryType::kTimestamp);
    m_pools[kOcclusionPool] = std::make_unique<QueryPool>(device, QueryHeapType::kOcclusion, QueryType::kOcclusion);
    m_pools[kBinaryOcclusionPool] =
        std::make_unique<QueryPool>(device, QueryHeapType::kOcclusion, QueryType::kBinaryOcclusion);
}

bool QueryManager::Resize(uint32_t pages)
{
    Allocation* allocation = nullptr;
    if (pages != 0) {
        ResourceDesc desc;
        desc.dimension = ResourceDimension::kBuffer;
        desc.alignment = 65536;
        desc.width = uint64_t{pages} * kBytesPerPage;
        desc.layout = TextureLayout::kRowMajor;
        desc.flags = host::gpu::kResourceFlagDenyShaderResource;
        if (host::gpu::Failed(m_allocator->CreateResource({0, HeapType::kDefault, nullptr}, desc, kStateCommon, nullptr, &allocation,
                                               nullptr)))
            return false;
    }
    m_pending.assign(size_t{kWorkers} * pages, 0);
    if (m_allocation != nullptr)
        m_allocation->Release();
    m_allocation = allocation;
    m_capacity = pages;
    return true;
}

bool QueryManager::BeginFrame(uint64_t frameCounter)
{
    const uint32_t pages = m_pools[kBinaryOcclusionPool]->PageRecordCount();
    if (pages != m_capacity && !Resize(pages))
        return false;
    m_parity = static_cast<uint32_t>(frameCounter & 1);
    BufferSlot& slot = m_slots[m_parity];
    Resource* current = m_allocation != nullptr ? m_allocation->GetResource() : nullptr;
    if (slot.resource != current) {
        if (current != nullptr)
            current->AddRef();
        if (slot.resource != nullptr)
            slot.resource->Release();
        slot.resource = current;
        slot.isNew = current != nullptr;
    }
    return true;
}

void QueryManager::BeginWorkerList(CommandList* list)
{
    BufferSlot& slot = m_slots[m_parity];
    if (!slot.isNew)
        return;
    const ResourceBarrier barrier{BarrierType::kTransition, 0, slot.resource, kAllSubresources, kStateCommon,
                                  kStatePredication};
    list->ResourceBarrier(1, &barrier);
    slot.isNew = false;
}

int32_t QueryManager::AllocateQuery(uint32_t pool)
{
    if (pool >= kPools)
        return -1;
    const int32_t index = m_pools[pool]->Allocate(1);
    return index < 0 ? -1 : static_cast<int32_t>((pool << kPoolShift) | static_cast<uint32_t>(index));
}

void QueryManager::FreeQuery(int32_t index)
{
    if (index < 0 || PoolOf(index) >= kPools)
        return;
    m_pools[PoolOf(index)]->Free(static_cast<int32_t>(static_cast<uint32_t>(index) & kIndexMask));
}

void QueryManager::QueryCommand(CommandList* list, uint32_t worker, uint32_t kind, int32_t query)
{
    if (query < 0 || PoolOf(query) >= kPools || worker >= kWorkers)
        return;
    QueryPool& pool = *m_pools[PoolOf(query)];
    const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(query) & kIndexMask);
    const uint32_t page = HeapPagePool::PageOf(index);
    const uint32_t slot = HeapPagePool::SlotOf(index);
    QueryHeap* heap = pool.HeapOfPage(page);
    if (heap == nullptr)
        return;
    if (kind == 2) {
        list->BeginQuery(heap, pool.QueryType(), slot);
        return;
    }
    if (PoolOf(query) == kBinaryOcclusionPool && page < m_capacity)
        m_pending[size_t{worker} * m_capacity + page] |= 1ull << slot;
    list->EndQuery(heap, pool.QueryType(), slot);
}

void QueryManager::PredicationCommand(CommandList* list, uint32_t worker, uint32_t kind, int32_t query, uint32_t condition)
{
    if (kind == 1) {
        list->SetPredication(nullptr, 0, PredicationOp::kEqualZero);
        return;
    }
    if (query < 0 || PoolOf(query) != kBinaryOcclusionPool || worker >= kWorkers)
        return;
    const uint32_t index = static_cast<uint32_t>(query) & kIndexMask;
    const uint32_t page = index >> 6;
    if (page < m_capacity && m_pending[size_t{worker} * m_capacity + page] != 0) {
        bool opened = false;
        ResolveWord(list, worker, page, &opened);
        CloseResolves(list, opened);
    }
    list->SetPredication(m_slots[m_parity].resource, uint64_t{index} * 8,
                         condition == 0 ? PredicationOp::kNotEqualZero : PredicationOp::kEqualZero);
}

void QueryManager::ResolveWord(CommandList* list, uint32_t worker, uint32_t page, bool* opened)
{
    uint64_t& word = m_pending[size_t{worker} * m_capacity + page];
    if (word == 0)
        return;
    Resource* buffer = m_slots[m_parity].resource;
    QueryHeap* heap = m_pools[kBinaryOcclusionPool]->HeapOfPage(page);
    if (buffer == nullptr || heap == nullptr) {
        word = 0;
        return;
    }
    if (!*opened) {
        const ResourceBarrier barrier{BarrierType::kTransition, 0, buffer, kAllSubresources, kStatePredication,
                                      kStateCopyDest};
        list->ResourceBarrier(1, &barrier);
        *opened = true;
    }
    uint64_t bits = word;
    while (bits != 0) {
        const uint32_t start = static_cast<uint32_t>(__builtin_ctzll(bits));
        const uint64_t fromStart = bits >> start;
        const uint32_t length = ~fromStart == 0 ? 64 - start : static_cast<uint32_t>(__builtin_ctzll(~fromStart));
        list->ResolveQueryData(heap, QueryType::kBinaryOcclusion, start, length, buffer,
                               (uint64_t{page} * 64 + start) * 8);
        bits &= length + start >= 64 ? 0 : ~0ull << (start + length);
    }
    word = 0;
}

void QueryManager::CloseResolves(CommandList* list, bool opened)
{
    if (!opened)
        return;
    const ResourceBarrier barrier{BarrierType::kTransition, 0, m_slots[m_parity].resource, kAllSubresources,
                                  kStateCopyDest, kStatePredication};
    list->ResourceBarrier(1, &barrier);
}

void QueryManager::ResolvePending(CommandList* list, uint32_t worker)
{
    if (worker >= kWorkers)
        return;
    bool opened = false;
    for (uint32_t page = 0; page < m_capacity; ++page)
        ResolveWord(list, worker, page, &opened);
    CloseResolves(list, opened);
}

uint64_t QueryManager::PendingWord(uint32_t worker, uint32_t page) const
{
    return worker < kWorkers && page < m_capacity ? m_pending[size_t{worker} * m_capacity + page] : 0;
}
