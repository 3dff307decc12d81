#include "gpu/UploadBufferManager.h"

#include "gpu/StagingRecord.h"
#include "gpu/UploadBufferManagerPage.h"
#include "host/gpu/Allocator.h"
#include "host/gpu/CommandAllocator.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/CommandQueue.h"
#include "host/gpu/Device.h"
#include "host/gpu/Fence.h"
#include "host/gpu/Resource.h"
#include "host/sync/Event.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
constexpr uint32_t kShadowAlignment = 65536;

host::gpu::CommandListType UploadListType(uint32_t kind)
{
    return kind == 0 ? host::gpu::CommandListType::kCopy : host::gpu::CommandListType::kDirect;
}

template <class T>
void ReleaseUploadObject(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}
}  // namespace

void UploadBufferManager::Report(int32_t hresult) const
{
    if (hresult < 0 && m_context.reportError != nullptr)
        m_context.reportError(m_context.reportContext, hresult);
}

bool UploadBufferManager::Check(int32_t hresult) const
{
    Report(hresult);
    return hresult >= 0;
}

bool UploadBufferManager::Initialize(const UploadManagerContext& context)
{
    std::lock_guard<std::mutex> lock(m_mainLock);
    m_context = context;
    host::gpu::Device* device = context.device;
    if (device == nullptr || context.allocator == nullptr || context.directQueue == nullptr ||
        context.copyQueue == nullptr)
        return false;
    for (uint32_t kind = 0; kind < kListKinds; ++kind) {
        const host::gpu::CommandListType type = UploadListType(kind);
        for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
            for (uint32_t frame = 0; frame < 3; ++frame)
                if (!Check(device->CreateCommandAllocator(type, &m_allocators[frame][slot][kind])))
                    return false;
            for (uint32_t parity = 0; parity < 2; ++parity) {
                if (!Check(device->CreateCommandList(0, type, m_allocators[parity][slot][kind], nullptr,
                                                     &m_lists[parity][slot][kind])))
                    return false;
            }
            // Parity 0 records first; parity 1 waits closed for its first reset.
            if (!Check(m_lists[1][slot][kind]->Close()))
                return false;
        }
        if (!Check(device->CreateFence(0, 0, &m_fences[kind])))
            return false;
    }
    if (!Check(device->CreateFence(0, 0, &m_discardFrameFence)))
        return false;
    for (auto& allocator : m_frameStartAllocators)
        if (!Check(device->CreateCommandAllocator(host::gpu::CommandListType::kCopy, &allocator)))
            return false;
    if (!Check(device->CreateCommandList(0, host::gpu::CommandListType::kCopy, m_frameStartAllocators[0], nullptr,
                                         &m_frameStartList)) ||
        !Check(m_frameStartList->Close()) || !Check(device->CreateFence(0, 0, &m_uploadVirtualResourceFence)))
        return false;
    m_fenceEvent.reset(new (std::nothrow) host::Event(false, false));
    if (m_fenceEvent == nullptr)
        return false;
    if (!InitializeStaging())
        return false;
    std::memset(m_barrierCounts, 0, sizeof(m_barrierCounts));
    m_frameCount = 3;
    m_recordingParity = 0;
    m_executingParity = 1;
    m_pageIndex = 0;
    m_pageOffset = m_pageSize = 0;
    m_initialized = true;
    return true;
}

void UploadBufferManager::WaitForFence(host::gpu::Fence* fence, uint64_t value)
{
    if (fence == nullptr || fence->GetCompletedValue() >= value)
        return;
    fence->SetEventOnCompletion(value, m_fenceEvent.get());
    constexpr uint32_t kFenceWaitLimitMs = 90000;
    if (!m_fenceEvent->Wait(kFenceWaitLimitMs))
        Report(m_context.device->GetDeviceRemovedReason());
}

void UploadBufferManager::Shutdown()
{
    std::lock_guard<std::mutex> lock(m_mainLock);
    if (m_fenceEvent != nullptr && m_context.device != nullptr) {
        // Whatever the queues still hold runs before anything it uses goes.
        constexpr uint64_t kDrained = ~uint64_t{0};
        for (uint32_t kind = 0; kind < kListKinds; ++kind)
            if (m_fences[kind] != nullptr)
                Report((kind == 0 ? m_context.copyQueue : m_context.directQueue)->Signal(m_fences[kind], kDrained));
        if (m_uploadVirtualResourceFence != nullptr)
            Report(m_context.copyQueue->Signal(m_uploadVirtualResourceFence, kDrained));
        for (host::gpu::Fence* fence : m_fences)
            WaitForFence(fence, kDrained);
        WaitForFence(m_uploadVirtualResourceFence, kDrained);
    }
    for (auto& page : m_pages)
        ReleasePage(*page);
    m_pages.clear();
    for (auto& spare : m_spareShadows)
        std::free(spare.first);
    m_spareShadows.clear();
    ShutdownStaging();
    for (auto& parity : m_lists)
        for (auto& slot : parity)
            for (auto*& list : slot)
                ReleaseUploadObject(list);
    for (auto& frame : m_allocators)
        for (auto& slot : frame)
            for (auto*& allocator : slot)
                ReleaseUploadObject(allocator);
    for (auto*& fence : m_fences)
        ReleaseUploadObject(fence);
    ReleaseUploadObject(m_discardFrameFence);
    ReleaseUploadObject(m_frameStartList);
    for (auto*& allocator : m_frameStartAllocators)
        ReleaseUploadObject(allocator);
    ReleaseUploadObject(m_uploadVirtualResourceFence);
    m_fenceEvent.reset();
    m_pageIndex = 0;
    m_pageOffset = m_pageSize = 0;
    m_initialized = false;
}

void UploadBufferManager::ReleasePage(Page& page)
{
    if (page.resource != nullptr && page.mapped != nullptr)
        page.resource->Unmap(0, nullptr);
    ReleaseUploadObject(page.resource);
    ReleaseUploadObject(page.allocation);
    page.mapped = nullptr;
    if (page.shadow != nullptr && m_spareShadows.size() < kSpareShadows)
        m_spareShadows.emplace_back(page.shadow, page.size);
    else
        std::free(page.shadow);
    page.shadow = nullptr;
}

bool UploadBufferManager::CreatePage(uint32_t index, uint32_t size)
{
    Page& page = *m_pages[index];
    host::gpu::ResourceDesc desc;
    desc.dimension = host::gpu::ResourceDimension::kBuffer;
    desc.alignment = 65536;
    desc.width = size;
    desc.layout = host::gpu::TextureLayout::kRowMajor;
    host::gpu::AllocationDesc allocation;
    allocation.flags = host::gpu::kAllocationFlagStrategyMinMemory;
    allocation.heapType = host::gpu::HeapType::kUpload;
    allocation.privateData = this;
    host::gpu::HResult hr = m_context.allocator->CreateResource(allocation, desc, host::gpu::kStateGenericRead, nullptr,
                                                                &page.allocation, &page.resource);
    void* mapped = nullptr;
    if (hr >= 0)
        hr = page.resource->Map(0, nullptr, &mapped);
    page.mapped = static_cast<uint8_t*>(mapped);
    if (hr >= 0) {
        // A fresh block would be faulted in page by page on its first writes.
        for (size_t i = 0; i < m_spareShadows.size() && page.shadow == nullptr; ++i)
            if (m_spareShadows[i].second == size) {
                page.shadow = m_spareShadows[i].first;
                m_spareShadows.erase(m_spareShadows.begin() + static_cast<std::ptrdiff_t>(i));
            }
        if (page.shadow == nullptr)
            page.shadow = static_cast<uint8_t*>(std::aligned_alloc(kShadowAlignment, size));
    }
    if (hr < 0 || page.shadow == nullptr) {
        Report(hr < 0 ? hr : host::gpu::kOutOfMemory);
        ReleasePage(page);
        return false;
    }
    page.size = size;
    page.retireFrame = ~uint64_t{0};
    return true;
}

void UploadBufferManager::DropReferenceLocked(Page& page)
{
    if (page.references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        page.retireFrame = m_frameCount;
}

uint64_t UploadBufferManager::Allocate(uint64_t size, uint32_t alignment)
{
    // Page sizes are 32 bits: a larger request would round to a page smaller than itself.
    if (size == 0 || size > kLargestRequest || alignment == 0 || (alignment & (alignment - 1)) != 0)
        return kNoUpload;
    std::lock_guard<std::mutex> lock(m_mainLock);
    if (!m_initialized)
        return kNoUpload;
    return AllocateLocked(size, alignment);
}

uint64_t UploadBufferManager::AllocateLocked(uint64_t size, uint32_t alignment)
{
    const uint64_t aligned = (uint64_t{m_pageOffset} + alignment - 1) & ~uint64_t{alignment - 1};
    if (m_pageIndex < m_pages.size() && aligned + size <= m_pageSize) {
        m_pageOffset = static_cast<uint32_t>(aligned + size);
        m_pages[m_pageIndex]->references.fetch_add(1, std::memory_order_acq_rel);
        return uint64_t{m_pageIndex} | aligned << 32;
    }
    // A new current page: the old one loses its current-page reference.
    if (m_pageIndex < m_pages.size() && m_pages[m_pageIndex]->resource != nullptr)
        DropReferenceLocked(*m_pages[m_pageIndex]);
    m_pageIndex = static_cast<uint32_t>(m_pages.size());
    uint32_t found = static_cast<uint32_t>(m_pages.size());
    for (uint32_t i = 0; i < m_pages.size(); ++i) {
        const Page& page = *m_pages[i];
        if (page.references.load(std::memory_order_acquire) == 0 && page.retireFrame == ~uint64_t{0} &&
            page.size >= size) {
            found = i;
            break;
        }
    }
    if (found == m_pages.size() || m_pages[found]->resource == nullptr) {
        // Fits 32 bits: requests above kLargestRequest were refused.
        const uint32_t pageSize =
            static_cast<uint32_t>((size + kPageGranularity - 1) / kPageGranularity * kPageGranularity);
        if (found == m_pages.size()) {
            std::unique_ptr<Page> page(new (std::nothrow) Page());
            if (page == nullptr) {
                m_pageOffset = m_pageSize = 0;
                return kNoUpload;
            }
            m_pages.push_back(std::move(page));
        }
        if (!CreatePage(found, pageSize)) {
            m_pageOffset = m_pageSize = 0;
            return kNoUpload;
        }
    }
    Page& page = *m_pages[found];
    page.references.store(2, std::memory_order_release);
    page.retireFrame = ~uint64_t{0};
    m_pageIndex = found;
    m_pageSize = page.size;
    m_pageOffset = static_cast<uint32_t>(size);
    return found;
}

uint8_t* UploadBufferManager::GetCpuAddress(uint64_t handle) const
{
    if (handle == kNoUpload)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mainLock);
    const uint32_t index = static_cast<uint32_t>(handle);
    if (index >= m_pages.size() || m_pages[index]->shadow == nullptr)
        return nullptr;
    return m_pages[index]->shadow + (handle >> 32);
}

void UploadBufferManager::Free(uint64_t handle)
{
    uint32_t offset = 0;
    TakeHandle(handle, &offset);
}

UploadBufferManager::Page* UploadBufferManager::TakeHandle(uint64_t handle, uint32_t* offset)
{
    if (handle == kNoUpload)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mainLock);
    const uint32_t index = static_cast<uint32_t>(handle);
    if (index >= m_pages.size())
        return nullptr;
    *offset = static_cast<uint32_t>(handle >> 32);
    Page* page = m_pages[index].get();
    DropReferenceLocked(*page);
    return page;
}

uint32_t UploadBufferManager::PageCount() const
{
    std::lock_guard<std::mutex> lock(m_mainLock);
    return static_cast<uint32_t>(m_pages.size());
}

bool UploadBufferManager::PageIsLive(uint32_t index) const
{
    std::lock_guard<std::mutex> lock(m_mainLock);
    return index < m_pages.size() && m_pages[index]->resource != nullptr;
}

uint32_t UploadBufferManager::PageSize(uint32_t index) const
{
    std::lock_guard<std::mutex> lock(m_mainLock);
    return index < m_pages.size() ? m_pages[index]->size : 0;
}

host::gpu::Resource* UploadBufferManager::PageResource(uint32_t index) const
{
    std::lock_guard<std::mutex> lock(m_mainLock);
    return index < m_pages.size() ? m_pages[index]->resource : nullptr;
}

void UploadBufferManager::RetirePages()
{
    std::lock_guard<std::mutex> lock(m_mainLock);
    for (auto& page : m_pages) {
        if (page->retireFrame < m_frameCount - 3) {
            ReleasePage(*page);
            page->retireFrame = ~uint64_t{0};
        }
    }
}
