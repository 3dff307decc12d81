#pragma once
// CpuTopology: what the process set-up measures about the processor at start-up: identification
// texts, counts of packages, cores and logical processors, the instruction-set flags, and for
// every logical processor of the process its affinity bit, frequencies and core type. The map
// from core type to a 64-bit processor mask (keys -1 for all processors, 0, 16, 32, 48 and 64
// present from the start) gives the performance (0x40) and efficiency (0x20) core sets.
// Filled once on the main thread before any worker exists; read-only afterwards.
#include <cstdint>

struct LogicalProcessorEntry {
    uint32_t id = 0;
    int32_t coreIndex = -1;
    int32_t packageIndex = -1;
    uint64_t affinityBit = 0;
    uint32_t coreType = 0;  // 0x40 performance, 0x20 efficiency, 0 none reported
    uint32_t baseMhz = 0;
    uint32_t maxMhz = 0;
    uint32_t busMhz = 0;
};

struct CoreTypeMask {
    int32_t coreType;
    uint64_t mask;
};

// Instruction-set flags (the AVX ones only when the system saves the vector state).
enum : uint64_t {
    kCpuFeatureSse2 = 1ull << 0,
    kCpuFeatureSse41 = 1ull << 1,
    kCpuFeatureSse42 = 1ull << 2,
    kCpuFeatureAvx = 1ull << 3,
    kCpuFeatureAvx2 = 1ull << 4,
    kCpuFeatureFma = 1ull << 5,
    kCpuFeatureAvx512 = 1ull << 6,
    kCpuFeatureBmi2 = 1ull << 7,
    kCpuFeaturePopcnt = 1ull << 8,
};

struct CpuTopology {
    static constexpr uint32_t kMaxProcessors = 64;
    static constexpr uint32_t kMaxCoreTypes = 8;

    char vendor[13] = {};
    char brand[49] = {};
    uint32_t processorGroups = 0;
    uint32_t numaNodes = 0;
    uint32_t packages = 0;
    uint32_t physicalCores = 0;
    uint32_t logicalProcessors = 0;
    uint32_t caches[3] = {};
    bool hybrid = false;
    bool turbo = false;
    bool hardwarePerformanceStates = false;
    uint64_t features = 0;
    uint64_t processMask = 0;
    LogicalProcessorEntry processors[kMaxProcessors];
    CoreTypeMask coreTypeMasks[kMaxCoreTypes];
    uint32_t coreTypeCount = 0;

    CpuTopology();
    // The mask of a core type (-1: all processors); 0 for a type never seen.
    uint64_t MaskOf(int32_t coreType) const;
    void AddToCoreType(int32_t coreType, uint64_t bit);
};

// What detection asks of the machine; tests give their own answers.
struct CpuProbe {
    uint64_t (*processMask)(void* context);
    // Core type and frequencies of processor i (the probe may move the thread there).
    void (*measure)(uint32_t processor, LogicalProcessorEntry* entry, void* context);
    // Core and package of processor i (-1 when unknown).
    void (*place)(uint32_t processor, int32_t* core, int32_t* package, void* context);
    void* context;
};

// Detects with the real processor and the system's processor listing; restores the thread's affinity.
void DetectCpuTopology(CpuTopology* topology);
// Fills the per-processor part of the topology from a probe (64-bit masks throughout).
void FillCpuTopology(CpuTopology* topology, const CpuProbe& probe);
// Cores and logical processors of the machine; both 1 and false when the system cannot tell.
bool CountProcessorCores(uint32_t* physicalCores, uint32_t* logicalProcessors);
uint32_t CountBits(uint64_t mask);
