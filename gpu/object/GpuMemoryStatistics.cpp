#include "gpu/object/GpuMemoryStatistics.h"

#include <cassert>

namespace {
std::atomic<uint64_t> g_accounted[GpuObject::kUsageCount][GpuMemoryStatistics::kKinds];
std::atomic<uint64_t> g_native[GpuObject::kUsageCount][GpuMemoryStatistics::kKinds];
}  // namespace

std::atomic<uint64_t>& GpuMemoryStatistics::Cell(
    std::atomic<uint64_t> (&table)[GpuObject::kUsageCount][kKinds], uint32_t usage, GpuObjectKind kind)
{
    assert(usage < GpuObject::kUsageCount && "GPU memory usage category out of range");
    const uint32_t row = usage < GpuObject::kUsageCount ? usage : GpuObject::kUsageCount - 1;
    return table[row][static_cast<uint32_t>(kind) % kKinds];
}

void GpuMemoryStatistics::AddAccounted(uint32_t usage, GpuObjectKind kind, int64_t bytes)
{
    Cell(g_accounted, usage, kind).fetch_add(static_cast<uint64_t>(bytes), std::memory_order_relaxed);
}

void GpuMemoryStatistics::AddNative(uint32_t usage, GpuObjectKind kind, int64_t bytes)
{
    Cell(g_native, usage, kind).fetch_add(static_cast<uint64_t>(bytes), std::memory_order_relaxed);
}

uint64_t GpuMemoryStatistics::Accounted(uint32_t usage, GpuObjectKind kind)
{
    return Cell(g_accounted, usage, kind).load(std::memory_order_relaxed);
}

uint64_t GpuMemoryStatistics::Native(uint32_t usage, GpuObjectKind kind)
{
    return Cell(g_native, usage, kind).load(std::memory_order_relaxed);
}

uint64_t GpuMemoryStatistics::TotalAccounted()
{
    uint64_t total = 0;
    for (auto& row : g_accounted)
        for (auto& cell : row)
            total += cell.load(std::memory_order_relaxed);
    return total;
}
