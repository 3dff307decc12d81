// The native command context's read-back copies: a buffer copied whole, a texture copied one
// subresource at a time into placed footprints, and a window's scene target (or back buffer)
// copied into rows of four bytes. Each copy goes into a new committed buffer of the read-back
// heap, which the record takes with the frame fence value after which the GPU has written it.
#include "gpu/NativeCommandContext.h"

#include "gpu/GameWindow.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/NativeCopyOperand.h"
#include "gpu/ReadbackRecord.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/object/GpuResource.h"
#include "gpu/state/ResourceStateTracker.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/Device.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Resource.h"
#include "host/gpu/SwapChain.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Frames the GPU may still be behind a recorded read-back copy (waits for idle signal the frame
// fence in between).
constexpr uint64_t kReadbackFenceMargin = 3;

} // namespace

host::gpu::Resource* NativeCommandContext::CreateReadbackBuffer(uint64_t size)
{
    host::gpu::ResourceDesc desc;
    desc.dimension = host::gpu::ResourceDimension::kBuffer;
    desc.alignment = 65536;
    desc.width = size;
    desc.layout = host::gpu::TextureLayout::kRowMajor;
    host::gpu::Resource* buffer = nullptr;
    if (m_device == nullptr || size == 0)
        return nullptr;
    if (const auto hr = m_device->CreateCommittedResource(host::gpu::HeapType::kReadback, desc,
                                                          host::gpu::kStateCopyDest, nullptr, &buffer);
        host::gpu::Failed(hr)) {
        m_report(hr);
        return nullptr;
    }
    return buffer;
}

void NativeCommandContext::FinishReadback(host::gpu::Resource* buffer, ReadbackRecord& record,
                                          std::vector<host::gpu::PlacedSubresourceFootprint> footprints,
                                          std::vector<uint32_t> rows)
{
    GpuDevice* device = GpuDevice::Get();
    host::gpu::Fence* fence = device != nullptr ? device->GetFrameFence() : nullptr;
    const uint64_t value = device != nullptr ? device->GetNextFenceValue() + kReadbackFenceMargin : 0;
    record.Prepare(buffer, fence, value, std::move(footprints), std::move(rows));
}

bool NativeCommandContext::ReadbackBuffer(const ReadbackBufferPacket& packet, ReadbackRecord& record)
{
    ResourceStateTracker* tracker = nullptr;
    host::gpu::Resource* source = NativeOperandOf(packet.buffer, m_parity, &tracker);
    if (source == nullptr || m_list == nullptr)
        return false;
    host::gpu::Resource* buffer = CreateReadbackBuffer(source->GetDesc().width);
    if (buffer == nullptr)
        return false;
    const uint32_t before = RequestState(tracker, ResourceStateTracker::kAllSubresources, host::gpu::kStateCopySource);
    FlushBarriers();
    m_list->CopyResource(buffer, source);
    RestoreState(tracker, ResourceStateTracker::kAllSubresources, before);
    FinishReadback(buffer, record, {}, {});
    return true;
}

bool NativeCommandContext::ReadbackTexture(const ReadbackTexturePacket& packet, ReadbackRecord& record)
{
    ResourceStateTracker* tracker = nullptr;
    host::gpu::Resource* source = NativeOperandOf(packet.texture, m_parity, &tracker);
    if (source == nullptr || m_list == nullptr || m_device == nullptr)
        return false;
    const host::gpu::ResourceDesc& desc = source->GetDesc();
    const uint32_t count = desc.dimension == host::gpu::ResourceDimension::kTexture3D
                               ? desc.mipLevels
                               : uint32_t{desc.mipLevels} * desc.depthOrArraySize;
    std::vector<host::gpu::PlacedSubresourceFootprint> footprints(count);
    std::vector<uint32_t> rows(count);
    std::vector<uint64_t> rowSizes(count);
    uint64_t total = 0;
    m_device->GetCopyableFootprints(desc, 0, count, 0, footprints.data(), rows.data(), rowSizes.data(), &total);
    // The captures read every row at its full pitch, the last one included.
    for (uint32_t index = 0; index < count; ++index) {
        const host::gpu::SubresourceFootprint& footprint = footprints[index].footprint;
        total = std::max(total, footprints[index].offset + uint64_t{footprint.rowPitch} * rows[index] * footprint.depth);
    }
    host::gpu::Resource* buffer = CreateReadbackBuffer(total);
    if (buffer == nullptr)
        return false;
    const uint32_t before = RequestState(tracker, ResourceStateTracker::kAllSubresources, host::gpu::kStateCopySource);
    FlushBarriers();
    for (uint32_t index = 0; index < count; ++index) {
        host::gpu::TextureCopyLocation to;
        to.resource = buffer;
        to.type = host::gpu::TextureCopyType::kPlacedFootprint;
        to.placedFootprint = footprints[index];
        host::gpu::TextureCopyLocation from;
        from.resource = source;
        from.subresourceIndex = index;
        m_list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    }
    RestoreState(tracker, ResourceStateTracker::kAllSubresources, before);
    FinishReadback(buffer, record, std::move(footprints), std::move(rows));
    return true;
}

bool NativeCommandContext::ReadbackImage(const ReadbackWindowPacket& packet, ReadbackRecord& record)
{
    const auto* window = static_cast<const GameWindow*>(packet.window);
    if (window == nullptr || m_list == nullptr)
        return false;
    // Kind 1 reads the scene target, which is tracked like every texture; other kinds read the
    // current back buffer, which leaves the present state for the copy.
    host::gpu::Resource* source = nullptr;
    ResourceStateTracker* tracker = nullptr;
    bool tenBit = false;
    if (packet.one == 1) {
        const GpuView* scene = window->SceneView(0);
        if (scene == nullptr || scene->Resource() == nullptr)
            return false;
        source = NativeOperandOf(scene->Resource()->Implementation(), 0, &tracker);
        tenBit = window->IsHighDepth();
    } else if (window->SwapChain() != nullptr) {
        source = window->BackBuffer(window->SwapChain()->GetCurrentBackBufferIndex());
        tenBit = window->IsHdrDisplay();
    }
    if (source == nullptr)
        return false;
    const host::gpu::ResourceDesc& desc = source->GetDesc();
    host::gpu::PlacedSubresourceFootprint footprint;
    footprint.footprint.format = tenBit ? host::gpu::kFormatR10G10B10A2Unorm : host::gpu::kFormatR8G8B8A8Unorm;
    footprint.footprint.width = static_cast<uint32_t>(desc.width);
    footprint.footprint.height = desc.height;
    footprint.footprint.depth = 1;
    footprint.footprint.rowPitch = (footprint.footprint.width * 4 + host::gpu::kTextureDataPitchAlignment - 1) &
                                   ~(host::gpu::kTextureDataPitchAlignment - 1);
    host::gpu::Resource* buffer = CreateReadbackBuffer(uint64_t{footprint.footprint.rowPitch} * desc.height);
    if (buffer == nullptr)
        return false;
    host::gpu::TextureCopyLocation to;
    to.resource = buffer;
    to.type = host::gpu::TextureCopyType::kPlacedFootprint;
    to.placedFootprint = footprint;
    host::gpu::TextureCopyLocation from;
    from.resource = source;
    if (packet.one == 1) {
        const uint32_t before =
            RequestState(tracker, ResourceStateTracker::kAllSubresources, host::gpu::kStateCopySource);
        FlushBarriers();
        m_list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
        RestoreState(tracker, ResourceStateTracker::kAllSubresources, before);
    } else {
        host::gpu::ResourceBarrier barrier;
        barrier.resource = source;
        barrier.stateBefore = host::gpu::kStateCommon;
        barrier.stateAfter = host::gpu::kStateCopySource;
        FlushBarriers();
        m_list->ResourceBarrier(1, &barrier);
        m_list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
        std::swap(barrier.stateBefore, barrier.stateAfter);
        m_list->ResourceBarrier(1, &barrier);
    }
    FinishReadback(buffer, record, {footprint}, {desc.height});
    return true;
}
