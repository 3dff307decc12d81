#include "gpu/BindlessDescriptorTable.h"

#include "gpu/GpuView.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"

#include <bit>
#include <mutex>
#include <new>

namespace {
constexpr uint32_t kNullViewFormat = 28;     // R8G8B8A8_UNORM
constexpr uint32_t kNullViewDimension = 4;   // 2D
}  // namespace

BindlessDescriptorTable::BindlessDescriptorTable() = default;

BindlessDescriptorTable::~BindlessDescriptorTable()
{
    Shutdown();
}

bool BindlessDescriptorTable::Initialize(host::gpu::Device* device)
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
    if (device != nullptr && !CreateBufferViews(device)) {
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

void BindlessDescriptorTable::Update()
{
    std::lock_guard<host::CriticalSection> lock(m_lock);
    if (!m_initialized)
        return;
    const host::gpu::CpuDescriptorHandle null =
        m_nullHeap != nullptr ? m_nullHeap->GetCPUDescriptorHandleForHeapStart() : host::gpu::CpuDescriptorHandle{};
    for (uint32_t word = 0; word < kWordCount; ++word) {
        uint64_t used = m_allocated[word];
        const uint64_t released = word % kReleaseRounds == m_frameCounter ? m_release[word].exchange(0) : 0;
        while (used != 0) {
            const uint32_t bit = static_cast<uint32_t>(std::countr_zero(used));
            used &= used - 1;
            const uint32_t slot = word * 64 + bit;
            GpuView* view = m_views[slot];
            m_values[slot] = -1;
            if (m_device != nullptr) {
                host::gpu::CpuDescriptorHandle to = m_heapStart;
                to.ptr += static_cast<uintptr_t>(slot) * m_increment;
                const host::gpu::CpuDescriptorHandle from = view != nullptr ? view->CpuHandle() : null;
                if (from.ptr != 0)
                    m_device->CopyDescriptorsSimple(1, to, from, host::gpu::DescriptorHeapType::kCbvSrvUav);
            }
            if ((released >> bit) & 1)
                ReleaseSlot(slot);
        }
    }
    // Slot 0 shows the feedback buffer.
    if (m_device != nullptr && m_reservedSlot == 0 && m_feedbackView != nullptr && m_views[0] == nullptr) {
        const host::gpu::CpuDescriptorHandle from = m_feedbackView->CpuHandle(FrameParity());
        if (from.ptr != 0)
            m_device->CopyDescriptorsSimple(1, m_heapStart, from, host::gpu::DescriptorHeapType::kCbvSrvUav);
    }
    m_frameCounter = (m_frameCounter + 1) % kReleaseRounds;
    ++m_updates;
}

void BindlessDescriptorTable::Shutdown()
{
    std::lock_guard<host::CriticalSection> lock(m_lock);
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
