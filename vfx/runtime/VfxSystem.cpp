#include "vfx/runtime/VfxSystem.h"

#include <new>

namespace {
constexpr int32_t kHeldBack = 44;
}  // namespace

int32_t VfxSystem::Create(VfxSystem** out, const VfxSystemDesc& desc)
{
    if (out == nullptr)
        return kOutOfMemory;
    *out = nullptr;
    auto* system = new (std::nothrow) VfxSystem(desc);
    if (system == nullptr)
        return kOutOfMemory;
    if (system->m_randomStates == nullptr) {
        delete system;
        return kOutOfMemory;
    }
    *out = system;
    return kCreated;
}

void VfxSystem::Destroy(VfxSystem** system)
{
    if (system == nullptr)
        return;
    delete *system;
    *system = nullptr;
}

VfxSystem::VfxSystem(const VfxSystemDesc& desc) : m_desc(desc), m_workerSlots(desc.workerSlots == 0 ? 1 : desc.workerSlots)
{
    for (uint32_t i = 0; i < desc.bucketCount && i < kMaxBuckets && desc.buckets != nullptr; ++i) {
        m_buckets[i].renderClass = desc.buckets[i].renderClass;
        m_buckets[i].capacity = desc.buckets[i].capacity;
        ++m_bucketCount;
    }
    m_randomStates = new (std::nothrow) uint16_t[m_workerSlots];
    if (m_randomStates != nullptr) {
        for (uint32_t slot = 0; slot < m_workerSlots; ++slot) {
            const uint16_t state = static_cast<uint16_t>((slot * 0xCD15u) & 0xFFFF);
            m_randomStates[slot] = state == 0 ? 0xF00D : state;
        }
    }
}

VfxSystem::~VfxSystem()
{
    delete[] m_randomStates;
}

int32_t VfxSystem::UpdateRuntimes(uint32_t workerSlot, int32_t budget, uint32_t heldBackMask, const float* distanceLimit,
                                  TaskRange* keyRange)
{
    (void)workerSlot, (void)budget, (void)distanceLimit, (void)keyRange;
    for (uint32_t i = 0; i < m_bucketCount; ++i) {
        const Bucket& bucket = m_buckets[i];
        if (bucket.live != 0 && bucket.renderClass < 32 && (heldBackMask & (1u << bucket.renderClass)) != 0)
            return kHeldBack;
    }
    return 0;
}

void VfxSystem::BeginFrame()
{
    m_scratchFill.exchange(0, std::memory_order_acq_rel);
    m_frameStarts.fetch_add(1, std::memory_order_relaxed);
}

uint16_t VfxSystem::GetWorkerRandomState(uint32_t slot) const
{
    return slot < m_workerSlots ? m_randomStates[slot] : 0;
}
