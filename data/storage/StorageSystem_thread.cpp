// Storage start, the storage thread that trims the chunk caches, and shutdown.
#include "data/storage/DirectStorage.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageSystem.h"
#include "host/memory/VirtualMemory.h"
#include "host/thread/HostThread.h"
#include "platform/jobs/Thread.h"

#include <atomic>
#include <shared_mutex>

namespace {

std::atomic<bool> g_cpuCopy{false};

uint64_t HostAvailableMemory()
{
    host::PhysicalMemoryStatus status;
    return host::GetPhysicalMemoryStatus(&status) ? status.availableBytes : ~uint64_t(0);
}

std::atomic<uint64_t (*)()> g_availableMemory{&HostAvailableMemory};

constexpr uint64_t kLowMemory = 0x40000000ull;  // 1 GiB

}  // namespace

class StorageThread final : public Thread {
public:
    explicit StorageThread(StorageSystem* storage) : m_storage(storage) {}
    void Run() override { m_storage->ThreadMain(); }

private:
    StorageSystem* m_storage;
};

bool GetCpuCopyFlag() { return g_cpuCopy.load(); }

void StorageSystem::SetAvailableMemoryQuery(uint64_t (*query)())
{
    g_availableMemory.store(query ? query : &HostAvailableMemory);
}

Result StorageSystem::Start(const StorageStartOptions& options)
{
    // No storage-queue device exists here: the manager is never created, DirectStorage is off
    // and every read takes the plain-file path.
    if (!options.disableDirectStorage && GetDirectStorageManager() == nullptr) m_directStorageInUse = false;
    if (options.disableDirectStorage) m_directStorageInUse = false;
    g_cpuCopy.store(!m_directStorageInUse || options.disableDirectDestination || options.disableDirectDevice);
    if (!m_packedMode || m_thread) return kResultOk;
    m_thread = std::make_unique<StorageThread>(this);
    if (!m_thread->Start(host::kThreadPriorityIdle, host::GetProcessAffinityMask(), 0)) {
        m_thread.reset();
        return ReportResult("StorageSystem::Start", nullptr, kThreadStartFailed, kLevelError);
    }
    return kResultOk;
}

void StorageSystem::Wake() { m_wake.Set(); }

bool StorageSystem::HasThread() const { return m_thread != nullptr; }

void StorageSystem::TrimAllPacks()
{
    const bool low = g_availableMemory.load()() < kLowMemory;
    const float idle = low ? 0.0f : 1.0f;
    std::shared_lock<host::ReaderWriterLock> lock(m_packLock);
    for (const auto& [hash, pack] : m_packs) pack->TrimChunks(idle, low);
}

void StorageSystem::ThreadMain()
{
    for (;;) {
        m_wake.Wait();
        if (m_thread->IsStopRequested()) return;
        TrimAllPacks();
        if (m_thread->IsStopRequested()) return;
    }
}

void StorageSystem::StopThread()
{
    if (!m_thread) return;
    m_thread->RequestStop();
    m_wake.Set();
    m_thread->WaitFinished();
    m_thread.reset();
}

void StorageSystem::ReleaseAll()
{
    std::unique_lock<host::ReaderWriterLock> lock(m_packLock);
    for (auto& [hash, pack] : m_packs) {
        pack->ReleaseNameIndex();
        pack->Detach();
    }
    m_packs.clear();
    m_packHashes.clear();
    m_alternateRoots.clear();
}

StorageSystem::StorageSystem() = default;
StorageSystem::~StorageSystem() = default;
