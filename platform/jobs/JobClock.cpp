#include "platform/jobs/JobClock.h"

#include <atomic>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define TORVALE_HAS_TSC 1
#endif

#include "host/clock/HostClock.h"

namespace {

// Counter units per time-stamp tick, as a 32.32 fixed-point factor; 0 until calibrated.
std::atomic<uint64_t> g_unitsPerTick{0};
std::once_flag g_calibration;

// How long the calibration watches both counters, in counter units.
constexpr int64_t kCalibrationUnits = 20000;

bool HasInvariantTimeStampCounter() {
#if TORVALE_HAS_TSC
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0x80000000u, &eax, &ebx, &ecx, &edx) == 0 || eax < 0x80000007u) {
        return false;
    }
    __get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx);
    return (edx & (1u << 8)) != 0;
#else
    return false;
#endif
}

}  // namespace

void CalibrateJobClock() {
    std::call_once(g_calibration, [] {
#if TORVALE_HAS_TSC
        if (!HasInvariantTimeStampCounter() || host::IsManualClockInstalled()) {
            return;
        }
        const int64_t counterStart = host::ReadCounter();
        const uint64_t ticksStart = __rdtsc();
        int64_t counterEnd = counterStart;
        while (counterEnd - counterStart < kCalibrationUnits) {
            counterEnd = host::ReadCounter();
        }
        const uint64_t ticks = __rdtsc() - ticksStart;
        if (ticks == 0) {
            return;
        }
        const unsigned __int128 factor = (static_cast<unsigned __int128>(counterEnd - counterStart) << 32) / ticks;
        g_unitsPerTick.store(static_cast<uint64_t>(factor), std::memory_order_release);
#endif
    });
}

int64_t ReadJobClock() {
#if TORVALE_HAS_TSC
    const uint64_t factor = g_unitsPerTick.load(std::memory_order_relaxed);
    if (factor != 0 && !host::IsManualClockInstalled()) {
        return static_cast<int64_t>((static_cast<unsigned __int128>(__rdtsc()) * factor) >> 32);
    }
#endif
    return host::ReadCounter();
}
