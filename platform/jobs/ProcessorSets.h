#pragma once
// The processor sets (all processors, performance cores, efficiency cores) as 64-bit masks, one
// bit per logical processor. Detected once at start-up on the main thread before any worker
// exists; read from any thread afterwards. Processors without hybrid information land only in
// the all-processors set.
#include <cstdint>

#include "platform/core/Result.h"

namespace host {
struct NativeThread;
}

// Processor set numbers of the affinity calls.
enum : uint32_t {
    kProcessorSetAll = 0,
    kProcessorSetPerformance = 1,
    kProcessorSetEfficiency = 2,
};

// Core types the processor reports.
constexpr uint32_t kCoreTypePerformance = 0x40;
constexpr uint32_t kCoreTypeEfficiency = 0x20;

struct ProcessorSetMasks {
    uint64_t all = 0;
    uint64_t performance = 0;
    uint64_t efficiency = 0;
};

// Builds the masks from the process affinity mask and the core type of each of its processors.
ProcessorSetMasks BuildProcessorSets(uint64_t processMask, uint32_t (*coreTypeOf)(uint32_t processor, void* context),
                                     void* context);
// Measures the processors (pins the calling thread to each in turn, then restores it).
void DetectProcessorSets();
// Installs masks directly (start-up substitutes, tests).
void SetProcessorSets(const ProcessorSetMasks& masks);
ProcessorSetMasks GetProcessorSets();
// 0 all, 1 performance, 2 efficiency; any other number gives 0.
uint64_t GetProcessorSetMask(uint32_t processorSet);

// Logical processors the system has online (at least 1).
uint32_t GetLogicalProcessorCount();
// The thread's affinity mask; 0 for a null handle or on failure.
uint64_t GetThreadGroupAffinityMask(host::NativeThread* thread);
// mask AND the all-processors mask becomes the calling thread's affinity. When that is 0 nothing
// changes and the thread id is returned; otherwise 1 on success, 0 when refused.
Result SetCurrentThreadAffinity(uint64_t mask);
