#include "gpu/state/ResourceStateTracker.h"

#include "gpu/state/BarrierBatch.h"
#include "host/gpu/Resource.h"

#include <algorithm>

namespace {

constexpr uint32_t kReadStates = 0xAE3;

bool IsRead(uint32_t state)
{
    return state != 0 && (state & ~kReadStates) == 0;
}

// Read requests combine with the read state already held; anything else replaces it.
uint32_t Combine(uint32_t old, uint32_t requested)
{
    return IsRead(old) && IsRead(requested) ? old | requested : requested;
}

}  // namespace

bool ResourceStateTracker::Initialize(host::gpu::Resource* resource, uint32_t subresourceCount, bool promotable)
{
    Release();
    if (resource == nullptr || subresourceCount == 0 || subresourceCount > 0x3FFFFFFFu)
        return false;
    resource->AddRef();
    m_resource = resource;
    m_flags.store(subresourceCount | (promotable ? kFlagPromotable : 0) | kFlagExplicitBarrier, std::memory_order_relaxed);
    m_touched.store(1, std::memory_order_relaxed);
    if (subresourceCount == 1) {
        m_statePtr = m_inlineStates;
        m_flagPtr = m_inlineFlags;
    } else {
        m_states.resize(size_t{kSlots} * subresourceCount);
        m_flagBytes.resize(size_t{kSlots} * subresourceCount);
        m_statePtr = m_states.data();
        m_flagPtr = m_flagBytes.data();
    }
    std::fill(m_statePtr, m_statePtr + size_t{kSlots} * subresourceCount, 0u);
    std::fill(m_flagPtr, m_flagPtr + size_t{kSlots} * subresourceCount, uint8_t{0xFF});
    for (uint8_t& counter : m_uavSuppression)
        counter = 0;
    return true;
}

void ResourceStateTracker::Release()
{
    if (m_resource != nullptr)
        m_resource->Release();
    m_resource = nullptr;
    m_flags.store(0, std::memory_order_relaxed);
    m_states.clear();
    m_flagBytes.clear();
    m_statePtr = m_inlineStates;
    m_flagPtr = m_inlineFlags;
}

void ResourceStateTracker::SetUniform(uint32_t slot, uint32_t state)
{
    StateAt(slot, 0) = state;
    FlagAt(slot, 0) |= kUniform;
}

void ResourceStateTracker::RecomputeUniform(uint32_t slot)
{
    const uint32_t n = SubresourceCount();
    bool uniform = true;
    for (uint32_t s = 1; s < n && uniform; ++s)
        uniform = StateAt(slot, s) == StateAt(slot, 0);
    FlagAt(slot, 0) = static_cast<uint8_t>((FlagAt(slot, 0) & ~kUniform) | (uniform ? kUniform : 0));
}

void ResourceStateTracker::MergeOrAdd(BarrierBatch& batch, uint32_t slot, uint32_t subresource, uint32_t after,
                                      uint32_t before)
{
    const uint32_t flagIndex = subresource == kAllSubresources ? 0 : subresource;
    const uint32_t entry = FlagAt(slot, flagIndex) & kNoEntry;
    if (entry != kNoEntry && entry < batch.Count()) {
        host::gpu::ResourceBarrier& barrier = batch.EntryForMerge(entry);
        if (barrier.resource == m_resource && barrier.subresource == subresource) {
            barrier.stateAfter = after;
            if (barrier.stateAfter == barrier.stateBefore)
                batch.MarkNoOps();
            return;
        }
    }
    batch.AddTransitionInSlot(*this, slot, subresource, after, before);
}

uint32_t ResourceStateTracker::TransitionSlow(BarrierBatch& batch, uint32_t subresource, uint32_t state, bool handOff)
{
    uint32_t slot = batch.WorkerByte();
    const uint32_t touched = m_touched.load(std::memory_order_acquire);
    if (handOff) {
        const uint32_t earlier = touched & ((2u << slot) - 1u);
        slot = 31u - static_cast<uint32_t>(__builtin_clz(earlier | 1u));
    } else if ((touched & (1u << slot)) == 0) {
        m_touched.fetch_or(1u << slot, std::memory_order_acq_rel);
        batch.AddPendingFirstUse(this, state);
        SetUniform(slot, state);
        return 0;
    }

    const uint32_t n = SubresourceCount();
    if (n == 1)
        subresource = kAllSubresources;

    if (subresource == kAllSubresources) {
        if (IsUniform(slot)) {
            const uint32_t old = StateAt(slot, 0);
            const uint32_t wanted = handOff ? state : Combine(old, state);
            MergeOrAdd(batch, slot, kAllSubresources, wanted, old);
            StateAt(slot, 0) = wanted;
            return old;
        }
        uint32_t wanted = state;
        if (!handOff)
            for (uint32_t s = 0; s < n; ++s)
                if (IsRead(wanted | StateAt(slot, s)))
                    wanted |= StateAt(slot, s);
        for (uint32_t s = 0; s < n; ++s)
            MergeOrAdd(batch, slot, s, wanted, StateAt(slot, s));
        batch.Flush();
        for (uint32_t s = 0; s < n; ++s)
            StateAt(slot, s) = wanted;
        FlagAt(slot, 0) |= kUniform;
        return 0;
    }

    if (IsUniform(slot)) {
        const uint32_t uniformState = StateAt(slot, 0);
        for (uint32_t s = 1; s < n; ++s)
            StateAt(slot, s) = uniformState;
    }
    const uint32_t old = StateAt(slot, subresource);
    const uint32_t wanted = handOff ? state : Combine(old, state);
    MergeOrAdd(batch, slot, subresource, wanted, old);
    StateAt(slot, subresource) = wanted;
    RecomputeUniform(slot);
    return old;
}

void ResourceStateTracker::BeginFrame()
{
    const uint32_t touched = m_touched.exchange(1, std::memory_order_acq_rel);
    const uint32_t n = SubresourceCount();
    if (n == 0)
        return;
    if (touched > 1) {
        const uint32_t last = 31u - static_cast<uint32_t>(__builtin_clz(touched));
        if (IsUniform(last)) {
            SetUniform(0, StateAt(last, 0));
        } else {
            for (uint32_t s = 0; s < n; ++s)
                StateAt(0, s) = StateAt(last, s);
            FlagAt(0, 0) &= static_cast<uint8_t>(~kUniform);
        }
    }
    for (uint32_t s = 0; s < n; ++s)
        FlagAt(0, s) |= kNoEntry;
    for (uint32_t slot = 1; slot < kSlots; ++slot)
        for (uint32_t s = 0; s < n; ++s) {
            StateAt(slot, s) = StateAt(0, s);
            FlagAt(slot, s) = FlagAt(0, s);
        }
}
