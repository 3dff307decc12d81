// The native command context's queries, predication and shading rate: query packets begin and
// end queries of the device's query manager, predication packets predicate the following work on
// a binary-occlusion result (resolved first when still pending on this worker), and the shading
// rate goes to the list as far as the device offers variable-rate shading.
#include "gpu/NativeCommandContext.h"

#include "gpu/NativeCopyOperand.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/heap/GpuQuerySlot.h"
#include "gpu/heap/QueryManager.h"
#include "gpu/state/ResourceStateTracker.h"
#include "host/gpu/CommandList.h"

namespace {

// The query index of a packet's query object; -1 for anything else.
int32_t QueryIndexOf(const void* query)
{
    const auto* object = static_cast<const GpuObject*>(query);
    return IsKindOf(&GpuQuerySlot::s_runtimeType, object) ? static_cast<const GpuQuerySlot*>(object)->Index() : -1;
}

}  // namespace

void NativeCommandContext::QueryCommand(const QueryPacket& packet)
{
    const int32_t index = QueryIndexOf(packet.query);
    if (m_queries == nullptr || m_list == nullptr || index < 0)
        return;
    FlushBarriers();
    m_queries->QueryCommand(m_list, m_workerIndex, packet.mode, index);
}

void NativeCommandContext::PredicationCommand(const PredicationPacket& packet)
{
    if (m_queries == nullptr || m_list == nullptr)
        return;
    const int32_t index = QueryIndexOf(packet.query);
    if (packet.mode == 2 && index < 0)
        return;
    FlushBarriers();
    m_queries->PredicationCommand(m_list, m_workerIndex, packet.mode, index, packet.operation);
}

void NativeCommandContext::SetShadingRateSupport(bool variableRate, bool rateImage)
{
    m_variableRateSupported = variableRate;
    m_rateImageSupported = variableRate && rateImage;
}

void NativeCommandContext::SetShadingRate(uint32_t word, uint64_t image)
{
    m_shadingRate = word;
    m_shadingRateImage = reinterpret_cast<const void*>(static_cast<uintptr_t>(image));
    ApplyShadingRate();
}

void NativeCommandContext::ApplyShadingRate()
{
    if (!m_variableRate || m_list == nullptr)
        return;
    const uint32_t rate = (m_shadingRate >> 6) & 0xF;
    if (!m_rateImages) {
        const uint32_t passThrough[2] = {0, 0};
        m_list->RSSetShadingRate(rate, passThrough);
        m_list->RSSetShadingRateImage(nullptr);
        return;
    }
    const uint32_t combiners[2] = {m_shadingRate & 7, (m_shadingRate >> 3) & 7};
    m_list->RSSetShadingRate(rate, combiners);
    ResourceStateTracker* tracker = nullptr;
    host::gpu::Resource* image = NativeOperandOf(m_shadingRateImage, m_parity, &tracker);
    if (image != nullptr) {
        RequestState(tracker, ResourceStateTracker::kAllSubresources, host::gpu::kStateShadingRateSource);
        FlushBarriers();
    }
    m_list->RSSetShadingRateImage(image);
}
