#pragma once
// ResourceStateTracker: the states of one native resource as seen by the frame's recorders: slot 0
// holds the state at frame start, slot w + 1 the view of render worker w. A worker's first use of
// the resource in a frame only records the state it needs (its batch keeps it as a pending
// first use); the transitions from the state the earlier workers left are recorded at the end of
// the previous worker's list (BarrierBatch::HandOff). Later uses in the same worker go through the
// worker's BarrierBatch, merged per resource and subresource.
//
// Slot s is written only by the worker whose batch has worker byte s (and by the next worker's
// hand-off after it ended); the touched mask is the one field several workers change at once.
// BeginFrame runs while no worker records.
#include <atomic>
#include <cstdint>
#include <vector>

namespace host::gpu {
class Resource;
}
class BarrierBatch;

class ResourceStateTracker {
public:
    static constexpr uint32_t kSlots = 8;
    static constexpr uint32_t kAllSubresources = 0xFFFFFFFFu;
    static constexpr uint8_t kNoEntry = 0x7F;
    static constexpr uint8_t kUniform = 0x80;
    static constexpr uint32_t kFlagPromotable = 1u << 30;
    static constexpr uint32_t kFlagExplicitBarrier = 1u << 31;

    ResourceStateTracker() = default;
    ResourceStateTracker(const ResourceStateTracker&) = delete;
    ResourceStateTracker& operator=(const ResourceStateTracker&) = delete;
    ~ResourceStateTracker() { Release(); }

    // Every slot COMMON and uniform; keeps a reference of the resource until Release.
    bool Initialize(host::gpu::Resource* resource, uint32_t subresourceCount, bool promotable);
    void Release();

    // Requests `state` for one subresource or all in the batch's slot; answers the state held
    // before (0 when there is nothing to restore). Hand-off mode works on the state the latest
    // earlier user left, without combining read states.
    inline uint32_t Transition(BarrierBatch& batch, uint32_t subresource, uint32_t state, bool handOff = false);
    // Re-bases the slots on the state the frame ended in.
    void BeginFrame();

    host::gpu::Resource* Resource() const { return m_resource; }
    uint32_t SubresourceCount() const { return Flags() & 0x3FFFFFFFu; }
    bool IsPromotable() const { return (Flags() & kFlagPromotable) != 0; }
    bool HasExplicitBarrier() const { return (Flags() & kFlagExplicitBarrier) != 0; }
    uint32_t TouchedMask() const { return m_touched.load(std::memory_order_acquire); }
    uint32_t State(uint32_t slot, uint32_t subresource) const { return m_statePtr[slot * SubresourceCount() + subresource]; }
    bool IsUniform(uint32_t slot) const { return (m_flagPtr[slot * SubresourceCount()] & kUniform) != 0; }
    // The slot worker's UAV-barrier suppression count: no UAV barrier for the resource while not 0.
    uint8_t& UavBarrierSuppression(uint32_t slot) { return m_uavSuppression[slot]; }

private:
    friend class BarrierBatch;

    uint32_t& StateAt(uint32_t slot, uint32_t subresource) { return m_statePtr[slot * SubresourceCount() + subresource]; }
    uint8_t& FlagAt(uint32_t slot, uint32_t subresource) { return m_flagPtr[slot * SubresourceCount() + subresource]; }
    uint32_t TransitionSlow(BarrierBatch& batch, uint32_t subresource, uint32_t state, bool handOff);
    void SetUniform(uint32_t slot, uint32_t state);
    void RecomputeUniform(uint32_t slot);
    // Merges into the batch entry the flag byte names, or adds a transition; `subresource` may be all.
    void MergeOrAdd(BarrierBatch& batch, uint32_t slot, uint32_t subresource, uint32_t after, uint32_t before);

    host::gpu::Resource* m_resource = nullptr;
    // Read by every worker that touches the resource while one of them marks an explicit barrier.
    uint32_t Flags() const { return m_flags.load(std::memory_order_relaxed); }
    std::atomic<uint32_t> m_flags{0};
    std::atomic<uint32_t> m_touched{1};
    // Resources with one subresource keep their slots inline; others in the vectors.
    uint32_t* m_statePtr = m_inlineStates;
    uint8_t* m_flagPtr = m_inlineFlags;
    uint32_t m_inlineStates[kSlots] = {};
    uint8_t m_inlineFlags[kSlots] = {};
    std::vector<uint32_t> m_states;
    std::vector<uint8_t> m_flagBytes;
    uint8_t m_uavSuppression[kSlots] = {};
};

#include "gpu/state/BarrierBatch.h"

uint32_t ResourceStateTracker::Transition(BarrierBatch& batch, uint32_t subresource, uint32_t state, bool handOff)
{
    // The frequent case, kept inline: a read state the worker's slot already holds in full.
    // Nothing changes and no barrier is needed (a merged entry already ends in this state).
    const uint32_t slot = batch.WorkerByte();
    const uint32_t n = SubresourceCount();
    if (!handOff && (m_touched.load(std::memory_order_relaxed) & (1u << slot)) != 0 &&
        (m_flagPtr[slot * n] & kUniform) != 0 && (subresource == kAllSubresources || n == 1)) {
        const uint32_t old = m_statePtr[slot * n];
        if (state != 0 && (old & ~0xAE3u) == 0 && (state & ~old) == 0)
            return old;
    }
    return TransitionSlow(batch, subresource, state, handOff);
}
