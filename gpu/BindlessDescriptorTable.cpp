#include "gpu/BindlessDescriptorTable.h"

#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/StreamedTextureRecord.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"
#include "gpu/UploadBufferManager.h"

#include <bit>
#include <mutex>
#include <new>

namespace {
constexpr uint32_t kNullViewFormat = 28;     // R8G8B8A8_UNORM
constexpr uint32_t kNullViewDimension = 4;   // 2D
}  // namespace

bool BindlessDescriptorTable::Initialize(host::gpu::Device* device, JobWorkerPool* pool)
{
    Shutdown();
    m_views.reset(new (std::nothrow) GpuView*[kSlotCount]());
    m_values.reset(new (std::nothrow) int16_t[kSlotCount]);
    if (m_views == nullptr || m_values == nullptr)
        return false;
    for (uint32_t i = 0; i < kSlotCount; ++i)
        m_values[i] = -1;
    if (device != nullptr) {
        host::gpu::DescriptorHeapDesc desc;
        desc.type = host::gpu::DescriptorHeapType::kCbvSrvUav;
        desc.numDescriptors = kSlotCount;
        if (host::gpu::Failed(device->CreateDescriptorHeap(desc, &m_heap)))
            return false;
        desc.numDescriptors = 1;
        if (host::gpu::Failed(device->CreateDescriptorHeap(desc, &m_nullHeap))) {
            m_heap->Release();
            m_heap = nullptr;
            return false;
        }
        host::gpu::ViewDesc null;
        null.format = kNullViewFormat;
        null.viewDimension = kNullViewDimension;
        device->CreateShaderResourceView(nullptr, &null, m_nullHeap->GetCPUDescriptorHandleForHeapStart());
        m_device = device;
        m_heapStart = m_heap->GetCPUDescriptorHandleForHeapStart();
        m_increment = device->GetDescriptorHandleIncrementSize(desc.type);
    }
    m_initialized = true;
    m_reservedSlot = AllocateSlot();
    if ((device != nullptr && !CreateBufferViews(device)) || !CreateJobs(pool)) {
        Shutdown();
        return false;
    }
    return true;
}

int32_t BindlessDescriptorTable::AllocateSlot()
{
    std::lock_guard<host::CriticalSection> lock(m_lock);
    if (!m_initialized)
        return -1;
    for (uint32_t word = 0; word < kWordCount; ++word) {
        if (m_allocated[word] == ~uint64_t{0})
            continue;
        const uint32_t bit = static_cast<uint32_t>(std::countr_one(m_allocated[word]));
        m_allocated[word] |= uint64_t{1} << bit;
        const uint32_t slot = word * 64 + bit;
        m_views[slot] = nullptr;
        return static_cast<int32_t>(slot);
    }
    return -1;
}

void BindlessDescriptorTable::SetSlot(int32_t slot, GpuView* view)
{
    if (view == nullptr || slot < 0 || (slot & 0x8000) != 0 || static_cast<uint32_t>(slot) >= kSlotCount)
        return;
    std::lock_guard<host::CriticalSection> lock(m_lock);
    if (!m_initialized)
        return;
    view->AddRef();
    GpuView*& held = m_views[slot];
    if (held != nullptr)
        held->Release();
    held = view;
}

void BindlessDescriptorTable::FreeSlot(int32_t slot)
{
    if (slot < 0 || static_cast<uint32_t>(slot) >= kSlotCount)
        return;
    m_release[slot / 64].fetch_or(uint64_t{1} << (slot % 64));
}

void BindlessDescriptorTable::ReleaseSlot(uint32_t slot)
{
    if (m_views[slot] != nullptr)
        m_views[slot]->Release();
    m_views[slot] = nullptr;
    m_allocated[slot / 64] &= ~(uint64_t{1} << (slot % 64));
}

void BindlessDescriptorTable::RunStart()
{
    m_lock.Enter();
    m_parity = FrameParity();
    m_null = m_nullHeap != nullptr ? m_nullHeap->GetCPUDescriptorHandleForHeapStart() : host::gpu::CpuDescriptorHandle{};
    for (uint32_t word = 0; word < kWordCount; ++word)
        m_snapshot[word] = m_allocated[word];
    m_claim.store(0, std::memory_order_release);
}

void BindlessDescriptorTable::RunWords()
{
    for (uint32_t word = m_claim.fetch_add(1, std::memory_order_relaxed); word < kWordCount;
         word = m_claim.fetch_add(1, std::memory_order_relaxed))
        ProcessWord(word);
}

void BindlessDescriptorTable::ProcessWord(uint32_t word)
{
    uint64_t used = m_snapshot[word];
    const uint64_t released = word % kReleaseRounds == m_snapshotFrame ? m_release[word].exchange(0) : 0;
    while (used != 0) {
        const uint32_t bit = static_cast<uint32_t>(std::countr_zero(used));
        used &= used - 1;
        const uint32_t slot = word * 64 + bit;
        GpuView* view = m_views[slot];
        if (m_tableCpu != nullptr) {
            const int16_t value = view != nullptr ? PublishView(view) : int16_t{-1};
            m_tableCpu[slot] = value;
            m_values[slot] = value;
        }
        if (m_device != nullptr) {
            host::gpu::CpuDescriptorHandle to = m_heapStart;
            to.ptr += static_cast<uintptr_t>(slot) * m_increment;
            const host::gpu::CpuDescriptorHandle from = view != nullptr ? view->CpuHandle(m_parity) : m_null;
            if (from.ptr != 0)
                m_device->CopyDescriptorsSimple(1, to, from, host::gpu::DescriptorHeapType::kCbvSrvUav);
        }
        if ((released >> bit) & 1)
            ReleaseSlot(slot);
    }
}

int16_t BindlessDescriptorTable::PublishView(GpuView* view)
{
    GpuResource* resource = view->Resource();
    if (resource == nullptr || resource->Kind() != GpuObjectKind::kTexture || resource->Implementation() == nullptr)
        return -1;
    const StreamedTextureRecord* record = static_cast<GpuTextureImpl*>(resource->Implementation())->StreamedRecord();
    if (record == nullptr)
        return -1;
    view->SetShaderResourceMipClamp(record->TopMipUnusable() != 0 ? 1 : 0);
    return static_cast<int16_t>(record->Index());
}

void BindlessDescriptorTable::RunEnd()
{
    // Slot 0 shows the feedback buffer.
    if (m_device != nullptr && m_reservedSlot == 0 && m_feedbackView != nullptr && m_views[0] == nullptr) {
        const host::gpu::CpuDescriptorHandle from = m_feedbackView->CpuHandle(m_parity);
        if (from.ptr != 0)
            m_device->CopyDescriptorsSimple(1, m_heapStart, from, host::gpu::DescriptorHeapType::kCbvSrvUav);
    }
    if (m_tableCpu != nullptr) {
        host::gpu::Resource* destination = SlotTableResource(m_parity);
        if (destination != nullptr)
            m_uploads->CopyToResource(m_uploadId, destination, kSlotTableBytes);
        else
            m_uploads->Free(m_uploadId);
        m_uploadId = ~uint64_t{0};
        m_tableCpu = nullptr;
        m_uploads = nullptr;
    }
    m_lock.Leave();
}

void BindlessDescriptorTable::Shutdown()
{
    HelpFinishUpdate();
    DestroyJobs();
    std::lock_guard<host::CriticalSection> lock(m_lock);
    FreeSlotTableUpload();
    if (m_views != nullptr) {
        for (uint32_t slot = 0; slot < kSlotCount; ++slot)
            if (m_views[slot] != nullptr)
                m_views[slot]->Release();
    }
    m_views.reset();
    m_values.reset();
    for (GpuView** view : {&m_feedbackView, &m_tableView}) {
        if (*view != nullptr)
            (*view)->Release();
        *view = nullptr;
    }
    for (uint32_t word = 0; word < kWordCount; ++word) {
        m_allocated[word] = 0;
        m_release[word].store(0);
    }
    if (m_heap != nullptr)
        m_heap->Release();
    if (m_nullHeap != nullptr)
        m_nullHeap->Release();
    m_heap = nullptr;
    m_nullHeap = nullptr;
    m_device = nullptr;
    m_heapStart = {};
    m_reservedSlot = -1;
    m_frameCounter = 0;
    m_initialized = false;
}

bool BindlessDescriptorTable::IsAllocated(uint32_t slot) const
{
    return slot < kSlotCount && ((m_allocated[slot / 64] >> (slot % 64)) & 1) != 0;
}

GpuView* BindlessDescriptorTable::SlotView(uint32_t slot) const
{
    return m_views != nullptr && slot < kSlotCount ? m_views[slot] : nullptr;
}

int16_t BindlessDescriptorTable::SlotValue(uint32_t slot) const
{
    return m_values != nullptr && slot < kSlotCount ? m_values[slot] : -1;
}
