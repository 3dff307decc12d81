#include "host/file/FileFaults.h"

#include <atomic>

namespace host {

namespace {

struct FaultSlot {
    std::atomic<uint32_t> countdown{0};  // calls left until the failing one; 0 = unarmed
    std::atomic<uint32_t> error{0};
};

FaultSlot g_faults[kFileFaultPointCount];

}  // namespace

void FailNthFileOperation(FileFaultPoint point, uint32_t nth, uint32_t error)
{
    FaultSlot& slot = g_faults[static_cast<uint32_t>(point)];
    slot.error.store(error, std::memory_order_relaxed);
    slot.countdown.store(nth, std::memory_order_release);
}

void ClearFileFaults()
{
    for (FaultSlot& slot : g_faults) slot.countdown.store(0, std::memory_order_release);
}

bool TakeFileFault(FileFaultPoint point, uint32_t* error)
{
    FaultSlot& slot = g_faults[static_cast<uint32_t>(point)];
    uint32_t left = slot.countdown.load(std::memory_order_acquire);
    // Counting down with a compare-exchange keeps two racing callers from both taking the fault.
    while (left != 0) {
        if (slot.countdown.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel)) {
            if (left != 1) return false;
            *error = slot.error.load(std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

}  // namespace host
