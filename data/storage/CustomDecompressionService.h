#pragma once
// CustomDecompressionService: decodes the compressed data the storage-queue device hands to the
// program: its own formats (128 and 129) always, GDeflate too when built-in CPU decompression is
// off. A thread-pool wait fires on the device's custom queue event; its callback moves up to 64
// requests at a time into a lock-free ring and wakes idle workers of a small high-priority
// thread group, and helps decode while the workers are busy. Every request is answered once.
//
// A GDeflate member of several tiles is shared out: the thread that took it publishes it, wakes
// idle workers, and every thread that is out of requests claims its tiles one at a time (tiles
// are independent), so one large read is decoded by all the workers at once.
//
// Formats: 1 and 128 by the start-up GDeflate codec (tile by tile when shared), 129 by the zlib decoder (a chunked "ZLIB"
// container or a plain zlib stream); any other is answered with 0x80004005.
//
// Part of the DirectStorageManager: started by its Initialize, stopped by ReleaseQueues.
#include "data/storage/IndexRing.h"
#include "host/dstorage/StorageApi.h"
#include "platform/core/Result.h"
#include "host/sync/CriticalSection.h"
#include "platform/jobs/ThreadGroup.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace host {
class ThreadPoolWait;
}
namespace host::dstorage {
class CustomDecompressionQueue;
class Factory;
}  // namespace host::dstorage

constexpr uint32_t kDecompressionRingCapacity = 513;  // 512 usable
constexpr uint32_t kMaxDecompressionWorkers = 8;
constexpr uint32_t kDecompressionFetch = 64;

// A worker's (or the callback's) scratch block for upload-heap destinations.
struct DecompressionScratch {
    uint8_t* data = nullptr;
    uint64_t size = 0;
    void Free();
};

class CustomDecompressionService;

// Decodes one request into its destination (through the scratch block when the destination is
// upload-heap memory) and answers it to `queue` (null: no answer). Returns the answer. With a
// `sharer`, GDeflate members of several tiles are decoded by its workers together.
host::dstorage::HResult DecompressCustomRequest(const host::dstorage::CustomRequest& request,
                                                DecompressionScratch* scratch,
                                                host::dstorage::CustomDecompressionQueue* queue,
                                                CustomDecompressionService* sharer = nullptr);

class CustomDecompressionService {
public:
    CustomDecompressionService();
    ~CustomDecompressionService();

    // `builtInOff`: the device decodes no GDeflate itself, so 8 workers are asked for (2 otherwise)
    // and GDeflate requests are fetched too.
    Result Start(host::dstorage::Factory* factory, bool builtInOff);
    void Stop();
    bool IsRunning() const { return m_queue != nullptr; }

    uint32_t WorkerCount() const { return m_workers.GetThreadCount(); }
    uint32_t SelectionFlags() const { return m_selection; }
    // The thread-pool callback's body: fetch, hand out, help, then arm again.
    void DrainQueue(host::ThreadPoolWait* wait);
    // A worker's body: decodes from the ring until it is empty, then frees its scratch block.
    void RunWorker(uint32_t index);
    // Requests answered so far.
    uint64_t AnsweredCount() const { return m_answered.load(std::memory_order_acquire); }
    const DecompressionScratch& WorkerScratch(uint32_t index) const { return m_scratch[index]; }

    // Decodes a GDeflate stream that must fill exactly `size` bytes, sharing its tiles with the
    // workers when it has several (the calling thread decodes too and returns when all are done).
    bool DecodeGDeflateShared(void* target, uint64_t size, const void* source, uint64_t sourceSize);
    // Members shared out so far (for tests and benchmarks).
    uint64_t SharedMemberCount() const { return m_sharedMembers.load(std::memory_order_acquire); }

private:
    // A member whose tiles are being claimed; lives on the publishing thread's stack until every
    // helper has left it.
    struct TileShare {
        void* target;
        uint64_t size;
        const void* source;
        uint64_t sourceSize;
        uint32_t tiles;
        std::atomic<uint32_t> next{0};
        std::atomic<uint32_t> helpers{0};
        std::atomic<bool> failed{false};
    };
    static constexpr uint32_t kShareSlots = kMaxDecompressionWorkers + 1;  // workers and the callback

    void DecodeOne(const host::dstorage::CustomRequest& request, DecompressionScratch* scratch);
    // Decodes one request from the ring, or helps with a shared member; false when neither is there.
    bool HelpOnce(DecompressionScratch* scratch);
    static void ClaimTiles(TileShare& share);
    void WakeIdleWorkers(uint32_t most);
    TileShare* JoinShare();

    IndexRing<host::dstorage::CustomRequest, kDecompressionRingCapacity> m_ring;
    ThreadGroup m_workers;
    host::dstorage::CustomDecompressionQueue* m_queue = nullptr;
    std::unique_ptr<host::ThreadPoolWait> m_wait;
    DecompressionScratch m_scratch[kMaxDecompressionWorkers];
    DecompressionScratch m_callbackScratch;
    uint32_t m_selection = 1;
    std::atomic<uint64_t> m_answered{0};
    host::CriticalSection m_shareLock;  // guards m_shares and the helper counts' increments
    TileShare* m_shares[kShareSlots] = {};
    std::atomic<uint64_t> m_sharedMembers{0};
};
