#include "gpu/state/BarrierBatch.h"

#include "gpu/state/ResourceStateTracker.h"
#include "host/gpu/CommandList.h"

namespace {

// States a texture without simultaneous access enters from COMMON by itself.
constexpr uint32_t kImplicitlyPromoted = 0xCC0;
constexpr uint32_t kReadBits = 0xAC3;

}  // namespace

uint32_t BarrierBatch::Push(uint32_t after, uint32_t before, host::gpu::Resource* resource, uint32_t subresource)
{
    const uint32_t index = m_count;
    m_entries[index] = {host::gpu::BarrierType::kTransition, 0, resource, subresource, before, after};
    ++m_count;
    if (m_count == kCapacity)
        Flush();
    return index;
}

void BarrierBatch::Flush()
{
    if (m_hasNoOps != 0) {
        for (uint32_t i = 0; i < m_count;) {
            if (m_entries[i].stateBefore == m_entries[i].stateAfter)
                m_entries[i] = m_entries[--m_count];
            else
                ++i;
        }
        m_hasNoOps = 0;
    }
    if (m_count == 0)
        return;
    if (m_count > m_largest)
        m_largest = m_count;
    m_list->ResourceBarrier(m_count, m_entries);
    m_count = 0;
}

void BarrierBatch::AddTransition(ResourceStateTracker& tracker, uint32_t subresource, uint32_t after, uint32_t before)
{
    AddTransitionInSlot(tracker, m_workerByte, subresource, after, before);
}

void BarrierBatch::AddTransitionInSlot(ResourceStateTracker& tracker, uint32_t slot, uint32_t subresource,
                                       uint32_t after, uint32_t before)
{
    if (after == before)
        return;
    const bool promotes = tracker.IsPromotable() || (after & ~kImplicitlyPromoted) == 0;
    const bool fromCommonOrReads =
        before == 0 || (!tracker.HasExplicitBarrier() && (after & kReadBits) != 0 && (before & kReadBits) != 0);
    if (promotes && fromCommonOrReads)
        return;
    const uint32_t index = Push(after, before, tracker.Resource(), subresource);
    uint8_t& flag = tracker.FlagAt(slot, subresource == ResourceStateTracker::kAllSubresources ? 0 : subresource);
    flag = static_cast<uint8_t>((flag & ResourceStateTracker::kUniform) | (index & ResourceStateTracker::kNoEntry));
    tracker.m_flags.fetch_or(ResourceStateTracker::kFlagExplicitBarrier, std::memory_order_relaxed);
}

void BarrierBatch::HandOff(host::gpu::CommandList* previous)
{
    host::gpu::CommandList* own = m_list;
    const uint8_t ownByte = m_workerByte;
    Flush();
    m_list = previous;
    m_workerByte = static_cast<uint8_t>(ownByte - 1);
    std::vector<std::pair<ResourceStateTracker*, uint32_t>> pending;
    pending.swap(m_pending);
    for (const auto& [tracker, state] : pending)
        tracker->Transition(*this, ResourceStateTracker::kAllSubresources, state, true);
    Flush();
    m_list = own;
    m_workerByte = ownByte;
    pending.clear();
    m_pending.swap(pending);
}
