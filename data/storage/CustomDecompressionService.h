#pragma once
// CustomDecompressionService: decodes the compressed data the storage-queue device hands to the
// program: its own formats (128 and 129) always, GDeflate too when built-in CPU decompression is
// off. A thread-pool wait fires on the device's custom queue event; its callback moves up to 64
// requests at a time into a lock-free ring and wakes idle workers of a small high-priority
// thread group, and helps decode while the workers are busy. Every request is answered once.
//
// Formats: 1 and 128 by the start-up GDeflate codec, 129 by the zlib decoder (a chunked "ZLIB"
// container or a plain zlib stream); any other is answered with 0x80004005.
//
// Part of the DirectStorageManager: started by its Initialize, stopped by ReleaseQueues.
#include "data/storage/IndexRing.h"
#include "host/dstorage/StorageApi.h"
#include "platform/core/Result.h"
#include "platform/jobs/ThreadGroup.h"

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

// Decodes one request into its destination (through the scratch block when the destination is
// upload-heap memory) and answers it to `queue` (null: no answer). Returns the answer.
host::dstorage::HResult DecompressCustomRequest(const host::dstorage::CustomRequest& request,
                                                DecompressionScratch* scratch,
                                                host::dstorage::CustomDecompressionQueue* queue);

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

private:
    void DecodeOne(const host::dstorage::CustomRequest& request, DecompressionScratch* scratch);

    IndexRing<host::dstorage::CustomRequest, kDecompressionRingCapacity> m_ring;
    ThreadGroup m_workers;
    host::dstorage::CustomDecompressionQueue* m_queue = nullptr;
    std::unique_ptr<host::ThreadPoolWait> m_wait;
    DecompressionScratch m_scratch[kMaxDecompressionWorkers];
    DecompressionScratch m_callbackScratch;
    uint32_t m_selection = 1;
    std::atomic<uint64_t> m_answered{0};
};
