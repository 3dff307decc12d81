#pragma once
// Present: shows a window's finished frame. A sync interval n of 1 to 4 returns at the n-th
// vertical blank from now, the blanks following the desktop's refresh rate on the host clock;
// 0 returns at once. With the host's manual clock installed the clock is moved to that blank
// instead of sleeping, so paced frames take no real time in tests. Every present is counted in a
// record tests read. Thread-safe.
#include "host/gpu/GpuTypes.h"

#include <cstdint>

namespace host::gpu {

constexpr uint32_t kPresentAllowTearing = 0x200;

HResult PresentWindow(uintptr_t window, uint32_t syncInterval, uint32_t flags);

struct PresentRecord {
    uint64_t count = 0;
    uintptr_t lastWindow = 0;
    uint32_t lastSyncInterval = 0;
    uint32_t lastFlags = 0;
};
PresentRecord GetPresentRecord();
void ResetPresentRecord();

}  // namespace host::gpu
