#pragma once
// PageManager: hands out the managed part of the reserved address range in 64 MiB regions and
// records which allocator owns each region, so that an address finds its owner with one table
// read. Its background thread visits the owners one per wake-up and asks each to trim itself;
// the platform tick wakes it once per frame. One instance, in static storage, created by
// InitializeMemorySystem and destroyed by ShutdownMemorySystem.
// Thread-safety: regions are handed out under the allocator's lock; the owner table is read
// under the shared table lock by any thread and written under the exclusive lock.
#include <atomic>

#include "host/sync/CriticalSection.h"
#include "host/sync/Event.h"
#include "host/sync/ReaderWriterLock.h"
#include "platform/memory/UnitAllocator.h"

namespace host {
struct NativeThread;
}

class PageManager final : public UnitAllocator {
public:
    static constexpr uint64_t kRegionUnit = 64ull << 20;
    static constexpr uint32_t kRegionShift = 26;
    static constexpr uint64_t kMaximumManagedSize = 64ull << 30;

    PageManager();
    ~PageManager() override;

    // Manages managedSize bytes from managedBase (at most 64 GiB) and starts the background thread.
    Result Start(void* managedBase, uint64_t managedSize = kMaximumManagedSize);

    void Shutdown() override;
    void* Allocate(uint64_t, uint64_t, void**) override { return nullptr; }
    void* AllocateFor(uint64_t, uint64_t, Allocator*, void**) override { return nullptr; }
    // A run of 64 MiB units for `owner`; the size is rounded up to whole units.
    void* AllocateRegion(uint64_t size, uint64_t alignment, Allocator* owner, void** info) override;
    void Free(void*, uint64_t) override {}
    void FreeIfNotNull(void*, uint64_t) override {}
    void FreeRegion(void* region, uint64_t size) override;
    Allocator* CreateExpansion(uint64_t) override { return nullptr; }
    void Trim(bool, bool) override {}

    // The allocator recorded for the address's unit; null outside the managed range or when free.
    Allocator* FindOwner(const void* pointer);

    // One pass step over the owner table from `start`: trims owners (roots only, each once).
    // Without force it returns after the first owner trimmed; returns the index to resume at,
    // 0 after the end of the table.
    uint32_t TrimPass(uint32_t start, bool force, bool reserved);
    // Signalled by the platform tick while background work is enabled.
    void WakeBackground() { m_wake.Set(); }
    void StopBackground();
    bool IsBackgroundRunning() const { return m_thread != nullptr; }

    void SetBackgroundEnabled(bool on) { m_backgroundEnabled.store(on ? 1 : 0, std::memory_order_release); }
    bool IsBackgroundEnabled() const { return m_backgroundEnabled.load(std::memory_order_acquire) != 0; }
    void SetLowMemoryMode(bool on) { m_lowMemoryMode.store(on ? 1 : 0, std::memory_order_release); }
    bool IsLowMemoryMode() const { return m_lowMemoryMode.load(std::memory_order_acquire) != 0; }
    host::CriticalSection& GetPassLock() { return m_passLock; }

    uint8_t* GetManagedBase() const { return m_managedBase; }
    uint64_t GetManagedSize() const { return m_managedSize; }
    uint32_t GetTableEntries() const { return m_tableEntries; }
    // Background passes completed so far (diagnostics and tests).
    uint32_t GetBackgroundWakeCount() const { return m_wakeCount.load(std::memory_order_acquire); }

private:
    static uint32_t BackgroundEntry(void* argument);
    void RunBackground();

    host::NativeThread* m_thread = nullptr;
    std::atomic<uint32_t> m_stop{0};
    host::Event m_finished{true, false};
    uint8_t* m_managedBase = nullptr;
    uint64_t m_managedSize = 0;
    uint32_t m_tableEntries = 0;
    Allocator** m_owners = nullptr;
    host::ReaderWriterLock m_tableLock;
    std::atomic<uint8_t> m_backgroundEnabled{0};
    std::atomic<uint8_t> m_lowMemoryMode{0};
    uint32_t m_resumeIndex = 0;
    host::Event m_wake{false, false};
    host::CriticalSection m_passLock;
    std::atomic<uint32_t> m_wakeCount{0};
};
