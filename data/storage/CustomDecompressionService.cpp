#include "data/storage/CustomDecompressionService.h"

#include "data/path/PathMemory.h"
#include "data/storage/StorageCodec.h"
#include "data/storage/StorageReport.h"
#include "data/storage/StorageResults.h"
#include "data/storage/ZlibCompression.h"
#include "host/codec/GDeflate.h"
#include "host/dstorage/CustomDecompressionQueue.h"
#include "host/dstorage/Factory.h"
#include "host/sync/ThreadPoolWait.h"
#include "host/thread/HostThread.h"

#include <cstring>
#include <new>
#include <thread>

namespace {

using host::dstorage::CustomRequest;
using host::dstorage::HResult;

constexpr uint8_t kFormatOwnGDeflate = 128;
constexpr uint8_t kFormatZlib = 129;

class DecompressionWorker final : public GroupThread {
public:
    DecompressionWorker(WakeEventSet* events, uint32_t index, CustomDecompressionService* service)
        : GroupThread(events, index), m_service(service)
    {
    }
    void Execute() override
    {
        if (!IsStopRequested()) m_service->RunWorker(GetIndex());
    }

private:
    CustomDecompressionService* m_service;
};

bool DecodeFormat(uint8_t format, void* target, uint64_t size, const void* source, uint64_t sourceSize,
                  CustomDecompressionService* sharer)
{
    switch (format) {
    case host::dstorage::kCompressionGDeflate:
    case kFormatOwnGDeflate:
        return sharer ? sharer->DecodeGDeflateShared(target, size, source, sourceSize)
                      : DecodeGDeflate(target, size, source, sourceSize);
    case kFormatZlib: {
        uint64_t written = size;
        const Result r = DecompressContainer(target, &written, source, sourceSize, kZlibWindowBitsSaveData,
                                             ZlibPresetDictionary(), kZlibPresetDictionarySize);
        return r == 0 && written == size;
    }
    default: return false;
    }
}

void PoolWaitCallback(void* context, host::ThreadPoolWait* wait, bool)
{
    static_cast<CustomDecompressionService*>(context)->DrainQueue(wait);
}

}  // namespace

void DecompressionScratch::Free()
{
    if (data) FreePathMemory(data, size, nullptr);
    data = nullptr;
    size = 0;
}

HResult DecompressCustomRequest(const CustomRequest& request, DecompressionScratch* scratch,
                                host::dstorage::CustomDecompressionQueue* queue, CustomDecompressionService* sharer)
{
    HResult result = host::dstorage::kFail;
    void* target = request.destination;
    const bool viaScratch = (request.flags & host::dstorage::kCustomFlagUploadHeap) != 0;
    if (viaScratch) {
        if (scratch->size < request.destinationSize) {
            scratch->Free();
            scratch->data = static_cast<uint8_t*>(AllocatePathMemory(request.destinationSize, nullptr, 16));
            scratch->size = scratch->data ? request.destinationSize : 0;
        }
        target = scratch->data;
    }
    if (target != nullptr && request.destination != nullptr &&
        DecodeFormat(request.compressionFormat, target, request.destinationSize, request.source, request.sourceSize,
                     sharer)) {
        if (viaScratch) std::memcpy(request.destination, target, request.destinationSize);
        result = host::dstorage::kOk;
    }
    if (queue != nullptr) {
        const host::dstorage::CustomResult answer{request.id, result};
        queue->SetRequestResults(1, &answer);
    }
    return result;
}

CustomDecompressionService::CustomDecompressionService() = default;

CustomDecompressionService::~CustomDecompressionService()
{
    Stop();
    for (DecompressionScratch& s : m_scratch) s.Free();
    m_callbackScratch.Free();
}

Result CustomDecompressionService::Start(host::dstorage::Factory* factory, bool builtInOff)
{
    m_selection = builtInOff ? host::dstorage::kCustomSelectCustomFormats | host::dstorage::kCustomSelectBuiltInFormats
                             : host::dstorage::kCustomSelectCustomFormats;
    auto make = ThreadGroup::Factory::FromFunctor([this](uint32_t index, WakeEventSet* events) -> GroupThread* {
        return new (std::nothrow) DecompressionWorker(events, index, this);
    });
    if (!m_workers.Start(make, host::kThreadPriorityHighest, builtInOff ? kMaxDecompressionWorkers : 2))
        return Report("CustomDecompressionService::Start", kStorageOutOfMemory);
    if (factory == nullptr) return Report("CustomDecompressionService::Start", kStorageNoFactory);
    const HResult got = factory->GetCustomDecompressionQueue(&m_queue);
    if (host::gpu::Failed(got)) {
        m_queue = nullptr;
        return Report("CustomDecompressionService::Start", got);
    }
    m_wait.reset(new (std::nothrow) host::ThreadPoolWait(PoolWaitCallback, this));
    if (!m_wait) return Report("CustomDecompressionService::Start", kStorageOutOfMemory);
    m_wait->Set(m_queue->GetEvent());
    return kResultOk;
}

void CustomDecompressionService::Stop()
{
    if (m_wait) {
        m_wait->WaitForCallbacks(true);
        m_wait.reset();
    }
    if (m_queue) {
        m_queue->Release();
        m_queue = nullptr;
    }
    m_workers.Stop();
}

void CustomDecompressionService::DecodeOne(const CustomRequest& request, DecompressionScratch* scratch)
{
    // Counted before the answer goes out: the answer may end the reader's wait at once.
    const HResult result = DecompressCustomRequest(request, scratch, nullptr, this);
    m_answered.fetch_add(1, std::memory_order_acq_rel);
    const host::dstorage::CustomResult answer{request.id, result};
    m_queue->SetRequestResults(1, &answer);
}

void CustomDecompressionService::DrainQueue(host::ThreadPoolWait* wait)
{
    CustomRequest fetched[kDecompressionFetch];
    for (;;) {
        uint32_t count = 0;
        if (host::gpu::Failed(m_queue->GetRequests(m_selection, kDecompressionFetch, fetched, &count))) count = 0;
        if (count != 0) {
            for (uint32_t i = 0; i < count; ++i) m_ring.Push(fetched[i]);
            WakeIdleWorkers(count);  // at most one per request
            continue;
        }
        if (!HelpOnce(&m_callbackScratch)) break;
    }
    wait->Set(m_queue->GetEvent());
    m_callbackScratch.Free();
}

void CustomDecompressionService::WakeIdleWorkers(uint32_t most)
{
    // Idle workers in worker order, woken together.
    uint64_t mask = 0;
    uint32_t woken = 0;
    for (uint32_t w = 0; w < m_workers.GetThreadCount() && woken < most; ++w) {
        GroupThread* worker = m_workers.GetThread(w);
        if (worker && worker->IsWaiting()) {
            mask |= uint64_t{1} << w;
            ++woken;
        }
    }
    m_workers.WakeThreads(mask);
}

void CustomDecompressionService::RunWorker(uint32_t index)
{
    while (HelpOnce(&m_scratch[index])) {
    }
    m_scratch[index].Free();
}

bool CustomDecompressionService::HelpOnce(DecompressionScratch* scratch)
{
    CustomRequest request;
    if (m_ring.TryPop(&request)) {
        DecodeOne(request, scratch);
        return true;
    }
    TileShare* share = JoinShare();
    if (share == nullptr) return false;
    ClaimTiles(*share);
    share->helpers.fetch_sub(1, std::memory_order_acq_rel);  // the owner may leave after this
    return true;
}

void CustomDecompressionService::ClaimTiles(TileShare& share)
{
    for (;;) {
        const uint32_t tile = share.next.fetch_add(1, std::memory_order_relaxed);
        if (tile >= share.tiles) return;
        if (!host::GDeflateDecompressTiles(share.target, share.size, share.source, share.sourceSize, tile, 1))
            share.failed.store(true, std::memory_order_relaxed);
    }
}

CustomDecompressionService::TileShare* CustomDecompressionService::JoinShare()
{
    host::CriticalSectionScope hold(m_shareLock);
    for (TileShare* share : m_shares) {
        if (share != nullptr && share->next.load(std::memory_order_relaxed) < share->tiles) {
            share->helpers.fetch_add(1, std::memory_order_relaxed);
            return share;
        }
    }
    return nullptr;
}

bool CustomDecompressionService::DecodeGDeflateShared(void* target, uint64_t size, const void* source,
                                                      uint64_t sourceSize)
{
    uint64_t announced = 0;
    uint32_t tiles = 0;
    // One tile, no workers or a size other than announced: the plain decode (and its result).
    if (m_workers.GetThreadCount() == 0 || !host::GDeflateDecompressedSize(source, sourceSize, &announced) ||
        announced != size || !host::GDeflateTileCount(source, sourceSize, &tiles) || tiles < 2)
        return DecodeGDeflate(target, size, source, sourceSize);
    TileShare share{target, size, source, sourceSize, tiles};
    uint32_t slot = kShareSlots;
    {
        host::CriticalSectionScope hold(m_shareLock);
        for (uint32_t i = 0; i < kShareSlots && slot == kShareSlots; ++i)
            if (m_shares[i] == nullptr) slot = i;
        if (slot != kShareSlots) m_shares[slot] = &share;
    }
    if (slot == kShareSlots) return DecodeGDeflate(target, size, source, sourceSize);
    m_sharedMembers.fetch_add(1, std::memory_order_acq_rel);
    // At most one per tile beyond the caller's; busy workers join when they run dry.
    WakeIdleWorkers(tiles - 1);
    ClaimTiles(share);
    {
        host::CriticalSectionScope hold(m_shareLock);
        m_shares[slot] = nullptr;  // no helper can join from here on
    }
    // Helpers still inside finish at most one tile each.
    while (share.helpers.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    return !share.failed.load(std::memory_order_relaxed);
}
