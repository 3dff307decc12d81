#include "host/dstorage/Factory.h"

#include "host/dstorage/DestinationWrite.h"
#include "host/dstorage/File.h"
#include "host/dstorage/Queue.h"
#include "host/dstorage/StatusArray.h"
#include "host/error/ErrorNumbers.h"
#include "host/file/File.h"
#include "host/file/FileError.h"

#include "host/codec/GDeflate.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace host::dstorage {

namespace {

std::mutex g_factoryMutex;
Factory* g_factory = nullptr;
Configuration g_configuration;
std::atomic<uint32_t> g_failCreates{0};
std::atomic<HResult> g_failResult{kFail};

}  // namespace

HResult Factory::SetConfiguration(const Configuration& configuration)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    if (g_factory != nullptr) return kAlreadyRunning;
    g_configuration = configuration;
    return kOk;
}

HResult Factory::Get(Factory** factory)
{
    if (factory == nullptr) return kInvalidArg;
    *factory = nullptr;
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    if (g_factory == nullptr) {
        g_factory = new (std::nothrow) Factory(g_configuration);
        if (g_factory == nullptr) return kOutOfMemory;
    } else {
        g_factory->AddRef();
    }
    *factory = g_factory;
    return kOk;
}

void Factory::FailNextCreates(uint32_t count, HResult result)
{
    g_failResult.store(result);
    g_failCreates.store(count);
}

HResult Factory::ConsumeFault()
{
    uint32_t left = g_failCreates.load();
    while (left != 0)
        if (g_failCreates.compare_exchange_weak(left, left - 1)) return g_failResult.load();
    return kOk;
}

Factory::Factory(const Configuration& configuration) : m_configuration(configuration)
{
    const uint32_t workers = configuration.numSubmitThreads != 0 ? configuration.numSubmitThreads : 2;
    for (uint32_t i = 0; i < workers; ++i) m_workers.emplace_back([this] { WorkerMain(); });
}

Factory::~Factory()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_ready.notify_all();
    for (std::thread& worker : m_workers) worker.join();
}

void Factory::OnLastRelease()
{
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        if (g_factory == this) g_factory = nullptr;
    }
    delete this;
}

HResult Factory::OpenFile(const char* path, File** file)
{
    if (path == nullptr || file == nullptr) return kInvalidArg;
    *file = nullptr;
    if (const HResult fault = ConsumeFault(); host::gpu::Failed(fault)) return fault;
    const host::FileHandle handle =
        host::OpenFile(path, host::kAccessRead, host::kShareRead | host::kShareWrite | host::kShareDelete,
                       host::FileCreation::OpenExisting, host::kFileRandomAccess);
    if (handle == host::kInvalidFile) return SystemErrorHResult(host::GetLastFileError());
    *file = new File(handle);
    return kOk;
}

HResult Factory::CreateQueue(const QueueDesc& desc, Queue** queue)
{
    if (queue == nullptr) return kInvalidArg;
    *queue = nullptr;
    if (const HResult fault = ConsumeFault(); host::gpu::Failed(fault)) return fault;
    *queue = new Queue(this, desc);
    return kOk;
}

HResult Factory::CreateStatusArray(uint32_t capacity, const char* name, StatusArray** statusArray)
{
    if (statusArray == nullptr || capacity == 0) return kInvalidArg;
    *statusArray = nullptr;
    if (const HResult fault = ConsumeFault(); host::gpu::Failed(fault)) return fault;
    *statusArray = new StatusArray(capacity, name);
    return kOk;
}

HResult Factory::GetCustomDecompressionQueue(CustomDecompressionQueue** queue)
{
    if (queue == nullptr) return kInvalidArg;
    *queue = nullptr;
    if (const HResult fault = ConsumeFault(); host::gpu::Failed(fault)) return fault;
    m_custom.AddClient();
    *queue = &m_custom;
    return kOk;
}

void Factory::Schedule(Queue* queue)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_readyQueues.push_back(queue);
    }
    m_ready.notify_one();
}

void Factory::WorkerMain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_ready.wait(lock, [this] { return m_stop || !m_readyQueues.empty(); });
        if (m_readyQueues.empty()) return;  // stopping, nothing left
        Queue* queue = m_readyQueues.front();
        m_readyQueues.pop_front();
        lock.unlock();
        const bool more = queue->RunSubmitted();
        lock.lock();
        if (more) m_readyQueues.push_back(queue);  // fair turns between busy queues
    }
}

HResult Factory::Decompress(const Request& request, const uint8_t* source, void* target, uint64_t targetSize,
                            bool uploadHeap)
{
    const uint8_t format = request.options.compressionFormat;
    const uint64_t sourceSize = request.options.sourceType == SourceType::kFile ? request.source.file.size
                                                                                : request.source.memory.size;
    if (format == kCompressionGDeflate && BuiltInCpuDecompression()) {
        size_t written = 0;
        if (!host::GDeflateDecompress(target, targetSize, source, sourceSize, &written) || written != targetSize)
            return kDecompressionFailed;
        return kOk;
    }
    if (format != kCompressionGDeflate && format < kCompressionFirstCustom) return kInvalidArg;
    CustomRequest custom;
    custom.compressionFormat = format;
    custom.flags = uploadHeap ? kCustomFlagUploadHeap : 0;
    custom.sourceSize = sourceSize;
    custom.source = source;
    custom.destinationSize = targetSize;
    custom.destination = target;
    return m_custom.Decompress(custom);
}

HResult Factory::Execute(const Request& request, const QueueDesc& queue)
{
    const RequestOptions& options = request.options;
    if (options.sourceType != queue.sourceType) return kInvalidArg;
    const bool fromFile = options.sourceType == SourceType::kFile;
    const uint64_t sourceSize = fromFile ? request.source.file.size : request.source.memory.size;
    if (sourceSize == 0 || (fromFile ? request.source.file.file == nullptr : request.source.memory.source == nullptr))
        return kInvalidArg;
    const bool compressed = options.compressionFormat != kCompressionNone;
    if (compressed && request.uncompressedSize == 0) return kInvalidArg;
    const uint64_t dataSize = compressed ? request.uncompressedSize : sourceSize;
    const uint64_t staged = compressed && dataSize > sourceSize ? dataSize : sourceSize;
    if (staged > m_stagingBufferSize) return kInvalidArg;  // too large for one request

    const bool toMemory = options.destinationType == DestinationType::kMemory;
    if (toMemory) {
        const Destination::Memory& m = request.destination.memory;
        if (m.buffer == nullptr || m.size < dataSize) return kInvalidArg;
    } else if (queue.device == nullptr) {
        return kNoDevice;
    }

    // The stored bytes: read straight into a memory destination when nothing else needs them.
    std::unique_ptr<uint8_t[]> stored;
    const uint8_t* source = static_cast<const uint8_t*>(request.source.memory.source);
    if (fromFile) {
        if (!compressed && toMemory) return request.source.file.file->ReadExactly(request.destination.memory.buffer, sourceSize,
                                                                                  request.source.file.offset);
        stored.reset(new (std::nothrow) uint8_t[sourceSize]);
        if (!stored) return kOutOfMemory;
        const HResult r = request.source.file.file->ReadExactly(stored.get(), sourceSize, request.source.file.offset);
        if (host::gpu::Failed(r)) return r;
        source = stored.get();
    }

    const uint8_t* data = source;
    std::unique_ptr<uint8_t[]> decompressed;
    if (compressed) {
        void* target = request.destination.memory.buffer;
        if (!toMemory) {
            decompressed.reset(new (std::nothrow) uint8_t[dataSize]);
            if (!decompressed) return kOutOfMemory;
            target = decompressed.get();
        }
        const HResult r = Decompress(request, source, target, dataSize, !toMemory);
        if (host::gpu::Failed(r)) return r;
        if (toMemory) return kOk;
        data = decompressed.get();
    } else if (toMemory) {
        std::memcpy(request.destination.memory.buffer, source, sourceSize);
        return kOk;
    }
    return WriteToGpuDestination(options.destinationType, request.destination, data, dataSize);
}

}  // namespace host::dstorage
