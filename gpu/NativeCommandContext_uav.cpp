// The native command context's unordered-access targets: the UAV barriers issued after each draw
// and dispatch (left out for resources whose barriers a scope suppresses), and the counters of
// buffer UAVs, loaded from the upload memory their records name when a set is bound and saved
// back there when it is unbound.
#include "gpu/NativeCommandContext.h"

#include "gpu/GpuBufferPair.h"
#include "gpu/GpuView.h"
#include "gpu/NativeCopyOperand.h"
#include "gpu/RenderTargetSet.h"
#include "gpu/commands/DrawStateBlock.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/object/GpuResource.h"
#include "gpu/object/GpuResourceImpl.h"
#include "gpu/state/ResourceStateTracker.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/Resource.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr uint32_t kCounterRecordBytes = 16;
// Source keys of counters in the overflow blocks carry this bit.
constexpr uint32_t kOverflowSourceBit = 0x80000000u;

// The UAV view at position `u` of a set's UAVs (null for another object or none).
const GpuView* SetUav(const TargetLayout& layout, uint32_t u)
{
    const GpuObject* object = layout.Object(layout.firstUav + u);
    return IsKindOf(&GpuView::s_runtimeType, object) ? static_cast<const GpuView*>(object) : nullptr;
}

// A view that can carry a counter: an unordered-access view of a buffer.
bool IsCounterView(const GpuView* view)
{
    return view != nullptr && view->ViewKind() == GpuViewKind::kUnorderedAccess && view->Resource() != nullptr &&
           view->Resource()->Kind() == GpuObjectKind::kBuffer && view->Resource()->Implementation() != nullptr;
}

// The register of UAV `u` of a set: after the colour targets' start slot for kind 2, from 0 for
// a set of UAVs only.
uint32_t UavRegister(const TargetLayout& layout, uint32_t u)
{
    return (layout.kind == 2 ? layout.uavStartSlot : 0) + u;
}

}  // namespace

void NativeCommandContext::CollectUavBarriers(const void* set)
{
    m_uavBarrierCount = 0;
    const auto* layout = static_cast<const TargetLayout*>(set);
    if (layout == nullptr || layout->firstUav == TargetLayout::kAbsent)
        return;
    const uint32_t slot = m_workerIndex + 1;
    for (uint32_t u = 0; u < layout->uavCount && m_uavBarrierCount < 8; ++u) {
        const GpuView* view = SetUav(*layout, u);
        if (view == nullptr || view->Resource() == nullptr)
            continue;
        ResourceStateTracker* tracker = nullptr;
        host::gpu::Resource* resource = NativeOperandOf(view->Resource()->Implementation(), m_parity, &tracker);
        if (resource == nullptr || (tracker != nullptr && tracker->UavBarrierSuppression(slot) != 0))
            continue;
        host::gpu::ResourceBarrier& barrier = m_uavBarriers[m_uavBarrierCount++];
        barrier = {};
        barrier.type = host::gpu::BarrierType::kUav;
        barrier.resource = resource;
    }
}

void NativeCommandContext::IssueUavBarriers()
{
    if (m_uavBarrierCount != 0 && m_list != nullptr)
        m_list->ResourceBarrier(m_uavBarrierCount, m_uavBarriers);
}

void NativeCommandContext::UavBarrierSuppression(const ResourceScopePacket& packet)
{
    const auto* resource = static_cast<const GpuResourceImpl*>(packet.resource);
    ResourceStateTracker* tracker = resource != nullptr ? resource->StateTracker() : nullptr;
    if (tracker == nullptr)
        return;
    uint8_t& counter = tracker->UavBarrierSuppression(m_workerIndex + 1);
    if (packet.mode == 2) {
        if (counter != 0xFF)
            ++counter;
    } else if (packet.mode == 1) {
        // Only the last closing scope lets the barriers come back.
        if (counter == 0 || --counter != 0)
            return;
    } else {
        return;
    }
    CollectUavBarriers(m_boundSet);
}

bool NativeCommandContext::CounterSource(const uint8_t* record, UploadLocation* location, uint32_t* size,
                                         uint32_t* key) const
{
    if (record == nullptr)
        return false;
    ConstantBufferDescriptor counter;
    std::memcpy(&counter, record, sizeof(counter));
    if (counter.kind == 0 || counter.kind == ConstantBufferDescriptor::kKindGpuAddress || counter.size == 0)
        return false;
    if (!UploadAddressLookup(reinterpret_cast<const void*>(static_cast<uintptr_t>(counter.address)), location))
        return false;
    const bool overflow = m_ringBuffers == nullptr || location->tracker != &m_ringBuffers->Tracker();
    *size = counter.size;
    *key = static_cast<uint32_t>(location->offset) | (overflow ? kOverflowSourceBit : 0);
    return true;
}

void NativeCommandContext::CopyCounter(host::gpu::Resource* counter, ResourceStateTracker* tracker,
                                       const UploadLocation& upload, uint32_t size, bool load)
{
    if (m_list == nullptr || counter == nullptr || upload.buffer == nullptr)
        return;
    const uint32_t all = ResourceStateTracker::kAllSubresources;
    const uint32_t counterBefore =
        RequestState(tracker, all, load ? host::gpu::kStateCopyDest : host::gpu::kStateCopySource);
    const uint32_t uploadBefore =
        RequestState(upload.tracker, all, load ? host::gpu::kStateCopySource : host::gpu::kStateCopyDest);
    FlushBarriers();
    // The counter sits in the first bytes of the view's buffer.
    if (load)
        m_list->CopyBufferRegion(counter, 0, upload.buffer, upload.offset, size);
    else
        m_list->CopyBufferRegion(upload.buffer, upload.offset, counter, 0, size);
    RestoreState(tracker, all, counterBefore);
    RestoreState(upload.tracker, all, uploadBefore);
}

void NativeCommandContext::SetUavCounter(const GpuView* view, const uint8_t* record)
{
    if (!IsCounterView(view))
        return;
    UploadLocation upload;
    uint32_t size = 0;
    uint32_t key = 0;
    if (!CounterSource(record, &upload, &size, &key))
        return;
    ResourceStateTracker* tracker = nullptr;
    host::gpu::Resource* counter = NativeOperandOf(view->Resource()->Implementation(), m_parity, &tracker);
    if (counter == nullptr)
        return;
    const auto known = m_counters.find(counter);
    if (known != m_counters.end() && known->second.source == key && known->second.size == size)
        return;  // the counter still holds what this source gave it
    m_counters[counter] = {key, size};
    CopyCounter(counter, tracker, upload, size, true);
}

void NativeCommandContext::LoadSetCounters(const void* set, const uint8_t* records)
{
    const auto* layout = static_cast<const TargetLayout*>(set);
    if (layout == nullptr || records == nullptr || layout->firstUav == TargetLayout::kAbsent)
        return;
    for (uint32_t u = 0; u < layout->uavCount && u < 8; ++u)
        SetUavCounter(SetUav(*layout, u), records + kCounterRecordBytes * u);
}

void NativeCommandContext::SaveUavCounters(const void* newSet, const uint8_t* newRecords)
{
    const auto* bound = static_cast<const TargetLayout*>(m_boundSet);
    if (bound == nullptr || m_boundRecords == nullptr || bound->firstUav == TargetLayout::kAbsent)
        return;
    const auto* next = static_cast<const TargetLayout*>(newSet);
    for (uint32_t u = 0; u < bound->uavCount && u < 8; ++u) {
        const GpuView* view = SetUav(*bound, u);
        const uint8_t* record = m_boundRecords + kCounterRecordBytes * u;
        if (!IsCounterView(view))
            continue;
        // Kept at the same register with an equal record (kind 3 records never count as equal),
        // the counter stays where it is.
        if (next != nullptr && newRecords != nullptr && next->firstUav != TargetLayout::kAbsent) {
            bool kept = false;
            for (uint32_t v = 0; v < next->uavCount && v < 8 && !kept; ++v)
                kept = SetUav(*next, v) == view && UavRegister(*next, v) == UavRegister(*bound, u) &&
                       record[offsetof(ConstantBufferDescriptor, kind)] != 3 && std::memcmp(newRecords + kCounterRecordBytes * v, record, kCounterRecordBytes) == 0;
            if (kept)
                continue;
        }
        UploadLocation upload;
        uint32_t size = 0;
        uint32_t key = 0;
        if (!CounterSource(record, &upload, &size, &key))
            continue;
        ResourceStateTracker* tracker = nullptr;
        host::gpu::Resource* counter = NativeOperandOf(view->Resource()->Implementation(), m_parity, &tracker);
        CopyCounter(counter, tracker, upload, size, false);
    }
}
