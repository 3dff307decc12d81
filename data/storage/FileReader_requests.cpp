// FileReader's loader requests: StorageReadRequests read through this reader's file.
#include "data/storage/FileReader.h"

#include "data/storage/DirectStorageManager.h"
#include "data/storage/PackFormat.h"
#include "data/storage/StorageReadRequest.h"
#include "data/storage/StorageReport.h"
#include "data/storage/StorageResults.h"

#include <algorithm>

Result FileReader::SubmitRequest(StorageReadRequest* request)
{
    if (request == nullptr) return Report("FileReader::SubmitRequest", kStorageBadArgument);
    DirectStorageManager* manager = GetDirectStorageManager();
    if (m_file.QueueFile() == nullptr || manager == nullptr) return Report("FileReader::SubmitRequest", kStorageNoHandle);
    host::dstorage::Request built;
    const Result answer = StorageReadRequest::BuildFileRequest(&built, request, m_file.QueueFile(), 0);
    if (Failed(answer)) return Report("FileReader::SubmitRequest", answer);
    if (answer == 1) return kResultOk;
    const Result r = manager->EnqueueAndWait(built, m_file.QueueKindForRequests());
    if (Failed(r)) {
        request->FreeStaging();
        return r;
    }
    return StorageReadRequest::CopyStagedToGpu(request);
}

Result FileReader::SubmitBatch(StorageReadRequest* requests, uint32_t count, uint64_t base)
{
    DirectStorageManager* manager = GetDirectStorageManager();
    if (m_file.QueueFile() == nullptr || manager == nullptr) return Report("FileReader::SubmitRequests", kStorageNoHandle);
    Result last = kResultOk;
    bool enqueued = false;
    for (uint32_t i = 0; i < count; ++i) {
        host::dstorage::Request built;
        Result r = StorageReadRequest::BuildFileRequest(&built, &requests[i], m_file.QueueFile(), base);
        if (r == 1) continue;  // the CPU route completed it
        if (Succeeded(r)) r = manager->Enqueue(built, m_file.QueueKindForRequests());
        if (Failed(r)) {
            requests[i].FreeStaging();
            last = Report("FileReader::SubmitRequests", r);
            continue;
        }
        enqueued = true;
    }
    if (enqueued) {
        const Result r = manager->SubmitAndWait();
        if (Failed(r)) last = r;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const Result r = StorageReadRequest::CopyStagedToGpu(&requests[i]);
        if (Failed(r)) last = Report("FileReader::SubmitRequests", r);
    }
    return last;
}

Result FileReader::SubmitRequests(StorageReadRequest* requests, uint32_t count)
{
    return SubmitBatch(requests, count, 0);
}

Result FileReader::SubmitPackedRequests(StorageReadRequest* requests, uint32_t count, const PackEntry* entry)
{
    if (entry == nullptr) return Report("FileReader::SubmitPackedRequests", kStorageBadArgument);
    return SubmitBatch(requests, count, entry->dataOffset);
}

Result FileReader::ReadRequest(StorageReadRequest* request)
{
    if (!m_open) return Report("FileReader::ReadRequest", kStorageNotOpen);
    if (request == nullptr) return Report("FileReader::ReadRequest", kStorageBadArgument);
    Result r;
    if (m_file.Access() == StorageAccess::DirectStorage) {
        StorageReadRequest adjusted = *request;
        if (m_file.Pack() != nullptr) {
            // A member's range lies at its data offset and ends with it.
            if (request->offset > m_file.Size()) return Report("FileReader::ReadRequest", kStorageOffsetBeyondEnd);
            adjusted.offset = request->offset + m_file.DataOffset();
            adjusted.size = static_cast<uint32_t>(std::min<uint64_t>(request->size, m_file.Size() - request->offset));
        }
        r = SubmitRequest(&adjusted);
        request->staging = adjusted.staging;  // taken over, or freed already
        request->stagingSize = adjusted.stagingSize;
        request->stagingAllocator = adjusted.stagingAllocator;
    } else {
        host::dstorage::Request built;
        r = m_file.PrepareRequest(&built, request);
        if (r == 1) {
            r = kResultOk;
        } else if (Succeeded(r)) {
            r = ReadInto(built.destination.memory.buffer, request->size, request->offset);
            if (Succeeded(r)) r = m_file.FinishRead();
            else m_file.CancelRead();
            if (Succeeded(r)) r = StorageReadRequest::CopyStagedToGpu(request);
            else request->FreeStaging();
        }
    }
    if (Succeeded(r)) m_position += request->size;
    return r;
}
