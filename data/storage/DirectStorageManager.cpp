#include "data/storage/DirectStorageManager.h"

#include "data/path/FileHelpers.h"

#include "data/storage/StorageReport.h"
#include "data/storage/StorageResults.h"
#include "data/storage/StorageSystem.h"
#include "data/storage/StorageThreadSlots.h"
#include "host/dstorage/Factory.h"
#include "host/dstorage/File.h"
#include "host/dstorage/Queue.h"
#include "host/dstorage/StatusArray.h"
#include "host/sync/Event.h"
#include "platform/core/Clock.h"

#include <new>
#include <thread>

namespace {

DirectStorageManager* g_directStorage = nullptr;
std::atomic<uint32_t> g_managerGeneration{0};

struct ThreadContextMark {
    uint32_t generation = 0;
    StorageThreadContext* context = nullptr;
};
thread_local ThreadContextMark t_storageContext;

struct QueueKindInfo {
    uint32_t first, count;
    uint16_t capacity;
    host::dstorage::Priority priority;
    host::dstorage::SourceType source;
};
constexpr QueueKindInfo kQueueKinds[kStorageQueueKinds] = {
    {0, 48, 8192, host::dstorage::Priority::kNormal, host::dstorage::SourceType::kFile},
    {48, 2, 8192, host::dstorage::Priority::kHigh, host::dstorage::SourceType::kFile},
    {50, 14, 2048, host::dstorage::Priority::kRealtime, host::dstorage::SourceType::kMemory},
};

// A request pending this long is completed with the pending code, so its readers fail.
constexpr uint64_t kStatusGiveUpUnits = 36000000;  // 120 seconds of clock units
constexpr uint32_t kBusTypeNvme = 17;

uint32_t KindOfSlot(uint32_t slot) { return slot < 48 ? 0 : slot < 50 ? 1 : 2; }

}  // namespace

DirectStorageManager* GetDirectStorageManager() { return g_directStorage; }

Result CreateDirectStorageManager(const StorageStartOptions& options, const DirectStorageSetup& setup)
{
    if (g_directStorage != nullptr) return Report("CreateDirectStorageManager", kStorageExists);
    Result r = StorageThreadSlots::Create();
    if (Failed(r)) return r;
    auto* manager = new (std::nothrow) DirectStorageManager();
    if (manager == nullptr) {
        StorageThreadSlots::Destroy();
        return Report("CreateDirectStorageManager", kStorageOutOfMemory);
    }
    g_directStorage = manager;
    r = manager->Initialize(options, setup);
    if (Failed(r)) {
        manager->ReleaseQueues();
        delete manager;
        g_directStorage = nullptr;
        StorageThreadSlots::Destroy();
    }
    return r;
}

Result DestroyDirectStorageManager()
{
    DirectStorageManager* manager = g_directStorage;
    if (manager == nullptr) return kResultOk;
    const Result r = manager->ReleaseQueues();
    delete manager;
    g_directStorage = nullptr;
    StorageThreadSlots::Destroy();
    return r;
}

DirectStorageManager::DirectStorageManager()
    : m_statuses(new StorageStatusEntry[kStorageStatusCount]), m_contexts(new StorageThreadContext[kStorageThreadContexts]),
      m_generation(++g_managerGeneration)
{
    for (uint32_t i = 0; i < kStorageQueueCount; ++i) m_slots[i].slotIndex = i;
}

DirectStorageManager::~DirectStorageManager()
{
    ReleaseQueues();
    for (uint32_t i = 0; i < kStorageThreadContexts; ++i) delete m_contexts[i].event;
}

Result DirectStorageManager::Initialize(const StorageStartOptions& options, const DirectStorageSetup& setup)
{
    m_fileBufferingForced = 0;
    m_directDevice = options.disableDirectDevice ? 0 : 1;

    host::dstorage::Configuration config;
    if (!options.disableFileBuffering && !(setup.driveSeekKind == 2 && setup.driveBusType == kBusTypeNvme)) {
        config.forceFileBuffering = true;
        config.disableBypassIo = true;
        m_fileBufferingForced = 1;
    }
    config.disableGpuDecompression = setup.adapterVendor == 0x8086 || options.disableGpuDecompression;
    config.disableGpuDecompressionMetacommand = options.disableGpuDecompressionMetacommand;
    if (options.cpuDecompressionThreads != 0) config.numBuiltInCpuDecompressionThreads = options.cpuDecompressionThreads;
    else config.numBuiltInCpuDecompressionThreads = options.enableBuiltinCpuDecompression ? 0 : -1;
    m_configuration = config;
    host::dstorage::HResult hr = host::dstorage::Factory::SetConfiguration(config);
    if (host::gpu::Failed(hr)) return Report("DirectStorageManager::Initialize", hr);

    hr = host::dstorage::Factory::Get(&m_factory);
    if (host::gpu::Failed(hr)) return Report("DirectStorageManager::Initialize", hr);
    m_factory->SetDebugFlags(0);
    m_stagingBufferSize = kStagingBufferSize;
    m_factory->SetStagingBufferSize(m_stagingBufferSize);

    Result r = m_decompression.Start(m_factory, config.numBuiltInCpuDecompressionThreads == -1);
    if (Failed(r)) return r;
    r = CreateQueues(setup.device);
    if (Failed(r)) return r;
    hr = m_factory->CreateStatusArray(kStorageStatusCount, "m_storageStatusArray", &m_statusArray);
    if (host::gpu::Failed(hr)) return Report("DirectStorageManager::Initialize", hr);
    ++m_createdStatusArrays;

    for (uint32_t i = 0; i < kStorageQueueCount; ++i) {
        m_slots[i].claimed.store(0);
        m_slots[i].pendingRequests.store(0);
        m_freeQueues[m_slots[i].kind].Push(static_cast<uint16_t>(i));
    }
    for (uint32_t i = 0; i < kStorageStatusCount; ++i) {
        StorageStatusEntry& e = m_statuses[i];
        e.result.store(0);
        e.uses.store(0);
        e.state.store(kStatusFree);
        e.queueSlot = kNoStorageIndex;
        e.submitTime.store(0);
        m_freeStatuses.Push(static_cast<uint16_t>(i));
    }
    return GetThreadContext() != nullptr ? kResultOk : kStorageTooManyThreads;
}

Result DirectStorageManager::CreateQueues(host::gpu::Device* device)
{
    for (uint32_t i = 0; i < kStorageQueueCount; ++i) {
        StorageQueueSlot& slot = m_slots[i];
        const uint32_t kind = KindOfSlot(i);
        if (slot.queue != nullptr && slot.kind == kind) continue;
        if (slot.queue != nullptr) {
            slot.queue->Release();
            slot.queue = nullptr;
        }
        host::dstorage::QueueDesc desc;
        desc.sourceType = kQueueKinds[kind].source;
        desc.capacity = kQueueKinds[kind].capacity;
        desc.priority = kQueueKinds[kind].priority;
        desc.device = m_directDevice ? device : nullptr;
        const host::dstorage::HResult hr = m_factory->CreateQueue(desc, &slot.queue);
        if (host::gpu::Failed(hr)) {
            slot.queue = nullptr;
            ReleaseQueueObjects();
            return Report("DirectStorageManager::Initialize", hr);
        }
        slot.kind = static_cast<uint8_t>(kind);
        ++m_createdQueues;
    }
    return kResultOk;
}

void DirectStorageManager::ReleaseQueueObjects()
{
    for (StorageQueueSlot& slot : m_slots) {
        if (slot.queue) slot.queue->Release();
        slot.queue = nullptr;
        slot.kind = 3;
    }
}

Result DirectStorageManager::ReleaseQueues()
{
    if (m_statusArray) {
        m_statusArray->Release();
        m_statusArray = nullptr;
    }
    ReleaseQueueObjects();
    m_decompression.Stop();
    if (m_factory) {
        m_factory->Release();
        m_factory = nullptr;
    }
    return kResultOk;
}

void DirectStorageManager::SetStagingBufferSize(uint32_t size)
{
    m_stagingBufferSize = size;
    if (m_factory) m_factory->SetStagingBufferSize(size);
}

Result DirectStorageManager::OpenFile(const char* path, host::dstorage::File** file)
{
    if (m_factory == nullptr) return Report("DirectStorageManager::OpenFile", kStorageNoFactory);
    const host::dstorage::HResult hr = m_factory->OpenFile(path, file);
    if (!host::gpu::Failed(hr)) return kResultOk;
    // A system error keeps the program's own form, as the plain-file path gives it.
    const uint32_t code = static_cast<uint32_t>(hr);
    const Result r = (code & 0xFFFF0000u) == 0x80070000u ? SystemErrorResult(code & 0xFFFFu) : hr;
    return Report("DirectStorageManager::OpenFile", r);
}

StorageThreadContext* DirectStorageManager::GetThreadContext()
{
    if (t_storageContext.generation == m_generation) return t_storageContext.context;
    uint32_t n = m_contextsHandedOut.load(std::memory_order_relaxed);
    do {
        if (n >= kStorageThreadContexts) {
            Report("DirectStorageManager::GetThreadContext", kStorageTooManyThreads);
            return nullptr;
        }
    } while (!m_contextsHandedOut.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel));
    StorageThreadContext* context = &m_contexts[n];
    context->submittedCount = 0;
    if (context->event == nullptr) context->event = new host::Event(false, false);
    context->event->Reset();
    for (uint32_t k = 0; k < kStorageQueueKinds; ++k) {
        context->currentQueue[k] = kNoStorageIndex;
        context->currentStatus[k] = kNoStorageIndex;
    }
    t_storageContext = {m_generation, context};
    return context;
}

uint16_t DirectStorageManager::AcquireQueue(uint32_t kind, StorageThreadContext* context)
{
    if (context->currentQueue[kind] != kNoStorageIndex) return context->currentQueue[kind];
    uint16_t slot = kNoStorageIndex;
    while (!m_freeQueues[kind].TryPop(&slot)) {
        PollCompletions();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_slots[slot].claimed.store(1, std::memory_order_release);
    m_slots[slot].pendingRequests.store(0, std::memory_order_release);
    context->currentQueue[kind] = slot;
    return slot;
}

Result DirectStorageManager::EnqueueRequest(uint16_t slotIndex, const host::dstorage::Request& request)
{
    using host::dstorage::DestinationType;
    StorageQueueSlot& slot = m_slots[slotIndex];
    const bool fromFile = request.options.sourceType == host::dstorage::SourceType::kFile;
    const bool compressed = request.options.compressionFormat != host::dstorage::kCompressionNone;
    uint64_t staged = fromFile ? request.source.file.size : request.source.memory.size;
    if (compressed) {
        if (request.uncompressedSize == 0) return Report("DirectStorageManager::Enqueue", kStorageBadArgument);
        if (request.uncompressedSize > staged) staged = request.uncompressedSize;
    }
    if (staged == 0 || staged == 0xFFFFFFFFu) return Report("DirectStorageManager::Enqueue", kStorageBadArgument);
    if (staged <= m_stagingBufferSize) {
        slot.queue->EnqueueRequest(request);
        slot.pendingRequests.fetch_add(1, std::memory_order_acq_rel);
        return kResultOk;
    }
    const DestinationType type = request.options.destinationType;
    if (compressed || !fromFile || (type != DestinationType::kMemory && type != DestinationType::kBuffer))
        return Report("DirectStorageManager::Enqueue", kStorageBadArgument);
    // Too large for one pass through staging: pieces of at most the staging size, one after the
    // other, each moved on by the bytes already placed.
    const uint64_t destinationSize = type == DestinationType::kMemory ? request.destination.memory.size
                                                                      : request.destination.buffer.size;
    const uint64_t total = std::min<uint64_t>(request.source.file.size, destinationSize);
    for (uint64_t placed = 0; placed < total;) {
        const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(total - placed, m_stagingBufferSize));
        host::dstorage::Request part = request;
        part.source.file.offset += placed;
        part.source.file.size = piece;
        if (type == DestinationType::kMemory) {
            part.destination.memory.buffer = static_cast<uint8_t*>(request.destination.memory.buffer) + placed;
            part.destination.memory.size = piece;
        } else {
            part.destination.buffer.offset += placed;
            part.destination.buffer.size = piece;
        }
        part.uncompressedSize = piece;
        slot.queue->EnqueueRequest(part);
        slot.pendingRequests.fetch_add(1, std::memory_order_acq_rel);
        placed += piece;
    }
    return kResultOk;
}

Result DirectStorageManager::Enqueue(const host::dstorage::Request& request, uint32_t kind)
{
    if (kind >= kStorageQueueKinds) return Report("DirectStorageManager::Enqueue", kStorageBadArgument);
    StorageThreadContext* context = GetThreadContext();
    if (context == nullptr) return kStorageTooManyThreads;
    return EnqueueRequest(AcquireQueue(kind, context), request);
}

Result DirectStorageManager::EnqueueAndWait(const host::dstorage::Request& request, uint32_t kind)
{
    const Result r = Enqueue(request, kind);
    if (Failed(r)) return r;
    StorageThreadContext* context = GetThreadContext();
    return SubmitQueueAndWait(context->currentQueue[kind], context);
}

Result DirectStorageManager::EnqueueAndSubmit(const host::dstorage::Request& request, uint32_t kind)
{
    const Result r = Enqueue(request, kind);
    if (Failed(r)) return r;
    StorageThreadContext* context = GetThreadContext();
    return SubmitQueueAsync(context->currentQueue[kind], context);
}

Result DirectStorageManager::SubmitKindAndWait(uint32_t kind, StorageThreadContext* context)
{
    if (context->currentQueue[kind] == kNoStorageIndex) return kStorageNoQueue;
    return SubmitQueueAndWait(context->currentQueue[kind], context);
}

Result DirectStorageManager::SubmitAndWait()
{
    StorageThreadContext* context = GetThreadContext();
    if (context == nullptr) return kStorageTooManyThreads;
    Result first = kResultOk;
    for (uint32_t kind : {1u, 0u}) {
        const Result r = SubmitKindAndWait(kind, context);
        if (Failed(r) && r != kStorageNoQueue && Succeeded(first)) first = r;
    }
    return first;
}

Result DirectStorageManager::SubmitMemoryQueueAndWait()
{
    StorageThreadContext* context = GetThreadContext();
    if (context == nullptr) return kStorageTooManyThreads;
    return SubmitKindAndWait(2, context);
}

Result DirectStorageManager::SubmitAllAsync()
{
    StorageThreadContext* context = GetThreadContext();
    if (context == nullptr) return kStorageTooManyThreads;
    Result first = kResultOk;
    for (uint32_t kind : {2u, 1u, 0u}) {
        if (context->currentQueue[kind] == kNoStorageIndex) continue;
        const Result r = SubmitQueueAsync(context->currentQueue[kind], context);
        if (Failed(r) && r != kStorageNoQueue && Succeeded(first)) first = r;
    }
    return first;
}

uint16_t DirectStorageManager::AcquireStatus(uint32_t kind)
{
    StorageThreadContext* context = GetThreadContext();
    if (context == nullptr || kind >= kStorageQueueKinds) return kNoStorageIndex;
    if (context->currentStatus[kind] != kNoStorageIndex) return context->currentStatus[kind];
    uint16_t index = kNoStorageIndex;
    while (!m_freeStatuses.TryPop(&index)) {
        PollCompletions();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    StorageStatusEntry& entry = m_statuses[index];
    entry.state.store(kStatusClaimed, std::memory_order_release);
    entry.result.store(0, std::memory_order_release);
    entry.uses.fetch_add(1, std::memory_order_acq_rel);
    context->currentStatus[kind] = index;
    return index;
}

uint32_t DirectStorageManager::ReleaseStatus(uint16_t index)
{
    if (index >= kStorageStatusCount) return 0;
    StorageStatusEntry& entry = m_statuses[index];
    const uint32_t left = entry.uses.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        entry.state.store(kStatusFree, std::memory_order_release);
        entry.queueSlot = kNoStorageIndex;
        m_freeStatuses.Push(index);
    }
    return left;
}

void DirectStorageManager::AddStatusUse(uint16_t index)
{
    if (index < kStorageStatusCount) m_statuses[index].uses.fetch_add(1, std::memory_order_acq_rel);
}

void DirectStorageManager::SubmitAndFreeSlot(uint16_t slotIndex, uint16_t index)
{
    StorageQueueSlot& slot = m_slots[slotIndex];
    StorageStatusEntry& entry = m_statuses[index];
    entry.queueSlot = slotIndex;
    entry.submitTime.store(static_cast<uint64_t>(GetClockTime()), std::memory_order_release);
    entry.state.store(kStatusSubmitted, std::memory_order_release);
    slot.queue->Submit();
    slot.statusIndex.store(index, std::memory_order_release);
    slot.pendingRequests.store(0, std::memory_order_release);
    slot.claimed.store(0, std::memory_order_release);
    m_freeQueues[slot.kind].Push(slotIndex);
}

Result DirectStorageManager::SubmitQueueAndWait(uint16_t slotIndex, StorageThreadContext* context)
{
    StorageQueueSlot& slot = m_slots[slotIndex];
    const uint32_t kind = slot.kind;
    m_inFlight.fetch_add(1, std::memory_order_acq_rel);
    const uint16_t index = AcquireStatus(kind);
    StorageStatusEntry& entry = m_statuses[index];
    // The status write carries the batch's result back; the event wakes this thread.
    slot.queue->EnqueueStatus(m_statusArray, index);
    slot.queue->EnqueueSetEvent(context->event);
    SubmitAndFreeSlot(slotIndex, index);

    context->event->Wait();
    const Result result = m_statusArray->GetHResult(index);
    entry.result.store(result, std::memory_order_release);
    entry.state.store(kStatusComplete, std::memory_order_release);
    ReleaseStatus(index);
    context->currentQueue[kind] = kNoStorageIndex;
    context->currentStatus[kind] = kNoStorageIndex;
    m_inFlight.fetch_sub(1, std::memory_order_acq_rel);
    if (Failed(result)) return Report("DirectStorageManager::SubmitQueueAndWait", result);
    return kResultOk;
}

Result DirectStorageManager::SubmitQueueAsync(uint16_t slotIndex, StorageThreadContext* context)
{
    StorageQueueSlot& slot = m_slots[slotIndex];
    if (slot.pendingRequests.load(std::memory_order_acquire) == 0) return kStorageNoQueue;
    const uint32_t kind = slot.kind;
    m_inFlight.fetch_add(1, std::memory_order_acq_rel);
    const uint16_t index = AcquireStatus(kind);
    slot.queue->EnqueueStatus(m_statusArray, index);
    context->currentQueue[kind] = kNoStorageIndex;
    context->currentStatus[kind] = kNoStorageIndex;
    SubmitAndFreeSlot(slotIndex, index);

    while (context->submittedCount >= kStorageSubmittedPerThread) {
        PollCompletions();
        std::this_thread::yield();
    }
    context->submitted[context->submittedCount++] = index;
    PollCompletions();
    return kResultOk;
}

void DirectStorageManager::PollCompletions()
{
    StorageThreadContext* context = GetThreadContext();
    if (context == nullptr || m_statusArray == nullptr) return;
    const uint64_t now = static_cast<uint64_t>(GetClockTime());
    for (uint32_t i = 0; i < context->submittedCount;) {
        const uint16_t index = context->submitted[i];
        if (index >= kStorageStatusCount) {
            ++i;
            continue;
        }
        StorageStatusEntry& entry = m_statuses[index];
        Result result = m_statusArray->GetHResult(index);
        if (result == host::dstorage::kPending) {
            if (now - entry.submitTime.load(std::memory_order_acquire) < kStatusGiveUpUnits) {
                ++i;
                continue;
            }
            ReportResultFormat("DirectStorageManager::PollCompletions", nullptr, result, kLevelError,
                               "no completion after 120 s");
        } else if (Failed(result)) {
            Report("DirectStorageManager::PollCompletions", result);
        }
        entry.result.store(result, std::memory_order_release);
        entry.state.store(kStatusComplete, std::memory_order_release);
        ReleaseStatus(index);
        m_inFlight.fetch_sub(1, std::memory_order_acq_rel);
        context->submitted[i] = context->submitted[--context->submittedCount];
    }
}
