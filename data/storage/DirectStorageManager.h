#pragma once
// DirectStorageManager: the program's use of the storage-queue device. It owns the device
// factory, 64 queues of three kinds, one status array of 4096 entries with their bookkeeping,
// up to 256 per-thread contexts and the custom decompression service. A reading thread collects
// requests into its own current queue of a kind and submits the queue either waiting on its
// event or with a status entry that it polls later; the queue then returns to a free ring for
// any thread to take. Requests larger than the staging buffer are split or refused (the caller
// then reads them itself).
//
// One instance, reached through GetDirectStorageManager(); made by CreateDirectStorageManager
// when the storage system starts with storage queues in use, destroyed at platform shutdown.
// Any thread may read: a queue slot is owned by one thread from claim to submit, the free rings
// are lock-free, and batching and polling are per thread (a thread only polls what it submitted).
#include "data/storage/CustomDecompressionService.h"
#include "data/storage/IndexRing.h"
#include "host/dstorage/StorageApi.h"
#include "platform/core/Result.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace host {
class Event;
}
namespace host::dstorage {
class Factory;
class File;
class Queue;
class StatusArray;
}  // namespace host::dstorage

struct DriveInfo;
struct StorageStartOptions;

// Queue kinds: 0 file reads at normal priority, 1 file reads at high priority, 2 memory sources.
constexpr uint32_t kStorageQueueKinds = 3;
constexpr uint32_t kStorageQueueCount = 64;
constexpr uint32_t kStorageStatusCount = 4096;
constexpr uint32_t kStorageThreadContexts = 256;
constexpr uint32_t kStorageSubmittedPerThread = 2048;
constexpr uint16_t kNoStorageIndex = 0xFFFF;
constexpr uint32_t kStagingBufferSize = 0x8000000;  // 128 MiB once initialised

enum StorageStatusState : uint32_t { kStatusFree = 0, kStatusClaimed = 1, kStatusSubmitted = 2, kStatusComplete = 3 };

struct StorageQueueSlot {
    host::dstorage::Queue* queue = nullptr;
    uint32_t slotIndex = 0;
    std::atomic<uint32_t> claimed{0};
    std::atomic<uint32_t> pendingRequests{0};
    std::atomic<uint32_t> statusIndex{0xFFFF};
    uint8_t kind = 3;  // 3 until a queue is created
};

struct StorageStatusEntry {
    std::atomic<int32_t> result{0};
    std::atomic<uint32_t> uses{0};
    std::atomic<uint32_t> state{kStatusFree};
    uint16_t queueSlot = kNoStorageIndex;
    std::atomic<uint64_t> submitTime{0};
};

struct StorageThreadContext {
    uint16_t submitted[kStorageSubmittedPerThread] = {};
    uint32_t submittedCount = 0;
    host::Event* event = nullptr;  // auto-reset; made once, reset when the context is handed out
    uint16_t currentQueue[kStorageQueueKinds] = {kNoStorageIndex, kNoStorageIndex, kNoStorageIndex};
    uint16_t currentStatus[kStorageQueueKinds] = {kNoStorageIndex, kNoStorageIndex, kNoStorageIndex};
};

// What Initialize reads besides the start-up options: the device that GPU destinations belong
// to (none: queues without a device) and the content root's drive.
struct DirectStorageSetup {
    host::gpu::Device* device = nullptr;
    uint32_t adapterVendor = 0;
    uint32_t driveSeekKind = 0;
    uint32_t driveBusType = 0;
};

class alignas(64) DirectStorageManager {
public:
    DirectStorageManager();
    ~DirectStorageManager();
    DirectStorageManager(const DirectStorageManager&) = delete;
    DirectStorageManager& operator=(const DirectStorageManager&) = delete;

    Result Initialize(const StorageStartOptions& options, const DirectStorageSetup& setup);
    // Releases the status array and the queues, stops the decompression service, releases the
    // factory.
    Result ReleaseQueues();

    // 0x9605001B without a factory.
    Result OpenFile(const char* path, host::dstorage::File** file);
    // Adds the request to the calling thread's current queue of the kind.
    Result Enqueue(const host::dstorage::Request& request, uint32_t kind);
    Result EnqueueAndWait(const host::dstorage::Request& request, uint32_t kind);
    Result EnqueueAndSubmit(const host::dstorage::Request& request, uint32_t kind);
    // Kinds 1 then 0, waiting for each.
    Result SubmitAndWait();
    // Kind 2, waiting; 0x9605001A when the thread has no such queue.
    Result SubmitMemoryQueueAndWait();
    // Kinds 2, 1, 0 without waiting.
    Result SubmitAllAsync();

    // The thread's current status of the kind, claimed when it has none.
    uint16_t AcquireStatus(uint32_t kind);
    // Remaining uses; the entry is free again at 0.
    uint32_t ReleaseStatus(uint16_t index);
    // One more use of a claimed entry (a read that will poll it).
    void AddStatusUse(uint16_t index);
    // Completes what the calling thread submitted asynchronously and the device has finished.
    void PollCompletions();
    // The calling thread's context, handed out on first use; null (reported) past 256 threads.
    StorageThreadContext* GetThreadContext();

    const StorageStatusEntry& Status(uint16_t index) const { return m_statuses[index]; }
    const StorageQueueSlot& Slot(uint32_t index) const { return m_slots[index]; }
    uint32_t StagingBufferSize() const { return m_stagingBufferSize; }
    // Tests make large-request paths reachable with small data.
    void SetStagingBufferSize(uint32_t size);
    bool FileBufferingForced() const { return m_fileBufferingForced != 0; }
    bool DirectDevice() const { return m_directDevice != 0; }
    const host::dstorage::Configuration& Configuration() const { return m_configuration; }
    CustomDecompressionService& Decompression() { return m_decompression; }
    host::dstorage::Factory* Factory() const { return m_factory; }
    uint32_t SubmissionsInFlight() const { return m_inFlight.load(std::memory_order_acquire); }
    uint32_t FreeQueueCount(uint32_t kind) const { return m_freeQueues[kind].Count(); }
    uint32_t FreeStatusCount() const { return m_freeStatuses.Count(); }

private:
    uint16_t AcquireQueue(uint32_t kind, StorageThreadContext* context);
    Result EnqueueRequest(uint16_t slot, const host::dstorage::Request& request);
    Result SubmitQueueAndWait(uint16_t slot, StorageThreadContext* context);
    Result SubmitQueueAsync(uint16_t slot, StorageThreadContext* context);
    // Marks the entry submitted, submits the slot's queue and gives the slot back to its ring.
    void SubmitAndFreeSlot(uint16_t slot, uint16_t statusIndex);
    Result SubmitKindAndWait(uint32_t kind, StorageThreadContext* context);
    Result CreateQueues(host::gpu::Device* device);
    void ReleaseQueueObjects();

    StorageQueueSlot m_slots[kStorageQueueCount];
    std::unique_ptr<StorageStatusEntry[]> m_statuses;
    IndexRing<uint16_t, kStorageQueueCount + 1> m_freeQueues[kStorageQueueKinds];
    IndexRing<uint16_t, kStorageStatusCount + 1> m_freeStatuses;
    std::unique_ptr<StorageThreadContext[]> m_contexts;
    host::dstorage::Factory* m_factory = nullptr;
    host::dstorage::StatusArray* m_statusArray = nullptr;
    CustomDecompressionService m_decompression;
    host::dstorage::Configuration m_configuration;
    uint32_t m_stagingBufferSize = 0x2000000;
    uint32_t m_createdQueues = 0;
    uint32_t m_createdStatusArrays = 0;
    std::atomic<uint32_t> m_inFlight{0};
    std::atomic<uint32_t> m_contextsHandedOut{0};
    uint32_t m_generation = 0;
    uint8_t m_fileBufferingForced = 0;
    uint8_t m_directDevice = 1;
};

// The manager, or null when the storage queues are not in use.
DirectStorageManager* GetDirectStorageManager();
// Creates the thread-slot table (0x96020000 when it exists) and the manager (0x96050006) and
// initialises it; on failure both are destroyed and the code returned.
Result CreateDirectStorageManager(const StorageStartOptions& options, const DirectStorageSetup& setup);
// ReleaseQueues' result; nothing without a manager.
Result DestroyDirectStorageManager();
