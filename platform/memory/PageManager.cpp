#include "platform/memory/PageManager.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "host/thread/HostThread.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/MemoryResults.h"
#include "platform/memory/MemorySystem.h"

PageManager::PageManager() { SetPageManager(this); }

PageManager::~PageManager()
{
    if (GetPageManager() == this)
        SetPageManager(nullptr);
}

Result PageManager::Start(void* managedBase, uint64_t managedSize)
{
    Result result = Initialize(nullptr, kLockOwned, nullptr, GetSystemAllocator());
    if (Failed(result))
        return result;
    if (managedSize > kMaximumManagedSize)
        managedSize = kMaximumManagedSize;
    managedSize &= ~(kRegionUnit - 1);
    m_tableEntries = static_cast<uint32_t>(managedSize / kRegionUnit);
    m_managedSize = managedSize;
    result = Configure(managedSize, kRegionUnit, managedBase);
    if (Failed(result))
        return result;
    m_managedBase = static_cast<uint8_t*>(managedBase);
    m_owners = static_cast<Allocator**>(AllocateMemoryFor(sizeof(Allocator*) * m_tableEntries, m_backing, 0x4000, this));
    if (!m_owners)
        return kMemoryOutOfMemory;
    std::memset(m_owners, 0, sizeof(Allocator*) * m_tableEntries);

    m_stop.store(0);
    m_finished.Reset();
    m_thread = host::CreateSuspendedThread(&PageManager::BackgroundEntry, this, 0x40000, nullptr);
    if (!m_thread)
        return ReportMemoryResult("PageManager::Start", kResultThreadStartFailed);
    host::SetThreadPriority(m_thread, host::kThreadPriorityLowest);
    host::ResumeThread(m_thread);
    return kResultOk;
}

uint32_t PageManager::BackgroundEntry(void* argument)
{
    auto* self = static_cast<PageManager*>(argument);
    self->RunBackground();
    self->m_finished.Set();
    return 0;
}

void PageManager::RunBackground()
{
    m_resumeIndex = 0;
    for (;;) {
        m_wake.Wait();
        if (m_stop.load(std::memory_order_acquire))
            break;
        if (IsBackgroundEnabled()) {
            host::CriticalSectionScope pass(m_passLock);
            m_resumeIndex = TrimPass(m_resumeIndex, false, false);
        }
        m_wakeCount.fetch_add(1, std::memory_order_release);
    }
}

void PageManager::StopBackground()
{
    if (!m_thread)
        return;
    m_stop.store(1, std::memory_order_release);
    m_wake.Set();
    m_finished.Wait();
    while (host::GetThreadExitCode(m_thread) == host::kThreadStillActive)
        host::SleepMilliseconds(0);
    host::CloseThread(m_thread);
    m_thread = nullptr;
}

void* PageManager::AllocateRegion(uint64_t size, uint64_t, Allocator* owner, void** info)
{
    const uint64_t units = (size + kRegionUnit - 1) / kRegionUnit;
    void* region;
    {
        AllocatorLockScope lock(this);
        region = TakeRun(units * kRegionUnit, info);
    }
    if (!region)
        return nullptr;
    std::unique_lock<host::ReaderWriterLock> table(m_tableLock);
    const uint64_t first = (static_cast<uint8_t*>(region) - m_managedBase) >> kRegionShift;
    for (uint64_t i = 0; i < units && first + i < m_tableEntries; ++i)
        m_owners[first + i] = owner;
    return region;
}

void PageManager::FreeRegion(void* region, uint64_t)
{
    if (!InOwnRegion(region))
        return;
    {
        AllocatorLockScope lock(this);
        if (!FreeRun(region))
            return;
    }
    std::unique_lock<host::ReaderWriterLock> table(m_tableLock);
    uint64_t index = (static_cast<uint8_t*>(region) - m_managedBase) >> kRegionShift;
    Allocator* owner = m_owners[index];
    while (owner && index < m_tableEntries && m_owners[index] == owner)
        m_owners[index++] = nullptr;
}

Allocator* PageManager::FindOwner(const void* pointer)
{
    const auto* p = static_cast<const uint8_t*>(pointer);
    if (!m_owners || p < m_managedBase || p >= m_managedBase + m_managedSize)
        return nullptr;
    std::shared_lock<host::ReaderWriterLock> table(m_tableLock);
    return m_owners[(p - m_managedBase) >> kRegionShift];
}

uint32_t PageManager::TrimPass(uint32_t start, bool force, bool reserved)
{
    uint32_t i = start;
    while (i < m_tableEntries) {
        Allocator* pinned = nullptr;
        {
            std::shared_lock<host::ReaderWriterLock> table(m_tableLock);
            Allocator* owner = m_owners[i];
            uint64_t step = 1;
            if (owner) {
                uint64_t units = owner->GetRegionSize() / kRegionUnit;
                step = units ? units : 1;
                // Expansions are reached through their root's trim; an owner being destroyed is skipped.
                if ((!owner->GetRoot() || owner->GetRoot() == owner) && owner->TryAddRef())
                    pinned = owner;
            }
            i += static_cast<uint32_t>(step);
        }
        if (pinned) {
            pinned->Trim(force, reserved);
            pinned->Release();
            if (!force)
                return i;
        }
    }
    return 0;
}

void PageManager::Shutdown()
{
    StopBackground();
    if (m_owners) {
        FreeMemory(m_owners, sizeof(Allocator*) * m_tableEntries, m_backing);
        m_owners = nullptr;
    }
    UnitAllocator::Shutdown();
    m_managedBase = nullptr;
    m_managedSize = 0;
    m_tableEntries = 0;
}
