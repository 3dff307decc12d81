#pragma once
// GpuMemoryStatistics: the device's byte counters, 48 usages by 3 kinds, in two tables: bytes
// accounted to handles and bytes of native implementations. Changed only by atomic addition and
// subtraction, from any thread; one process-wide instance.
#include "gpu/object/GpuObject.h"

#include <atomic>
#include <cstdint>

class GpuMemoryStatistics {
public:
    static constexpr uint32_t kKinds = 3;

    static void AddAccounted(uint32_t usage, GpuObjectKind kind, int64_t bytes);
    static void AddNative(uint32_t usage, GpuObjectKind kind, int64_t bytes);
    static uint64_t Accounted(uint32_t usage, GpuObjectKind kind);
    static uint64_t Native(uint32_t usage, GpuObjectKind kind);
    static uint64_t TotalAccounted();

private:
    static std::atomic<uint64_t>& Cell(std::atomic<uint64_t> (&table)[GpuObject::kUsageCount][kKinds],
                                       uint32_t usage, GpuObjectKind kind);
};
