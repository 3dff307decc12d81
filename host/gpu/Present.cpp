#include "host/gpu/Present.h"

#include "host/clock/HostClock.h"
#include "host/gpu/DisplayConfiguration.h"

#include <mutex>
#include <thread>

namespace host::gpu {
namespace {
std::mutex g_presentLock;
PresentRecord g_record;

// Counter units between two blanks at the desktop's rate (the hardware default of 60 below 2 Hz).
int64_t BlankPeriod()
{
    uint32_t hertz = GetDesktopVerticalRefresh();
    if (hertz < 2)
        hertz = 60;
    return host::kCounterFrequency / hertz;
}

void WaitForBlank(uint32_t syncInterval)
{
    const int64_t period = BlankPeriod();
    const int64_t now = host::ReadCounter();
    const int64_t target = (now / period + syncInterval) * period;
    if (host::IsManualClockInstalled()) {
        host::SetManualCounter(target);
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds((target - now) / 10));
}
}  // namespace

HResult PresentWindow(uintptr_t window, uint32_t syncInterval, uint32_t flags)
{
    if (syncInterval > 4 || (syncInterval != 0 && (flags & kPresentAllowTearing) != 0))
        return kInvalidArg;
    {
        std::lock_guard<std::mutex> lock(g_presentLock);
        ++g_record.count;
        g_record.lastWindow = window;
        g_record.lastSyncInterval = syncInterval;
        g_record.lastFlags = flags;
    }
    if (syncInterval != 0)
        WaitForBlank(syncInterval);
    return kOk;
}

PresentRecord GetPresentRecord()
{
    std::lock_guard<std::mutex> lock(g_presentLock);
    return g_record;
}

void ResetPresentRecord()
{
    std::lock_guard<std::mutex> lock(g_presentLock);
    g_record = PresentRecord();
}

}  // namespace host::gpu
