#pragma once
// StorageReadRequest: what a loader wants read: a range of a file (often a pack member),
// optionally GDeflate-compressed, to land in memory or straight in a GPU buffer or texture of
// the software device. With storage queues and direct destinations the request goes to a queue
// as it is and the device writes the resource; with the CPU-copy flag set (or without storage
// queues) it is read into a staging block and copied into the resource by the CPU. Requests too
// large for the queues' staging buffer take the CPU route too.
//
// Filled by its caller and owned by it; the storage layer reads and updates it (the staging
// block). Belongs to the thread that submits it.
#include "host/dstorage/StorageApi.h"
#include "platform/core/Result.h"

#include <cstdint>

namespace host::dstorage {
class File;
}
namespace host::gpu {
class Resource;
}

class Allocator;
class StorageFile;

// Destination kinds (the storage device's numbering).
constexpr uint64_t kReadToMemory = 0;
constexpr uint64_t kReadToBuffer = 1;
constexpr uint64_t kReadToTextureRegion = 2;
constexpr uint64_t kReadToSubresources = 3;
constexpr uint64_t kReadToTiles = 4;

struct StorageReadRequest {
    StorageFile* reader = nullptr;
    uint64_t offset = 0;            // in the file; for a pack member, relative to its data
    uint32_t size = 0;              // bytes stored in the file
    uint32_t uncompressedSize = 0;
    host::dstorage::Destination destination;
    uint64_t destinationKind = kReadToMemory;
    uint8_t compression = 0;        // 0 none, 1 GDeflate
    host::gpu::Resource* gpuObject = nullptr;  // the resource behind a GPU destination
    uint8_t* staging = nullptr;     // the CPU route's block
    uint64_t stagingSize = 0;
    Allocator* stagingAllocator = nullptr;

    void SetMemoryDestination(void* memory, uint32_t bytes);
    // Kind 1 at offset 0; the device writes the buffer itself only when direct destinations are
    // allowed (the CPU-copy flag is clear).
    void SetBufferDestination(host::gpu::Resource* buffer, uint32_t bytes);
    // Kind 2: the whole of mip `mip` of the texture's first slice.
    void SetTextureRegionDestination(host::gpu::Resource* texture, uint32_t mip);
    bool IsGpuDestination() const { return destinationKind != kReadToMemory; }
    // Frees the staging block.
    void FreeStaging();

    // 0: `out` is ready to enqueue; 1: the read was done whole on the CPU route; or a failure.
    static Result BuildFileRequest(host::dstorage::Request* out, StorageReadRequest* request, host::dstorage::File* file,
                                   uint64_t base);
    static Result BuildMemoryRequest(host::dstorage::Request* out, StorageReadRequest* request, const void* source);
    // Copies the staging block into the GPU destination, then frees it.
    static Result CopyStagedToGpu(StorageReadRequest* request);
};

// 0, or -1 when the resource cannot take the data.
int32_t CopyIntoGpuResource(const void* data, uint64_t kind, const host::dstorage::Destination& destination,
                            host::gpu::Resource* object);

// Reads a batch of requests: through the storage queues when they are in use (one submit for
// the batch), otherwise synchronously through each reader; then the CPU copies.
Result SubmitStorageReads(StorageReadRequest* requests, uint32_t count);
