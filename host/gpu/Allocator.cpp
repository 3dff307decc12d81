#include "host/gpu/Allocator.h"

#include "host/gpu/Device.h"
#include "host/gpu/Heap.h"
#include "host/gpu/Resource.h"

#include <new>

namespace host::gpu {

namespace {
constexpr int kLocal = 0;
constexpr int kNonLocal = 1;
}  // namespace

HResult Allocator::Create(Device* device, uint32_t flags, Allocator** allocator)
{
    if (device == nullptr || allocator == nullptr)
        return kInvalidArg;
    *allocator = nullptr;
    if (const HResult fault = device->Faults().Check(CreateCall::kAllocator); Failed(fault))
        return fault;
    *allocator = new (std::nothrow) Allocator(device, flags);
    return *allocator != nullptr ? kOk : kOutOfMemory;
}

Allocator::Allocator(Device* device, uint32_t flags) : m_device(device), m_flags(flags)
{
    m_device->AddRef();
}

Allocator::~Allocator()
{
    for (Heap* heap : m_uploadBlocks)
        heap->Release();
    m_device->Release();
}

bool Allocator::KeepUploadBlock(Heap* heap)
{
    std::lock_guard<std::mutex> lock(m_blockLock);
    if (m_uploadBlocks.size() >= kCachedUploadBlocks)
        return false;
    m_uploadBlocks.push_back(heap);
    return true;
}

Heap* Allocator::TakeUploadBlock(uint64_t size)
{
    std::lock_guard<std::mutex> lock(m_blockLock);
    for (size_t i = m_uploadBlocks.size(); i-- > 0;)
        if (m_uploadBlocks[i]->GetDesc().sizeInBytes == size) {
            Heap* heap = m_uploadBlocks[i];
            m_uploadBlocks.erase(m_uploadBlocks.begin() + static_cast<std::ptrdiff_t>(i));
            return heap;
        }
    return nullptr;
}

uint32_t Allocator::CachedUploadBlocks() const
{
    std::lock_guard<std::mutex> lock(m_blockLock);
    return static_cast<uint32_t>(m_uploadBlocks.size());
}

void Allocator::Release()
{
    delete this;
}

HResult Allocator::CreateResource(const AllocationDesc& desc, const ResourceDesc& resourceDesc, uint32_t initialState,
                                  const ClearValue* clearValue, Allocation** allocation, Resource** resource)
{
    if (allocation == nullptr)
        return kInvalidArg;
    *allocation = nullptr;
    if (resource != nullptr)
        *resource = nullptr;
    if (const HResult fault = m_device->Faults().Check(CreateCall::kAllocatorResource); Failed(fault))
        return fault;
    const bool local = desc.heapType == HeapType::kDefault;
    const uint64_t size = m_device->GetResourceAllocationSize(resourceDesc);
    const int group = local ? kLocal : kNonLocal;
    const uint64_t budget = local ? m_device->Profile().localBudget : m_device->Profile().nonLocalBudget;
    if ((desc.flags & (kAllocationFlagWithinBudget | kAllocationFlagNeverAllocate)) != 0 &&
        m_bytes[group].load(std::memory_order_relaxed) + size > budget)
        return kOutOfMemory;

    auto* made = new (std::nothrow) Allocation();
    if (made == nullptr)
        return kOutOfMemory;
    HResult result;
    if ((desc.flags & kAllocationFlagCommitted) != 0 || (m_flags & kAllocatorFlagAlwaysCommitted) != 0) {
        result = m_device->CreateCommittedResource(desc.heapType, resourceDesc, initialState, clearValue, &made->m_resource);
    } else {
        made->m_heap = desc.heapType == HeapType::kUpload ? TakeUploadBlock(size) : nullptr;
        result = made->m_heap != nullptr ? kOk : m_device->CreateHeap({size, desc.heapType, 65536, 0}, &made->m_heap);
        if (!Failed(result))
            result = m_device->CreatePlacedResource(made->m_heap, 0, resourceDesc, initialState, clearValue, &made->m_resource);
    }
    if (Failed(result)) {
        if (made->m_heap != nullptr)
            made->m_heap->Release();
        delete made;
        return result;
    }
    made->m_allocator = this;
    made->m_size = size;
    made->m_local = local;
    made->m_privateData = desc.privateData;
    m_bytes[group].fetch_add(size, std::memory_order_relaxed);
    m_count[group].fetch_add(1, std::memory_order_relaxed);
    *allocation = made;
    if (resource != nullptr) {
        made->m_resource->AddRef();
        *resource = made->m_resource;
    }
    return kOk;
}

void Allocator::Discharge(bool local, uint64_t bytes)
{
    const int group = local ? kLocal : kNonLocal;
    m_bytes[group].fetch_sub(bytes, std::memory_order_relaxed);
    m_count[group].fetch_sub(1, std::memory_order_relaxed);
}

void Allocator::GetBudget(Budget* local, Budget* nonLocal) const
{
    const uint64_t budgets[2] = {m_device->Profile().localBudget, m_device->Profile().nonLocalBudget};
    Budget* outs[2] = {local, nonLocal};
    for (int group = 0; group < 2; ++group) {
        if (outs[group] == nullptr)
            continue;
        const uint64_t bytes = m_bytes[group].load(std::memory_order_relaxed);
        *outs[group] = {bytes, bytes, m_count[group].load(std::memory_order_relaxed), bytes, budgets[group]};
    }
}

void Allocation::Release()
{
    if (m_resource != nullptr)
        m_resource->Release();
    if (m_heap != nullptr && (m_heap->GetDesc().type != HeapType::kUpload || !m_allocator->KeepUploadBlock(m_heap)))
        m_heap->Release();
    m_allocator->Discharge(m_local, m_size);
    delete this;
}

}  // namespace host::gpu
