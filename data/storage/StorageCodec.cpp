#include "data/storage/StorageCodec.h"

#include "data/storage/StorageReport.h"
#include "data/storage/StorageResults.h"
#include "host/codec/GDeflate.h"
#include "host/dstorage/CompressionCodec.h"

#include <atomic>

namespace {
std::atomic<host::dstorage::CompressionCodec*> g_storageCodec{nullptr};
}

Result CreateStorageCodec()
{
    if (g_storageCodec.load() != nullptr) return kResultOk;
    host::dstorage::CompressionCodec* codec = nullptr;
    if (host::gpu::Failed(host::dstorage::CompressionCodec::Create(host::dstorage::kCompressionGDeflate, 0, &codec)))
        return Report("CreateStorageCodec", kStorageOutOfMemory);
    g_storageCodec.store(codec);
    return kResultOk;
}

void ReleaseStorageCodec()
{
    if (host::dstorage::CompressionCodec* codec = g_storageCodec.exchange(nullptr)) codec->Release();
}

host::dstorage::CompressionCodec* GetStorageCodec() { return g_storageCodec.load(); }

bool DecodeGDeflate(void* destination, uint64_t size, const void* source, uint64_t sourceSize)
{
    if (host::dstorage::CompressionCodec* codec = g_storageCodec.load())
        return !host::gpu::Failed(codec->DecompressBuffer(source, sourceSize, destination, size, nullptr));
    size_t written = 0;
    return host::GDeflateDecompress(destination, size, source, sourceSize, &written) && written == size;
}
