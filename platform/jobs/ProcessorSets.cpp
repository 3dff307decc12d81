#include "platform/jobs/ProcessorSets.h"

#include <atomic>

#include "host/cpu/HostCpu.h"
#include "host/thread/HostThread.h"

namespace {
std::atomic<uint64_t> g_all{0};
std::atomic<uint64_t> g_performance{0};
std::atomic<uint64_t> g_efficiency{0};

uint32_t MeasureCoreType(uint32_t processor, void*)
{
    if (!host::SetCurrentThreadAffinity(uint64_t(1) << processor))
        return 0;
    return host::ReadCurrentCoreType();
}
}  // namespace

ProcessorSetMasks BuildProcessorSets(uint64_t processMask, uint32_t (*coreTypeOf)(uint32_t, void*), void* context)
{
    ProcessorSetMasks masks;
    for (uint32_t i = 0; i < 64; ++i) {
        const uint64_t bit = uint64_t(1) << i;  // 64-bit: processors 32 and above keep their own bits
        if (!(processMask & bit))
            continue;
        masks.all |= bit;
        uint32_t type = coreTypeOf(i, context);
        if (type == kCoreTypePerformance)
            masks.performance |= bit;
        else if (type == kCoreTypeEfficiency)
            masks.efficiency |= bit;
    }
    return masks;
}

void DetectProcessorSets()
{
    const uint64_t processMask = host::GetProcessAffinityMask();
    const uint64_t previous = host::GetCurrentThreadAffinity();
    SetProcessorSets(BuildProcessorSets(processMask, MeasureCoreType, nullptr));
    host::SetCurrentThreadAffinity(previous ? previous : processMask);
}

void SetProcessorSets(const ProcessorSetMasks& masks)
{
    g_all.store(masks.all, std::memory_order_release);
    g_performance.store(masks.performance, std::memory_order_release);
    g_efficiency.store(masks.efficiency, std::memory_order_release);
}

ProcessorSetMasks GetProcessorSets()
{
    return {g_all.load(std::memory_order_acquire), g_performance.load(std::memory_order_acquire),
            g_efficiency.load(std::memory_order_acquire)};
}

uint64_t GetProcessorSetMask(uint32_t processorSet)
{
    switch (processorSet) {
    case kProcessorSetAll:
        return g_all.load(std::memory_order_acquire);
    case kProcessorSetPerformance:
        return g_performance.load(std::memory_order_acquire);
    case kProcessorSetEfficiency:
        return g_efficiency.load(std::memory_order_acquire);
    default:
        return 0;
    }
}

uint32_t GetLogicalProcessorCount() { return host::GetOnlineProcessorCount(); }

uint64_t GetThreadGroupAffinityMask(host::NativeThread* thread)
{
    return thread ? host::GetThreadAffinity(thread) : 0;
}

Result SetCurrentThreadAffinity(uint64_t mask)
{
    const uint64_t effective = mask & g_all.load(std::memory_order_acquire);
    if (!effective)
        return static_cast<Result>(host::GetCurrentThreadId());
    return host::SetCurrentThreadAffinity(effective) ? 1 : 0;
}
