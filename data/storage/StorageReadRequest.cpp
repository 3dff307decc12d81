#include "data/storage/StorageReadRequest.h"

#include "data/path/PathMemory.h"
#include "data/storage/DirectStorageManager.h"
#include "data/storage/StorageCodec.h"
#include "data/storage/StorageFile.h"
#include "data/storage/StorageReport.h"
#include "data/storage/StorageResults.h"
#include "data/storage/StorageSystem.h"
#include "host/dstorage/DestinationWrite.h"
#include "host/gpu/Resource.h"

#include <algorithm>
#include <cstring>

namespace {

using host::dstorage::DestinationType;

// Data for GPU resources goes through memory when the flag says so or no storage queues exist.
bool ReadsThroughCpu()
{
    StorageSystem* storage = StorageSystem::Get();
    const bool queues = GetDirectStorageManager() != nullptr && (storage == nullptr || storage->DirectStorageInUse());
    return GetCpuCopyFlag() || !queues;
}

bool StorageQueuesInUse()
{
    StorageSystem* storage = StorageSystem::Get();
    return GetDirectStorageManager() != nullptr && (storage == nullptr || storage->DirectStorageInUse());
}

Result AllocateStaging(StorageReadRequest* request, uint64_t size)
{
    request->FreeStaging();
    request->stagingAllocator = GetPathAllocator();
    request->staging = static_cast<uint8_t*>(AllocatePathMemory(size, request->stagingAllocator, 16));
    if (request->staging == nullptr) return kStorageOutOfMemory;
    request->stagingSize = size;
    return kResultOk;
}

// The destination part of a storage request: staging memory on the CPU route for GPU kinds.
Result FillDestination(host::dstorage::Request* out, StorageReadRequest* request)
{
    if (ReadsThroughCpu() && request->IsGpuDestination()) {
        if (request->uncompressedSize == 0) return kStorageEmptyFile;
        if (request->staging == nullptr || request->stagingSize < request->uncompressedSize) {
            const Result r = AllocateStaging(request, request->uncompressedSize);
            if (Failed(r)) return r;
        }
        out->options.destinationType = DestinationType::kMemory;
        out->destination.memory = {request->staging, request->uncompressedSize};
    } else {
        out->options.destinationType = static_cast<DestinationType>(request->destinationKind);
        out->destination = request->destination;
    }
    const bool compressed = request->compression != 0;
    switch (out->options.destinationType) {
    case DestinationType::kMemory: out->uncompressedSize = compressed ? out->destination.memory.size : 0; break;
    case DestinationType::kBuffer: out->uncompressedSize = compressed ? out->destination.buffer.size : 0; break;
    default: out->uncompressedSize = compressed ? request->uncompressedSize : 0; break;
    }
    return kResultOk;
}

// Reads `size` bytes of the request's range into `into` through a high-priority queue, waiting.
Result ReadRangeWaiting(const host::dstorage::Request& base, void* into, uint32_t size)
{
    host::dstorage::Request plain = base;
    plain.options.compressionFormat = host::dstorage::kCompressionNone;
    plain.options.destinationType = DestinationType::kMemory;
    plain.destination.memory = {into, size};
    plain.uncompressedSize = size;
    return GetDirectStorageManager()->EnqueueAndWait(plain, 1);
}

}  // namespace

void StorageReadRequest::SetMemoryDestination(void* memory, uint32_t bytes)
{
    destinationKind = kReadToMemory;
    destination.memory = {memory, bytes};
    gpuObject = nullptr;
}

void StorageReadRequest::SetBufferDestination(host::gpu::Resource* buffer, uint32_t bytes)
{
    destinationKind = kReadToBuffer;
    gpuObject = buffer;
    destination.buffer = {GetCpuCopyFlag() ? nullptr : buffer, 0, bytes};
}

void StorageReadRequest::SetTextureRegionDestination(host::gpu::Resource* texture, uint32_t mip)
{
    destinationKind = kReadToTextureRegion;
    gpuObject = texture;
    const host::gpu::ResourceDesc& desc = texture->GetDesc();
    destination.region.resource = GetCpuCopyFlag() ? nullptr : texture;
    destination.region.subresource = mip;
    destination.region.box = {0, 0, 0, std::max<uint32_t>(1, static_cast<uint32_t>(desc.width >> mip)),
                              std::max<uint32_t>(1, desc.height >> mip), 1};
}

void StorageReadRequest::FreeStaging()
{
    if (staging) FreePathMemory(staging, stagingSize, stagingAllocator);
    staging = nullptr;
    stagingSize = 0;
    stagingAllocator = nullptr;
}

Result StorageReadRequest::BuildFileRequest(host::dstorage::Request* out, StorageReadRequest* request,
                                            host::dstorage::File* file, uint64_t base)
{
    if (out == nullptr || request == nullptr) return kStorageBadArgument;
    *out = host::dstorage::Request();
    out->options.compressionFormat = request->compression;
    out->options.sourceType = host::dstorage::SourceType::kFile;
    out->source.file = {file, base + request->offset, request->size};
    Result r = FillDestination(out, request);
    if (Failed(r)) {
        request->FreeStaging();
        return r == kStorageOutOfMemory ? Report("StorageReadRequest::BuildFileRequest", r) : r;
    }
    DirectStorageManager* manager = GetDirectStorageManager();
    if (manager == nullptr) return 0;

    const bool compressed = request->compression != 0;
    const uint64_t sourceSize = request->size;
    if (!(compressed && out->uncompressedSize == 0) && sourceSize != 0 && sourceSize != 0xFFFFFFFFu) {
        const uint64_t staged = compressed ? std::max<uint64_t>(sourceSize, out->uncompressedSize) : sourceSize;
        if (staged <= manager->StagingBufferSize()) return 0;
        const DestinationType type = out->options.destinationType;
        if (!compressed && (type == DestinationType::kMemory || type == DestinationType::kBuffer)) return 0;  // split
    }

    // Too large for the queues' staging buffer: the CPU reads and places it.
    if (compressed) {
        if (request->compression != host::dstorage::kCompressionGDeflate) {
            request->FreeStaging();
            return kStorageBadArgument;
        }
        if (request->uncompressedSize == 0 && out->uncompressedSize == 0) return kStorageEmptyFile;
        const uint64_t decodedSize = request->IsGpuDestination() ? request->uncompressedSize : out->uncompressedSize;
        Allocator* allocator = GetPathAllocator();
        auto* stored = static_cast<uint8_t*>(AllocatePathMemory(sourceSize, allocator, 16));
        if (stored == nullptr) return Report("StorageReadRequest::BuildFileRequest", kStorageOutOfMemory);
        r = ReadRangeWaiting(*out, stored, request->size);
        // A memory destination takes the decoded bytes straight; GPU kinds go through staging.
        void* target = out->destination.memory.buffer;
        if (Succeeded(r) && request->IsGpuDestination()) {
            if (request->staging == nullptr || request->stagingSize < decodedSize) r = AllocateStaging(request, decodedSize);
            target = request->staging;
        }
        if (Succeeded(r) && !DecodeGDeflate(target, decodedSize, stored, sourceSize)) r = kStorageBadArgument;
        FreePathMemory(stored, sourceSize, allocator);
        if (Succeeded(r)) r = CopyStagedToGpu(request);
        if (Failed(r)) {
            request->FreeStaging();
            return Report("StorageReadRequest::BuildFileRequest", r);
        }
        return 1;
    }
    // Uncompressed into a texture kind, or an unusable source size.
    if (sourceSize == 0 || sourceSize == 0xFFFFFFFFu) {
        request->FreeStaging();
        return Report("StorageReadRequest::BuildFileRequest", kStorageBadArgument);
    }
    if (request->staging == nullptr || request->stagingSize < sourceSize) r = AllocateStaging(request, sourceSize);
    if (Succeeded(r)) r = ReadRangeWaiting(*out, request->staging, request->size);
    if (Succeeded(r)) r = CopyStagedToGpu(request);
    if (Failed(r)) {
        request->FreeStaging();
        return Report("StorageReadRequest::BuildFileRequest", r);
    }
    return 1;
}

Result StorageReadRequest::BuildMemoryRequest(host::dstorage::Request* out, StorageReadRequest* request,
                                              const void* source)
{
    if (out == nullptr || request == nullptr || source == nullptr) return kStorageBadArgument;
    *out = host::dstorage::Request();
    out->options.compressionFormat = request->compression;
    out->options.sourceType = host::dstorage::SourceType::kMemory;
    out->source.memory = {source, request->size};
    const Result r = FillDestination(out, request);
    if (Failed(r)) request->FreeStaging();
    return r;
}

Result StorageReadRequest::CopyStagedToGpu(StorageReadRequest* request)
{
    if (request->destinationKind == kReadToMemory || request->staging == nullptr) return kResultOk;
    const int32_t copied = CopyIntoGpuResource(request->staging, request->destinationKind, request->destination,
                                               request->gpuObject);
    request->FreeStaging();
    return copied == 0 ? kResultOk : kStorageBadArgument;
}

int32_t CopyIntoGpuResource(const void* data, uint64_t kind, const host::dstorage::Destination& destination,
                            host::gpu::Resource* object)
{
    if (data == nullptr || object == nullptr || kind == kReadToMemory || kind > kReadToTiles) return -1;
    // The destination as the CPU writes it: the GPU object, whatever the request's native slot
    // holds (none when direct destinations are off).
    host::dstorage::Destination target = destination;
    const auto type = static_cast<DestinationType>(kind);
    switch (type) {
    case DestinationType::kBuffer: target.buffer.resource = object; break;
    case DestinationType::kTextureRegion: target.region.resource = object; break;
    case DestinationType::kMultipleSubresources: target.subresources.resource = object; break;
    case DestinationType::kTiles: target.tiles.resource = object; break;
    default: return -1;
    }
    const uint64_t size = host::dstorage::GpuDestinationSize(type, target);
    if (size == 0) return -1;
    return host::gpu::Failed(host::dstorage::WriteToGpuDestination(type, target, data, size)) ? -1 : 0;
}

Result SubmitStorageReads(StorageReadRequest* requests, uint32_t count)
{
    Result last = kResultOk;
    if (!StorageQueuesInUse()) {
        for (uint32_t i = 0; i < count; ++i) {
            StorageReadRequest& request = requests[i];
            if (request.reader == nullptr) {
                Report("SubmitStorageReads", kStorageBadArgument);
                continue;
            }
            host::dstorage::Request built;
            const Result answer = StorageReadRequest::BuildFileRequest(&built, &request, nullptr, request.reader->DataOffset());
            if (Failed(answer)) {
                Report("SubmitStorageReads", answer);
                continue;
            }
            if (answer == 1) continue;
            const host::dstorage::Destination::Memory into = built.destination.memory;
            uint64_t position = built.source.file.offset;
            Result r = kResultOk;
            if (request.compression != 0) {
                Allocator* allocator = GetPathAllocator();
                auto* stored = static_cast<uint8_t*>(AllocatePathMemory(request.size, allocator, 16));
                if (stored == nullptr) return Report("SubmitStorageReads", kStorageOutOfMemory);
                r = request.reader->ReadStored(stored, request.size, &position);
                if (Succeeded(r) && !DecodeGDeflate(into.buffer, into.size, stored, request.size)) r = kStorageBadArgument;
                FreePathMemory(stored, request.size, allocator);
            } else {
                if (into.size < request.size) r = kStorageBadArgument;
                else r = request.reader->ReadStored(into.buffer, request.size, &position);
            }
            if (Failed(r)) return Report("SubmitStorageReads", r);
        }
    } else {
        DirectStorageManager* manager = GetDirectStorageManager();
        Result remembered = kResultOk;
        bool enqueued = false;
        for (uint32_t i = 0; i < count; ++i) {
            StorageReadRequest& request = requests[i];
            if (request.reader == nullptr) {
                remembered = Report("SubmitStorageReads", kStorageBadArgument);
                continue;
            }
            host::dstorage::Request built;
            const Result answer = StorageReadRequest::BuildFileRequest(&built, &request, request.reader->QueueFile(),
                                                                       request.reader->DataOffset());
            if (Failed(answer)) {
                remembered = Report("SubmitStorageReads", answer);
                continue;
            }
            if (answer == 1) continue;
            const Result r = manager->Enqueue(built, request.reader->QueueKindForRequests());
            if (Failed(r)) remembered = r;
            else enqueued = true;
        }
        if (enqueued) {
            const Result r = manager->SubmitAndWait();
            if (Failed(r) && Succeeded(remembered)) remembered = r;
        }
        if (Failed(remembered)) last = remembered;
    }
    if (ReadsThroughCpu()) {
        for (uint32_t i = 0; i < count; ++i) {
            const Result r = StorageReadRequest::CopyStagedToGpu(&requests[i]);
            if (Failed(r)) last = Report("SubmitStorageReads", r);
        }
    }
    return last;
}
