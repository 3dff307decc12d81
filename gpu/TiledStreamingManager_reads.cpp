// The tiled streaming manager's read requests: queued by the read request callback during a
// pass, read as one batch on the device's background job pool, completed before the next pass.
#include "gpu/TiledStreamingManager.h"

#include "data/storage/FileReader.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/StreamedTextureRecord.h"
#include "gpu/object/GpuResource.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

StreamedTextureRecord* RecordOf(GpuResource* texture)
{
    if (texture == nullptr || texture->Kind() != GpuObjectKind::kTexture || texture->Implementation() == nullptr)
        return nullptr;
    return static_cast<GpuTextureImpl*>(texture->Implementation())->StreamedRecord();
}

}  // namespace

bool TiledStreamingManager::QueueRead(GpuResource* texture, const char* path, const StorageReadRequest& request)
{
    return QueueRead(RecordOf(texture), texture, path, request);
}

bool TiledStreamingManager::QueueRead(StreamedTextureRecord* record, GpuResource* texture, const char* path,
                                      const StorageReadRequest& request)
{
    if (m_requests == nullptr || path == nullptr || m_pendingCount >= kRequestCount)
        return false;
    ReadEntry& entry = m_requests[m_pendingCount];
    const size_t length = std::strlen(path) + 1;
    if (length > entry.pathCapacity) {
        std::unique_ptr<char[]> grown(new (std::nothrow) char[length]);
        if (grown == nullptr)
            return false;
        entry.path = std::move(grown);
        entry.pathCapacity = static_cast<uint32_t>(length);
    }
    std::memcpy(entry.path.get(), path, length);
    if (texture != nullptr)
        texture->AddRef();
    entry.texture = texture;
    entry.record = record;
    entry.failed = false;
    entry.request = request;
    ++m_pendingCount;
    return true;
}

void TiledStreamingManager::ReadBatch()
{
    const uint32_t count = m_pendingCount;
    std::vector<StorageReadRequest> requests;
    std::vector<FileReader*> readers;
    std::vector<ReadEntry*> built;
    try {
        requests.reserve(count);
        readers.reserve(count);
        built.reserve(count);
    } catch (const std::bad_alloc&) {
        for (uint32_t i = 0; i < count; ++i)
            m_requests[i].failed = true;
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        ReadEntry& entry = m_requests[i];
        if (m_readSubmit) {
            entry.failed = m_readSubmit(entry.path.get(), &entry.request) < 0;
            continue;
        }
        FileReader* reader = nullptr;
        if (CreateFileReader(&reader) < 0 || reader == nullptr) {
            entry.failed = true;
            continue;
        }
        if (reader->Open(entry.path.get(), StorageOpenMode::Read) < 0) {
            DestroyFileReader(reader);
            entry.failed = true;
            continue;
        }
        requests.push_back(entry.request);
        requests.back().reader = &reader->File();
        readers.push_back(reader);
        built.push_back(&entry);
    }
    if (!requests.empty() && SubmitStorageReads(requests.data(), static_cast<uint32_t>(requests.size())) < 0)
        for (ReadEntry* entry : built)
            entry->failed = true;
    for (FileReader* reader : readers)
        DestroyFileReader(reader);
}

void TiledStreamingManager::CompleteReads()
{
    for (uint32_t i = 0; i < m_pendingCount; ++i) {
        ReadEntry& entry = m_requests[i];
        if (StreamedTextureRecord* record = entry.record) {
            if (entry.failed) {
                record->SetState(StreamedTextureRecord::kStateMapped);
            } else {
                const uint32_t index = record->Index();
                std::atomic_ref<uint64_t>(m_loadingBits.Words()[index / 64]).fetch_and(~(uint64_t{1} << (index % 64)));
                record->SetState(StreamedTextureRecord::kStateRead);
            }
        }
        if (entry.texture != nullptr)
            entry.texture->Release();
        entry.texture = nullptr;
        entry.record = nullptr;
    }
    m_pendingCount = 0;
}
