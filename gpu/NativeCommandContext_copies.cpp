// The native command context's clears of unordered-access views and its native copies: whole
// resources, texture regions, and buffer ranges filled from the frame's upload memory. Each
// copy requests its resources' copy states and gives them back afterwards.
#include "gpu/NativeCommandContext.h"

#include "gpu/DescriptorTableStaging.h"
#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/NativeCopyOperand.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/object/GpuResource.h"
#include "gpu/state/ResourceStateTracker.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/Resource.h"

namespace {

// Both operands of a copy; false when either has no native resource.
struct CopyOperands {
    host::gpu::Resource* to = nullptr;
    host::gpu::Resource* from = nullptr;
    ResourceStateTracker* toTracker = nullptr;
    ResourceStateTracker* fromTracker = nullptr;
};

bool FetchCopyOperands(const void* destination, const void* source, uint32_t parity, CopyOperands* out)
{
    out->to = NativeOperandOf(destination, parity, &out->toTracker);
    out->from = NativeOperandOf(source, parity, &out->fromTracker);
    return out->to != nullptr && out->from != nullptr;
}

}  // namespace

host::gpu::Resource* NativeOperandOf(const void* implementation, uint32_t parity, ResourceStateTracker** tracker)
{
    *tracker = nullptr;
    const auto* resource = static_cast<const GpuResourceImpl*>(implementation);
    if (resource == nullptr || resource->Owner() == nullptr)
        return nullptr;
    *tracker = resource->StateTracker();
    if (resource->Owner()->Kind() == GpuObjectKind::kBuffer)
        return static_cast<const GpuBufferImpl*>(resource)->NativeResource(parity);
    if (resource->Owner()->Kind() == GpuObjectKind::kTexture)
        return static_cast<const GpuTextureImpl*>(resource)->NativeResource(parity);
    return nullptr;
}

void NativeCommandContext::RestoreState(ResourceStateTracker* tracker, uint32_t subresource, uint32_t before)
{
    if (before != 0)
        RequestState(tracker, subresource, before);
}

bool NativeCommandContext::PrepareUavClear(const void* packetView, host::gpu::GpuDescriptorHandle* gpu,
                                           host::gpu::CpuDescriptorHandle* cpu, host::gpu::Resource** resource)
{
    const auto* view = static_cast<const GpuView*>(packetView);
    if (view == nullptr || m_list == nullptr || view->Resource() == nullptr)
        return false;
    ResourceStateTracker* tracker = nullptr;
    *resource = NativeOperandOf(view->Resource()->Implementation(), m_parity, &tracker);
    *cpu = view->CpuHandle(m_parity);
    if (*resource == nullptr || cpu->ptr == 0 || !UploadDescriptors(gpu, cpu, 1))
        return false;
    RequestViewState(view);
    FlushBarriers();
    return true;
}

void NativeCommandContext::ClearUnorderedAccessFloat(const ClearUavFloatPacket& packet)
{
    host::gpu::GpuDescriptorHandle gpu;
    host::gpu::CpuDescriptorHandle cpu;
    host::gpu::Resource* resource = nullptr;
    if (PrepareUavClear(packet.view, &gpu, &cpu, &resource))
        m_list->ClearUnorderedAccessViewFloat(gpu, cpu, resource, packet.values, 0, nullptr);
}

void NativeCommandContext::ClearUnorderedAccessUint(const ClearUavUintPacket& packet)
{
    host::gpu::GpuDescriptorHandle gpu;
    host::gpu::CpuDescriptorHandle cpu;
    host::gpu::Resource* resource = nullptr;
    if (!PrepareUavClear(packet.view, &gpu, &cpu, &resource))
        return;
    // A structured buffer's view is followed by a raw view of the same bytes, which uint
    // clears take.
    const GpuResource* owner = static_cast<const GpuView*>(packet.view)->Resource();
    if (owner->Kind() == GpuObjectKind::kBuffer && m_tables != nullptr &&
        static_cast<const GpuBufferImpl*>(owner->Implementation())->Desc().elementStride != 0)
        cpu.ptr += m_tables->ResourceIncrement();
    m_list->ClearUnorderedAccessViewUint(gpu, cpu, resource, packet.values, 0, nullptr);
}

void NativeCommandContext::CopyResource(const CopyResourcePacket& packet)
{
    CopyOperands copy;
    if (!FetchCopyOperands(packet.destination, packet.source, m_parity, &copy) || m_list == nullptr)
        return;
    const uint32_t all = ResourceStateTracker::kAllSubresources;
    const uint32_t toBefore = RequestState(copy.toTracker, all, host::gpu::kStateCopyDest);
    const uint32_t fromBefore = RequestState(copy.fromTracker, all, host::gpu::kStateCopySource);
    FlushBarriers();
    m_list->CopyResource(copy.to, copy.from);
    RestoreState(copy.toTracker, all, toBefore);
    RestoreState(copy.fromTracker, all, fromBefore);
}

void NativeCommandContext::CopyTextureRegion(const CopyTextureRegionPacket& packet)
{
    // Depth cannot be copied to or from by the copy engine: such copies are drawn.
    if (DrawDepthCopy(packet))
        return;
    CopyOperands copy;
    if (!FetchCopyOperands(packet.destination, packet.source, m_parity, &copy) || m_list == nullptr)
        return;
    host::gpu::Resource* to = copy.to;
    host::gpu::Resource* from = copy.from;
    ResourceStateTracker* toTracker = copy.toTracker;
    ResourceStateTracker* fromTracker = copy.fromTracker;
    const uint32_t toSub = to->IsBuffer() ? 0 : packet.destinationSubresource;
    const uint32_t fromSub = from->IsBuffer() ? 0 : packet.sourceSubresource;
    const uint32_t toBefore = RequestState(toTracker, toSub, host::gpu::kStateCopyDest);
    const uint32_t fromBefore = RequestState(fromTracker, fromSub, host::gpu::kStateCopySource);
    FlushBarriers();
    if (from->IsBuffer()) {
        m_list->CopyBufferRegion(to, packet.x, from, packet.box[0], uint64_t{packet.box[3]} - packet.box[0]);
    } else {
        host::gpu::TextureCopyLocation destination;
        destination.resource = to;
        destination.subresourceIndex = toSub;
        host::gpu::TextureCopyLocation source;
        source.resource = from;
        source.subresourceIndex = fromSub;
        const host::gpu::Box box{packet.box[0], packet.box[1], packet.box[2], packet.box[3], packet.box[4], packet.box[5]};
        m_list->CopyTextureRegion(&destination, packet.x, packet.y, packet.z, &source, &box);
    }
    RestoreState(toTracker, toSub, toBefore);
    RestoreState(fromTracker, fromSub, fromBefore);
}

void NativeCommandContext::CopyUploadRanges(const void* destination, const void* sourceBytes, const BufferRange* ranges,
                                            uint32_t count)
{
    ResourceStateTracker* toTracker = nullptr;
    host::gpu::Resource* to = NativeOperandOf(destination, m_parity, &toTracker);
    UploadLocation from;
    // A source outside the frame's upload memory has nothing the GPU could copy.
    if (to == nullptr || m_list == nullptr || !UploadAddressLookup(sourceBytes, &from))
        return;
    const uint32_t all = ResourceStateTracker::kAllSubresources;
    const uint32_t toBefore = RequestState(toTracker, all, host::gpu::kStateCopyDest);
    const uint32_t fromBefore = RequestState(from.tracker, all, host::gpu::kStateCopySource);
    FlushBarriers();
    uint64_t offset = from.offset;
    for (uint32_t i = 0; i < count; ++i) {
        m_list->CopyBufferRegion(to, ranges[i].destinationOffset, from.buffer, offset, ranges[i].byteCount);
        offset += ranges[i].byteCount;
    }
    RestoreState(toTracker, all, toBefore);
    RestoreState(from.tracker, all, fromBefore);
}

void NativeCommandContext::CopyBufferRegion(const CopyBufferRegionPacket& packet)
{
    const BufferRange range{packet.destinationOffset, packet.byteCount};
    CopyUploadRanges(packet.destination, packet.sourceBytes, &range, 1);
}

void NativeCommandContext::CopyBufferRegions(const CopyBufferRegionsPacket& packet)
{
    CopyUploadRanges(packet.destination, packet.sourceBytes, packet.Ranges(), packet.count);
}
