#include "data/storage/StorageThreadSlots.h"

#include "data/storage/StorageReport.h"
#include "data/storage/StorageResults.h"

#include <new>

namespace {

constexpr Result kThreadSlotsExist = ResultCode(0x96020000);

StorageThreadSlots* g_threadSlots = nullptr;
uint32_t g_threadSlotsGeneration = 0;

struct ThreadSlotMark {
    uint32_t generation = 0;
    uint8_t* slot = nullptr;
};
thread_local ThreadSlotMark t_threadSlot;

}  // namespace

Result StorageThreadSlots::Create()
{
    if (g_threadSlots != nullptr) return Report("CreateDirectStorageManager", kThreadSlotsExist);
    g_threadSlots = new (std::nothrow) StorageThreadSlots();
    if (g_threadSlots == nullptr) return Report("CreateDirectStorageManager", kThreadSlotsExist);
    g_threadSlots->m_generation = ++g_threadSlotsGeneration;
    return kResultOk;
}

void StorageThreadSlots::Destroy()
{
    delete g_threadSlots;
    g_threadSlots = nullptr;
}

StorageThreadSlots* StorageThreadSlots::Get() { return g_threadSlots; }

uint8_t* StorageThreadSlots::SlotOfThisThread()
{
    if (t_threadSlot.generation == m_generation && t_threadSlot.slot != nullptr) return t_threadSlot.slot;
    uint32_t taken = m_count.load(std::memory_order_relaxed);
    do {
        if (taken >= kSlotCount) {
            Report("StorageThreadSlots", kStorageTooManyThreads);
            return nullptr;
        }
    } while (!m_count.compare_exchange_weak(taken, taken + 1, std::memory_order_acq_rel));
    t_threadSlot = {m_generation, &m_slots[taken]};
    return t_threadSlot.slot;
}
