#include "data/storage/StorageFile.h"

#include "data/path/FileHelpers.h"
#include "data/path/PathMemory.h"
#include "data/storage/DirectStorageManager.h"
#include "data/storage/PackFormat.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageReport.h"
#include "data/storage/StorageResults.h"
#include "data/storage/StorageSystem.h"
#include "data/storage/StorageCodec.h"
#include "host/dstorage/File.h"
#include "host/file/FileError.h"
#include "host/file/FileSystem.h"

#include <cstring>
#include <thread>

namespace {

// Damaged stored data: the request cannot be served.
constexpr Result kStorageDamaged = kStorageBadArgument;

// Scratch blocks live within one call; staging blocks remember their allocator.
uint8_t* AllocateScratch(uint64_t size, Allocator* allocator)
{
    return static_cast<uint8_t*>(AllocatePathMemory(size, allocator, 8));
}

}  // namespace

StorageFile::~StorageFile()
{
    ReleaseChunk();
    FreeStaging();
    Close();
}

Result StorageFile::ReportFailure(const char* context, Result code) { return Report(context, code); }

void StorageFile::DecideAccess()
{
    if (m_access != StorageAccess::Decide) return;
    StorageSystem* storage = StorageSystem::Get();
    const bool direct = storage && storage->DirectStorageInUse() && GetDirectStorageManager() != nullptr;
    m_access = direct ? StorageAccess::DirectStorage : StorageAccess::Win32;
}

void StorageFile::SetPackMember(StoragePack* pack, const PackEntry* entry, uint64_t size, uint64_t dataOffset)
{
    m_pack = pack;
    m_entry = entry;
    m_size = size;
    m_dataOffset = dataOffset;
}

void StorageFile::ClearPackMember()
{
    m_pack = nullptr;
    m_entry = nullptr;
    m_dataOffset = 0;
}

Result StorageFile::Open(const char* name, StorageOpenMode mode)
{
    if (mode == StorageOpenMode::Read) DecideAccess();
    else if (m_access == StorageAccess::Decide) m_access = StorageAccess::Win32;
    if (m_access == StorageAccess::Win32) {
        Result r = OpenWin32(name, mode);
        if (Succeeded(r) && m_pack == nullptr && mode == StorageOpenMode::Read) r = QuerySize();
        return r;
    }
    if (m_access == StorageAccess::DirectStorage) {
        if (name == nullptr || mode != StorageOpenMode::Read) return Report("StorageFile::Open", kStorageBadArgument);
        DirectStorageManager* manager = GetDirectStorageManager();
        if (manager == nullptr) return Report("StorageFile::Open", kStorageNoFactory);
        if (m_queueFile) {
            m_queueFile->Release();
            m_queueFile = nullptr;
        }
        Result r = manager->OpenFile(name, &m_queueFile);
        if (Succeeded(r) && m_pack == nullptr) r = QuerySize();
        return r;
    }
    return Report("StorageFile::Open", kStorageBadAccessMode);
}

Result StorageFile::OpenWin32(const char* name, StorageOpenMode mode)
{
    if (name == nullptr) return kStorageBadArgument;
    uint32_t flags = m_randomAccess ? host::kFileRandomAccess : host::kFileSequential;
    if (m_overlapped) flags |= host::kFileOverlapped;
    uint32_t access;
    uint32_t share;
    host::FileCreation creation;
    switch (mode) {
    case StorageOpenMode::Read:
        access = host::kAccessRead;
        share = host::kShareRead | host::kShareWrite | host::kShareDelete;
        creation = host::FileCreation::OpenExisting;
        break;
    case StorageOpenMode::Write:
        access = host::kAccessWrite;
        share = host::kShareRead;
        creation = host::FileCreation::CreateAlways;
        flags |= host::kFileWriteThrough;
        break;
    case StorageOpenMode::ReadWrite:
        access = host::kAccessReadWrite;
        share = host::kShareRead;
        creation = host::FileCreation::OpenAlways;
        flags |= host::kFileWriteThrough;
        break;
    default: return kStorageBadArgument;
    }
    if (m_handle != host::kInvalidFile) Close();
    m_handle = CreateFileRetrying(name, access, share, creation, flags);
    if (m_handle == host::kInvalidFile) return SystemErrorResult(host::GetLastFileError());
    m_sharedHandle = false;
    return kResultOk;
}

Result StorageFile::OpenOverlapped(const char* name)
{
    m_overlapped = true;
    if (IsOpen()) return kResultOk;
    return OpenWin32(name, StorageOpenMode::Read);
}

Result StorageFile::OpenForRead(const char* name)
{
    if (IsOpen()) return kResultOk;
    if (name == nullptr) return Report("StorageFile::OpenForRead", kStorageBadArgument);
    Close();
    m_overlapped = true;
    StorageSystem* storage = StorageSystem::Get();
    StoragePack* pack = nullptr;
    if (const PackEntry* entry = storage ? storage->FindInPacks(name, &pack) : nullptr) {
        SetPackMember(pack, entry, entry->fileSize, entry->dataOffset);
        return pack->OpenMember(this);
    }
    ClearPackMember();
    Result r = OpenWin32(name, StorageOpenMode::Read);
    if (Succeeded(r)) r = QuerySize();
    return r;
}

Result StorageFile::ShareHandle(const StorageFile& other)
{
    if (IsOpen()) return kResultOk;
    if (!other.IsOpen()) return kStorageNotOpen;
    if (other.m_access == StorageAccess::DirectStorage) return kStorageBadAccessMode;
    m_size = other.m_size;
    m_pack = other.m_pack;
    m_dataOffset = other.m_dataOffset;
    m_entry = other.m_entry;
    m_handle = other.m_handle;
    m_sharedHandle = true;  // the source owns the handle and closes it
    m_overlapped = other.m_overlapped;
    m_randomAccess = other.m_randomAccess;
    m_queueKind = other.m_queueKind;
    m_access = other.m_access;
    m_openOnLookup = other.m_openOnLookup;
    return kResultOk;
}

Result StorageFile::UseSharedHandle(host::FileHandle handle)
{
    if (handle == host::kInvalidFile) return kStorageBadArgument;
    if (m_handle != host::kInvalidFile) Close();
    m_handle = handle;
    m_sharedHandle = true;
    return kResultOk;
}

Result StorageFile::Close()
{
    if (m_queueFile) {
        m_queueFile->Release();
        m_queueFile = nullptr;
    }
    if (m_handle == host::kInvalidFile) return kResultOk;
    // An overlapped read still in flight writes into our buffers: let it land first.
    if (m_async.state.load() == 1) {
        size_t ignored;
        host::GetAsyncReadResult(&m_async, &ignored, true);
    }
    Result r = kResultOk;
    if (!m_sharedHandle && !host::CloseFile(m_handle)) r = SystemErrorResult(host::GetLastFileError());
    m_handle = host::kInvalidFile;
    m_sharedHandle = false;
    return r;
}

Result StorageFile::QuerySize()
{
    if (m_access == StorageAccess::DirectStorage && m_queueFile) {
        uint64_t size = 0;
        const host::dstorage::HResult hr = m_queueFile->GetSize(&size);
        if (host::gpu::Failed(hr)) return hr;
        m_size = size;
        return kResultOk;
    }
    if (m_handle == host::kInvalidFile) {
        m_size = 0;
        return kResultOk;
    }
    uint64_t size = 0;
    if (!host::GetFileSizeOf(m_handle, &size)) return SystemErrorResult(host::GetLastFileError());
    m_size = size;
    return kResultOk;
}

void StorageFile::FreeStaging()
{
    if (m_staging) FreePathMemory(m_staging, m_stagingSize, m_stagingAllocator);
    m_staging = nullptr;
    m_stagingSize = 0;
    if (m_ownsTarget && m_target) FreePathMemory(m_target, m_targetSize, m_targetAllocator);
    if (m_ownsTarget) m_target = nullptr;
    m_ownsTarget = false;
}

void StorageFile::ReleaseChunk()
{
    if (!m_holdsChunk || m_pack == nullptr || m_entry == nullptr) return;
    const PackChunkEntry* chunk = m_pack->ChunkOf(m_entry);
    if (chunk) {
        if (m_claimedChunk) m_pack->AbandonChunk(chunk->index);
        m_pack->ReleaseChunkUse(chunk->index);
    }
    m_holdsChunk = false;
    m_claimedChunk = false;
    m_planned = false;
}

Result StorageFile::DecompressInto(void* destination, uint64_t size, const uint8_t* stored, uint64_t storedSize)
{
    if (!DecodeGDeflate(destination, size, stored, storedSize)) return Report("StorageFile::FinishRead", kStorageDamaged);
    return kResultOk;
}

Result StorageFile::PlanRead(void* destination, uint64_t count, uint64_t offset, uint64_t* filePosition, int* answer)
{
    *answer = 0;
    if (m_pack == nullptr || m_entry == nullptr) return kStorageBadArgument;
    const PackEntry* e = m_entry;
    uint64_t stored = 0;
    switch (e->storageKind) {
    case kPackStorageStream:
        stored = e->storedSize;
        *filePosition = e->dataOffset;
        break;
    case kPackStorageBlocks: {
        const uint64_t b = m_pack->BlockSize(e);
        m_firstBlock = static_cast<uint32_t>(offset / b);
        m_lastBlock = static_cast<uint32_t>((offset + count - 1) / b);
        uint64_t begin = 0, end = 0, ignored = 0;
        m_pack->BlockStoredRange(e, m_firstBlock, &begin, &ignored);
        m_pack->BlockStoredRange(e, m_lastBlock, &ignored, &end);
        stored = end - begin;
        *filePosition = e->dataOffset + begin;
        break;
    }
    case kPackStorageChunk: {
        const PackChunkEntry* chunk = m_pack->ChunkOf(e);
        if (chunk == nullptr) return kStorageBadArgument;
        stored = chunk->storedSize;
        *filePosition = chunk->fileOffset;
        break;
    }
    default: return kStorageBadArgument;
    }
    m_planDestination = destination;
    m_planCount = count;
    m_planOffset = offset;
    m_storedBytes = stored;
    m_target = nullptr;
    m_targetSize = 0;
    m_planned = true;

    if (e->storageKind != kPackStorageChunk && m_access == StorageAccess::DirectStorage) {
        // The device decodes into the target: the destination itself for a whole read.
        uint64_t span = e->fileSize;
        if (e->storageKind == kPackStorageBlocks) {
            span = 0;
            for (uint32_t i = m_firstBlock; i <= m_lastBlock; ++i) span += m_pack->BlockDataSize(e, i);
        }
        m_targetSize = span;
        if (offset == 0 && count == e->fileSize) {
            m_target = static_cast<uint8_t*>(destination);
            return kResultOk;
        }
        m_targetAllocator = GetPathAllocator();
        m_target = AllocateScratch(span, m_targetAllocator);
        if (m_target == nullptr) return kStorageOutOfMemory;
        m_ownsTarget = true;
        return kResultOk;
    }
    if (e->storageKind != kPackStorageChunk) {
        FreeStaging();
        m_stagingAllocator = GetPathAllocator();
        m_staging = AllocateScratch(stored, m_stagingAllocator);
        if (m_staging == nullptr && stored != 0) return kStorageOutOfMemory;
        m_stagingSize = stored;
        return kResultOk;
    }
    const PackChunkEntry* chunk = m_pack->ChunkOf(e);
    uint8_t* data = nullptr;
    m_holdsChunk = true;
    m_claimedChunk = m_pack->AcquireChunk(chunk->index, &data);
    m_target = data;
    m_targetSize = chunk->decompressedSize;
    if (m_claimedChunk) {
        if (data == nullptr) return kStorageOutOfMemory;
        if (m_access == StorageAccess::DirectStorage) return kResultOk;  // the device decodes into the chunk
        FreeStaging();
        m_stagingAllocator = GetPathAllocator();
        m_staging = AllocateScratch(stored, m_stagingAllocator);
        if (m_staging == nullptr && stored != 0) return kStorageOutOfMemory;
        m_stagingSize = stored;
        return kResultOk;
    }
    *answer = m_pack->ChunkStateOf(chunk->index) == kChunkInUse ? 3 : 1;
    m_pending = *answer == 3 ? StoragePending::FromCache : StoragePending::WaitingForChunk;
    return kResultOk;
}

Result StorageFile::FinishRead()
{
    if (!m_planned) return kResultOk;
    m_planned = false;
    const PackEntry* e = m_entry;
    Result r = kResultOk;
    auto* destination = static_cast<uint8_t*>(m_planDestination);
    const bool chunked = e && e->compression != kPackCompressionNone && e->storageKind == kPackStorageChunk;
    if (m_target != nullptr && m_target == destination && !chunked) {
        m_target = nullptr;  // decoded in place by the device
        FreeStaging();
        return kResultOk;
    }
    if (e == nullptr || e->compression == kPackCompressionNone) {
        // A loader's compressed request read in the plain-file mode: its stored bytes wait in
        // the staging block.
        if (m_staging && m_access != StorageAccess::DirectStorage)
            r = DecompressInto(destination, m_planCount, m_staging, m_storedBytes);
    } else if (m_staging == nullptr && m_target != nullptr && e->storageKind != kPackStorageChunk) {
        // Partial read through the queues: the target holds the decoded span.
        const uint64_t from = e->storageKind == kPackStorageBlocks ? m_planOffset % m_pack->BlockSize(e) : m_planOffset;
        if (from + m_planCount > m_targetSize) r = kStorageDamaged;
        else std::memcpy(destination, m_target + from, m_planCount);
    } else if (e->storageKind == kPackStorageStream) {
        const bool whole = m_planOffset == 0 && m_planCount == e->fileSize;
        if (whole) {
            r = DecompressInto(destination, e->fileSize, m_staging, m_storedBytes);
        } else {
            Allocator* allocator = GetPathAllocator();
            uint8_t* all = AllocateScratch(e->fileSize, allocator);
            if (all == nullptr) r = kStorageOutOfMemory;
            else r = DecompressInto(all, e->fileSize, m_staging, m_storedBytes);
            if (Succeeded(r)) std::memcpy(destination, all + m_planOffset, m_planCount);
            if (all) FreePathMemory(all, e->fileSize, allocator);
        }
    } else if (e->storageKind == kPackStorageBlocks) {
        const uint64_t b = m_pack->BlockSize(e);
        uint64_t firstBegin = 0, ignored = 0;
        m_pack->BlockStoredRange(e, m_firstBlock, &firstBegin, &ignored);
        const bool whole = m_planOffset == 0 && m_planCount == e->fileSize;
        Allocator* allocator = GetPathAllocator();
        uint8_t* one = whole ? nullptr : AllocateScratch(b, allocator);
        if (!whole && one == nullptr) r = kStorageOutOfMemory;
        uint64_t placed = 0;
        for (uint32_t i = m_firstBlock; i <= m_lastBlock && Succeeded(r); ++i) {
            uint64_t begin = 0, end = 0;
            m_pack->BlockStoredRange(e, i, &begin, &end);
            const uint64_t size = m_pack->BlockDataSize(e, i);
            const uint8_t* stored = m_staging + (begin - firstBegin);
            if (whole) {
                r = DecompressInto(destination + placed, size, stored, end - begin);
                placed += size;
            } else {
                r = DecompressInto(one, size, stored, end - begin);
                const uint64_t from = i == m_firstBlock ? m_planOffset % b : 0;
                const uint64_t take = std::min<uint64_t>(size - from, m_planCount - placed);
                if (Succeeded(r)) std::memcpy(destination + placed, one + from, take);
                placed += take;
            }
        }
        if (one) FreePathMemory(one, b, allocator);
    } else if (e->storageKind == kPackStorageChunk) {
        const PackChunkEntry* chunk = m_pack->ChunkOf(e);
        if (m_staging && m_claimedChunk) {
            r = DecompressInto(m_target, chunk->decompressedSize, m_staging, m_storedBytes);
            if (Failed(r)) {
                FreeStaging();
                ReleaseChunk();
                return r;
            }
        }
        r = m_pack->CopyFromChunk(this, destination, m_planCount, m_planOffset);
        m_claimedChunk = false;
        m_holdsChunk = false;
    }
    FreeStaging();
    m_target = nullptr;
    return r;
}

Result StorageFile::Read(void* destination, uint64_t count, uint64_t offset, bool wait)
{
    if (offset > m_size) return Report("StorageFile::Read", kStorageOffsetBeyondEnd);
    if (count > m_size - offset) count = m_size - offset;
    if (count == 0) return kResultOk;
    if (destination == nullptr) return Report("StorageFile::Read", kStorageBadArgument);
    if (m_access == StorageAccess::DirectStorage) return ReadThroughQueues(destination, count, offset, wait);
    if (m_handle == host::kInvalidFile) return Report("StorageFile::Read", kStorageNotOpen);
    BeginRead(wait, false, 0);

    void* into = destination;
    uint64_t bytes = count;
    uint64_t position = offset + (m_pack ? m_dataOffset : 0);
    if (m_pack && m_entry && m_entry->compression != kPackCompressionNone) {
        int answer = 0;
        Result r = PlanRead(destination, count, offset, &position, &answer);
        if (Failed(r)) {
            ReleaseChunk();
            FreeStaging();
            return Report("StorageFile::Read", r);
        }
        if (answer == 1) return wait ? WaitForChunkThenFinish() : kResultOk;
        if (answer == 3) {
            Close();  // the bytes come from the cache
            return FinishRead();
        }
        into = m_staging;
        bytes = m_storedBytes;
    }
    if (!wait) {
        m_async.file = m_handle;
        m_async.buffer = into;
        m_async.size = bytes;
        m_async.offset = position;
        if (!host::StartAsyncRead(&m_async) && host::GetLastFileError() != host::kErrorIoPending) {
            const Result r = SystemErrorResult(host::GetLastFileError());
            ReleaseChunk();
            FreeStaging();
            return Report("StorageFile::Read", r);
        }
        return kResultOk;
    }
    size_t got = 0;
    if (!host::ReadFileAt(m_handle, into, bytes, position, &got) || got != bytes) {
        const Result r = SystemErrorResult(got != bytes ? host::kErrorHandleEof : host::GetLastFileError());
        ReleaseChunk();
        FreeStaging();
        return Report("StorageFile::Read", r);
    }
    m_transferred = static_cast<uint32_t>(got);
    return FinishRead();
}

Result StorageFile::WaitForChunkThenFinish()
{
    const uint32_t chunk = m_pack->ChunkOf(m_entry)->index;
    for (;;) {
        const uint32_t state = m_pack->ChunkStateOf(chunk);
        if (state == kChunkInUse) break;
        if (state == kChunkEmpty) {  // the loading reader failed
            ReleaseChunk();
            return Report("StorageFile::Read", kStorageDamaged);
        }
        std::this_thread::yield();
    }
    return FinishRead();
}

bool StorageFile::Poll(Result* result)
{
    *result = kResultOk;
    if (m_pending == StoragePending::WaitingForChunk) {
        const uint32_t chunk = m_pack->ChunkOf(m_entry)->index;
        const uint32_t state = m_pack->ChunkStateOf(chunk);
        if (state == kChunkEmpty) {
            ReleaseChunk();
            *result = kStorageDamaged;
            return true;
        }
        if (state != kChunkInUse) return false;
        *result = FinishRead();
        return true;
    }
    if (m_pending == StoragePending::FromCache) return true;
    if (m_access == StorageAccess::DirectStorage) return PollQueueRead(result);
    if (m_handle == host::kInvalidFile || m_async.state.load() == 0) return true;
    size_t got = 0;
    if (!host::GetAsyncReadResult(&m_async, &got, false)) {
        const uint32_t error = host::GetLastFileError();
        if (error == host::kErrorIoIncomplete || error == host::kErrorIoPending) return false;
        ReleaseChunk();
        FreeStaging();
        *result = SystemErrorResult(error);
        return true;
    }
    m_transferred = static_cast<uint32_t>(got);
    if (got != m_async.size) {
        ReleaseChunk();
        FreeStaging();
        *result = SystemErrorResult(host::kErrorHandleEof);
        return true;
    }
    *result = FinishRead();
    return true;
}

Result StorageFile::ReadWin32(void* destination, uint64_t count, uint64_t* position)
{
    if (destination == nullptr) return kStorageBadArgument;
    if (m_handle == host::kInvalidFile) return kStorageNoHandle;
    if (count == 0) return kResultOk;
    size_t got = 0;
    if (!host::ReadFileAt(m_handle, destination, count, *position, &got)) return SystemErrorResult(host::GetLastFileError());
    *position += got;
    return kResultOk;
}

Result StorageFile::ReadAt(void* destination, uint64_t count, uint64_t* position)
{
    if (m_pack && m_entry && m_entry->compression != kPackCompressionNone) {
        if (m_entry->storageKind == kPackStorageChunk)
            return m_pack->ReadMember(this, destination, *position, count, m_entry);
        const uint64_t memberOffset = *position > m_dataOffset ? *position - m_dataOffset : 0;
        if (memberOffset > m_size) return kStorageOffsetBeyondEnd;
        if (count > m_size - memberOffset) count = m_size - memberOffset;
        if (count == 0) return kResultOk;
        uint64_t filePosition = 0;
        int answer = 0;
        Result r = PlanRead(destination, count, memberOffset, &filePosition, &answer);
        if (Succeeded(r) && m_access == StorageAccess::DirectStorage) r = TransferPlanned(true);
        else if (Succeeded(r)) r = ReadStored(m_staging, m_storedBytes, &filePosition);
        if (Succeeded(r)) r = FinishRead();
        if (Failed(r)) {
            m_planned = false;
            ReleaseChunk();
            FreeStaging();
            return r;
        }
        *position += count;
        return kResultOk;
    }
    if (m_access == StorageAccess::DirectStorage) return ReadDirectStorage(destination, count, position);
    const uint64_t start = *position;
    const Result r = ReadWin32(destination, count, position);
    if (Succeeded(r) && m_pack && *position - start != count) return SystemErrorResult(host::kErrorHandleEof);
    return r;
}

Result StorageFile::WriteAt(const void* data, uint64_t count, uint64_t* position)
{
    if (m_access == StorageAccess::DirectStorage) return kStorageBadAccessMode;
    if (data == nullptr || count == 0) return kStorageBadArgument;
    if (m_handle == host::kInvalidFile) return kStorageNoHandle;
    size_t written = 0;
    if (!host::WriteFileAt(m_handle, data, count, *position, &written)) {
        *position += written;
        return SystemErrorResult(host::GetLastFileError());
    }
    *position += written;
    return kResultOk;
}

bool LocateFile(const char* name, StorageFile* file)
{
    if (name == nullptr) return false;
    const uint32_t attributes = host::GetPathAttributes(name);
    if (attributes == host::kInvalidAttributes || (attributes & host::kAttributeDirectory)) return false;
    if (file == nullptr) return true;
    file->ClearPackMember();
    if (file->OpenOnLookup()) {
        if (file->Access() == StorageAccess::Decide) {
            StorageSystem* storage = StorageSystem::Get();
            const bool direct = storage && storage->DirectStorageInUse() && GetDirectStorageManager();
            file->SetAccess(direct ? StorageAccess::DirectStorage : StorageAccess::Win32);
        }
        const Result r = file->Access() == StorageAccess::DirectStorage ? file->Open(name, StorageOpenMode::Read)
                                                                       : file->OpenWin32(name, StorageOpenMode::Read);
        if (Failed(r)) Report("LocateFile", r);
        else file->QuerySize();
    } else {
        StorageFile look;
        if (Succeeded(look.OpenWin32(name, StorageOpenMode::Read))) {
            look.QuerySize();
            file->SetSize(look.Size());
        }
    }
    return true;
}

Result ReadFileRange(const char* name, void* destination, uint64_t count, uint64_t offset)
{
    StorageFile file;
    file.SetQueueKind(1);
    Result r = file.OpenForRead(name);
    if (Failed(r)) return r;
    r = file.Read(destination, count, offset, true);
    file.Close();
    return r;
}
