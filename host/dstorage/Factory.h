#pragma once
// Factory: the process's storage-queue device. It opens files, makes queues and status arrays,
// owns the custom decompression queue and runs submitted batches on a few worker threads that
// read with positional reads, decompress GDeflate themselves (unless built-in CPU decompression
// is switched off) and write into memory or into resources of the software GPU device.
//
// One factory per process, made by Get on first use with the configuration set before; it lives
// until its last reference goes, then the next Get makes a fresh one. Thread-safe.
#include "host/dstorage/CustomDecompressionQueue.h"
#include "host/dstorage/RefCounted.h"
#include "host/dstorage/StorageApi.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace host::dstorage {

class File;
class Queue;
class StatusArray;

class Factory : public RefCounted {
public:
    // kAlreadyRunning while a factory exists (its configuration is fixed at creation).
    static HResult SetConfiguration(const Configuration& configuration);
    // The process's factory with one more reference (made on first use).
    static HResult Get(Factory** factory);
    // Fault seam for tests: the next `count` object creations fail with `result`.
    static void FailNextCreates(uint32_t count, HResult result);

    HResult OpenFile(const char* path, File** file);
    HResult CreateQueue(const QueueDesc& desc, Queue** queue);
    HResult CreateStatusArray(uint32_t capacity, const char* name, StatusArray** statusArray);
    // One more client of the custom decompression queue (give it back with its Release).
    HResult GetCustomDecompressionQueue(CustomDecompressionQueue** queue);
    void SetDebugFlags(uint32_t flags) { m_debugFlags = flags; }
    void SetStagingBufferSize(uint32_t size) { m_stagingBufferSize = size; }
    uint32_t StagingBufferSize() const { return m_stagingBufferSize; }
    const Configuration& GetConfiguration() const { return m_configuration; }
    bool BuiltInCpuDecompression() const { return m_configuration.numBuiltInCpuDecompressionThreads >= 0; }

    // The queues' side.
    void Schedule(Queue* queue);
    HResult Execute(const Request& request, const QueueDesc& queue);

private:
    explicit Factory(const Configuration& configuration);
    ~Factory() override;
    void OnLastRelease() override;
    void WorkerMain();
    HResult ConsumeFault();
    HResult Decompress(const Request& request, const uint8_t* source, void* target, uint64_t targetSize,
                       bool uploadHeap);

    Configuration m_configuration;
    uint32_t m_debugFlags = 0;
    uint32_t m_stagingBufferSize = 0x2000000;
    CustomDecompressionQueue m_custom;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Queue*> m_readyQueues;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

}  // namespace host::dstorage
