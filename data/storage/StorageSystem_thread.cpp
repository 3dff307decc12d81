// Storage start, the storage thread that trims the chunk caches, and shutdown.
#include "data/storage/DirectStorageManager.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageSystem.h"
#include "data/storage/StorageReport.h"
#include "host/gpu/Device.h"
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
    // The device the storage queues write GPU destinations into: the GPU layer's, or our own.
    if (m_device == nullptr) {
        if (options.gpuDevice != nullptr) {
            options.gpuDevice->AddRef();
            m_device = options.gpuDevice;
        } else {
            m_device = host::gpu::Device::Create();
            if (m_device == nullptr) return Report("StorageSystem::Start", ResultCode(0x80004005u));
        }
    }
    if (options.disableDirectStorage) m_directStorageInUse = false;
    if (!options.disableDirectStorage && GetDirectStorageManager() == nullptr &&
        m_device->Profile().highestShaderModel > 0x5F) {
        DirectStorageSetup setup;
        setup.device = m_device;
        setup.adapterVendor = m_device->Profile().vendorId;
        setup.driveSeekKind = m_drive.seekKind;
        setup.driveBusType = m_drive.busType;
        const Result r = CreateDirectStorageManager(options, setup);
        if (Failed(r)) {
            // The game runs on plain reads without the storage queues.
            if (!m_directStorageInUse) return r;
            m_directStorageInUse = false;
        }
    }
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
    if (m_device) m_device->Release();
    m_device = nullptr;
}

StorageSystem::StorageSystem() = default;
StorageSystem::~StorageSystem() = default;
