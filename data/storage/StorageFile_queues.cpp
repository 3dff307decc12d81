// StorageFile's storage-queue access mode: reads as requests on the calling thread's queues,
// the request building for loaders, and the batching used by the pack resources.
#include "data/storage/StorageFile.h"

#include "data/path/PathMemory.h"
#include "data/storage/DirectStorageManager.h"
#include "data/storage/PackFormat.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageReadRequest.h"
#include "data/storage/StorageReport.h"
#include "data/storage/StorageResults.h"
#include "host/dstorage/File.h"
#include "host/dstorage/StorageApi.h"
#include "host/error/ErrorNumbers.h"

namespace {

// Bytes of one request: its source size field holds 32 bits, and all ones means "unusable".
constexpr uint64_t kLargestQueueRead = 0xFFFFFFFEu;

enum class QueueTransfer { EnqueueOnly, Submit, Wait };

}  // namespace

Result StorageFile::UseSharedQueueFile(host::dstorage::File* file)
{
    if (file == nullptr) return kStorageBadArgument;
    file->AddRef();
    if (m_queueFile) m_queueFile->Release();
    m_queueFile = file;
    m_access = StorageAccess::DirectStorage;
    return kResultOk;
}

void StorageFile::CancelRead()
{
    ReleaseChunk();
    FreeStaging();
    m_planned = false;
}

Result StorageFile::ReleaseAfterFailure(const char* context, Result code)
{
    CancelRead();
    return Report(context, code);
}

void StorageFile::BeginRead(bool wait, bool memorySource, uint8_t kind)
{
    m_pending = memorySource ? StoragePending::MemoryBatch : StoragePending::Transfer;
    m_statusIndex = kNoStorageIndex;
    m_queueKind = memorySource ? 2 : kind;
    DirectStorageManager* manager = GetDirectStorageManager();
    if (m_access == StorageAccess::DirectStorage && !wait && manager) m_statusIndex = manager->AcquireStatus(m_queueKind);
}

void StorageFile::BuildRequest(host::dstorage::Request* out, void* destination, uint64_t count, uint64_t offset)
{
    *out = host::dstorage::Request();
    out->options.sourceType = host::dstorage::SourceType::kFile;
    out->options.destinationType = host::dstorage::DestinationType::kMemory;
    out->source.file.file = m_queueFile;
    if (m_pack && m_entry && m_entry->compression != kPackCompressionNone) {
        if (m_entry->compression != kPackCompressionGDeflate) return;
        uint64_t from = 0;
        if (m_entry->storageKind == kPackStorageStream) from = m_entry->dataOffset;
        else if (m_entry->storageKind == kPackStorageChunk && m_target) from = m_pack->ChunkOf(m_entry)->fileOffset;
        else return;
        out->options.compressionFormat = host::dstorage::kCompressionGDeflate;
        out->source.file.offset = from;
        out->source.file.size = static_cast<uint32_t>(m_storedBytes);
        out->destination.memory = {m_target, static_cast<uint32_t>(m_targetSize)};
        out->uncompressedSize = static_cast<uint32_t>(m_targetSize);
        return;
    }
    out->source.file.offset = offset + (m_pack ? m_dataOffset : 0);
    out->source.file.size = static_cast<uint32_t>(count);
    out->destination.memory = {destination, static_cast<uint32_t>(count)};
    out->uncompressedSize = static_cast<uint32_t>(count);
}

Result StorageFile::BuildBlockRequest(host::dstorage::Request* out, uint32_t block, uint64_t* cursor)
{
    if (m_pack == nullptr || m_entry == nullptr || m_entry->compression != kPackCompressionGDeflate ||
        m_entry->storageKind != kPackStorageBlocks || m_target == nullptr)
        return kStorageBadArgument;
    uint64_t begin = 0, end = 0;
    m_pack->BlockStoredRange(m_entry, block, &begin, &end);
    const uint64_t size = m_pack->BlockDataSize(m_entry, block);
    *out = host::dstorage::Request();
    out->options.compressionFormat = host::dstorage::kCompressionGDeflate;
    out->options.sourceType = host::dstorage::SourceType::kFile;
    out->options.destinationType = host::dstorage::DestinationType::kMemory;
    out->source.file = {m_queueFile, m_entry->dataOffset + begin, static_cast<uint32_t>(end - begin)};
    out->destination.memory = {m_target + *cursor, static_cast<uint32_t>(size)};
    out->uncompressedSize = static_cast<uint32_t>(size);
    *cursor += size;
    return kResultOk;
}

// The planned stored bytes of a compressed member onto the thread's queue of the record's kind.
Result StorageFile::TransferPlanned(bool wait)
{
    DirectStorageManager* manager = GetDirectStorageManager();
    if (manager == nullptr) return kStorageNoFactory;
    const uint32_t kind = QueueKindForRequests();
    host::dstorage::Request request;
    if (m_entry->storageKind == kPackStorageBlocks) {
        uint64_t cursor = 0;
        for (uint32_t i = m_firstBlock; i <= m_lastBlock; ++i) {
            Result r = BuildBlockRequest(&request, i, &cursor);
            if (Succeeded(r)) r = manager->Enqueue(request, kind);
            if (Failed(r)) return r;
        }
        return wait ? manager->SubmitAndWait() : kResultOk;
    }
    BuildRequest(&request, nullptr, 0, 0);
    if (request.options.compressionFormat == host::dstorage::kCompressionNone) return kStorageBadArgument;
    return wait ? manager->EnqueueAndWait(request, kind) : manager->EnqueueAndSubmit(request, kind);
}

Result StorageFile::ReadThroughQueues(void* destination, uint64_t count, uint64_t offset, bool wait)
{
    DirectStorageManager* manager = GetDirectStorageManager();
    if (m_queueFile == nullptr || manager == nullptr) return Report("StorageFile::Read", kStorageNotOpen);
    if (count > kLargestQueueRead) return Report("StorageFile::Read", kStorageBadArgument);
    BeginRead(wait, false, 0);
    // The read's own use of the status entry, taken before the submit can complete it.
    if (m_statusIndex != kNoStorageIndex) manager->AddStatusUse(m_statusIndex);
    Result r;
    if (m_pack && m_entry && m_entry->compression != kPackCompressionNone) {
        uint64_t position = 0;
        int answer = 0;
        r = PlanRead(destination, count, offset, &position, &answer);
        if (Failed(r)) return ReleaseAfterFailure("StorageFile::Read", r);
        if (answer == 1) return wait ? WaitForChunkThenFinish() : kResultOk;
        if (answer == 3) {
            Close();  // the bytes come from the cache
            return FinishRead();
        }
        r = TransferPlanned(wait);
        if (Failed(r)) return ReleaseAfterFailure("StorageFile::Read", r);
        return wait ? FinishRead() : kResultOk;
    }
    host::dstorage::Request request;
    BuildRequest(&request, destination, count, offset);
    const uint32_t kind = QueueKindForRequests();
    r = wait ? manager->EnqueueAndWait(request, kind) : manager->EnqueueAndSubmit(request, kind);
    if (Failed(r)) return Report("StorageFile::Read", r);
    return kResultOk;
}

bool StorageFile::PollQueueRead(Result* result)
{
    DirectStorageManager* manager = GetDirectStorageManager();
    if (manager == nullptr || m_statusIndex == kNoStorageIndex) return true;  // nothing outstanding
    if (m_pending == StoragePending::Transfer && m_queueFile == nullptr) return true;
    // The completions of this thread's submits are collected here, so a reader that polls
    // always moves on.
    manager->PollCompletions();
    const StorageStatusEntry& entry = manager->Status(m_statusIndex);
    if (entry.state.load(std::memory_order_acquire) != kStatusComplete) return false;
    const Result r = entry.result.load(std::memory_order_acquire);
    manager->ReleaseStatus(m_statusIndex);
    m_statusIndex = kNoStorageIndex;
    if (m_pending == StoragePending::MemoryBatch) {
        *result = r;
        return true;
    }
    if (Failed(r)) {
        *result = ReleaseAfterFailure("StorageFile::Poll", r);
        return true;
    }
    *result = FinishRead();
    return true;
}

Result StorageFile::EnqueueRead(void* destination, uint64_t count, uint64_t offset)
{
    if (offset > m_size) return Report("StorageFile::EnqueueRead", kStorageOffsetBeyondEnd);
    if (count > m_size - offset) count = m_size - offset;
    if (count == 0) return kResultOk;
    DirectStorageManager* manager = GetDirectStorageManager();
    if (m_queueFile == nullptr || manager == nullptr) return Report("StorageFile::EnqueueRead", kStorageNotOpen);
    if (destination == nullptr || count > kLargestQueueRead) return Report("StorageFile::EnqueueRead", kStorageBadArgument);
    BeginRead(false, false, 0);
    Result r;
    if (m_pack && m_entry && m_entry->compression != kPackCompressionNone) {
        uint64_t position = 0;
        int answer = 0;
        r = PlanRead(destination, count, offset, &position, &answer);
        if (Failed(r)) return ReleaseAfterFailure("StorageFile::EnqueueRead", r);
        if (answer == 1) return kResultOk;  // pending on the chunk another reader loads
        if (answer == 3) {
            r = FinishRead();
            return Failed(r) ? r : 3;
        }
        r = TransferPlanned(false /* enqueue only */);
        if (Failed(r)) return ReleaseAfterFailure("StorageFile::EnqueueRead", r);
    } else {
        host::dstorage::Request request;
        BuildRequest(&request, destination, count, offset);
        r = manager->Enqueue(request, m_queueKind);
        if (Failed(r)) return Report("StorageFile::EnqueueRead", r);
    }
    if (m_statusIndex != kNoStorageIndex) manager->AddStatusUse(m_statusIndex);
    return kResultOk;
}

Result StorageFile::ReadDirectStorage(void* destination, uint64_t count, uint64_t* position)
{
    if (destination == nullptr || count > kLargestQueueRead) return kStorageBadArgument;
    if (m_queueFile == nullptr) return kStorageNoHandle;
    if (count == 0) return kResultOk;
    DirectStorageManager* manager = GetDirectStorageManager();
    if (manager == nullptr) return kStorageNoFactory;
    host::dstorage::Request request;
    request.options.sourceType = host::dstorage::SourceType::kFile;
    request.source.file = {m_queueFile, *position, static_cast<uint32_t>(count)};
    request.destination.memory = {destination, static_cast<uint32_t>(count)};
    request.uncompressedSize = static_cast<uint32_t>(count);
    const Result r = manager->EnqueueAndWait(request, QueueKindForRequests());
    if (Succeeded(r)) *position += count;
    return r;
}

Result StorageFile::ReadStored(void* destination, uint64_t count, uint64_t* position)
{
    if (m_access == StorageAccess::DirectStorage) return ReadDirectStorage(destination, count, position);
    const uint64_t start = *position;
    const Result r = ReadWin32(destination, count, position);
    if (Succeeded(r) && *position - start != count) return SystemErrorResult(host::kErrorHandleEof);
    return r;
}

Result StorageFile::PrepareRequest(host::dstorage::Request* out, StorageReadRequest* request)
{
    if (m_pack && m_entry && m_entry->compression != kPackCompressionNone) return kStorageBadArgument;
    const Result answer = StorageReadRequest::BuildFileRequest(out, request, m_queueFile, m_pack ? m_dataOffset : 0);
    if (Failed(answer) || answer == 1 || m_access == StorageAccess::DirectStorage) return answer;
    if (request->compression != 0) {
        // The caller reads the stored bytes into staging; FinishRead decodes them.
        FreeStaging();
        m_planDestination = out->destination.memory.buffer;
        m_planCount = out->destination.memory.size;
        m_planOffset = 0;
        m_storedBytes = request->size;
        m_stagingAllocator = GetPathAllocator();
        m_staging = static_cast<uint8_t*>(AllocatePathMemory(request->size, m_stagingAllocator, 16));
        if (m_staging == nullptr) return Report("StorageFile::PrepareRequest", kStorageOutOfMemory);
        m_stagingSize = request->size;
        m_target = nullptr;
        m_planned = true;
        out->destination.memory = {m_staging, request->size};
    }
    return kResultOk;
}
