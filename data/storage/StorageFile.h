#pragma once
// StorageFile: the low-level record of one file being read or written, a loose file on disk
// or a member of a mounted pack, with the plan of the read in progress (where the stored bytes
// go, where they are decompressed, what is copied out). Reads of compressed members run in
// three steps: PlanRead, the transfer of the stored bytes, FinishRead.
//
// In the plain-file access mode reads use positional reads, or overlapped requests completed by
// the host I/O thread (Read without wait, then Poll). In the storage-queue access mode they are
// requests on the calling thread's queues (DirectStorageManager), waited for or polled through a
// status entry. Belongs to one thread at a time.
#include "host/file/AsyncRead.h"
#include "host/file/File.h"
#include "platform/core/Result.h"

#include <cstdint>

namespace host::dstorage {
class File;
struct Request;
}  // namespace host::dstorage

class Allocator;
class StoragePack;
struct PackEntry;
struct StorageReadRequest;

enum class StorageAccess : uint8_t { Win32 = 0, DirectStorage = 1, Decide = 2 };
enum class StorageOpenMode : uint32_t { Read = 0, Write = 1, ReadWrite = 2, None = 3 };

// What a Read without wait left pending; Poll finishes it.
enum class StoragePending : uint32_t { Transfer = 0, WaitingForChunk = 1, MemoryBatch = 2, FromCache = 3 };

class StorageFile {
public:
    StorageFile() = default;
    ~StorageFile();
    StorageFile(const StorageFile&) = delete;
    StorageFile& operator=(const StorageFile&) = delete;

    Result Open(const char* name, StorageOpenMode mode);
    Result OpenWin32(const char* name, StorageOpenMode mode);
    // Sets the overlapped flag and opens for reading (nothing when already open).
    Result OpenOverlapped(const char* name);
    // Looks the name up in the mounted packs first; opens the pack or the file overlapped.
    Result OpenForRead(const char* name);
    // Copies an open record into this closed one; the handle is shared, not duplicated.
    Result ShareHandle(const StorageFile& other);
    // Reads through a handle owned elsewhere (a mounted pack's); Close leaves it open.
    Result UseSharedHandle(host::FileHandle handle);
    // Reads through a storage-queue file owned elsewhere (a mounted pack's); takes a reference.
    Result UseSharedQueueFile(host::dstorage::File* file);
    Result Close();
    Result QuerySize();
    bool IsOpen() const { return m_handle != host::kInvalidFile || m_queueFile != nullptr; }

    // Points the record at a pack member (used by the pack lookup).
    void SetPackMember(StoragePack* pack, const PackEntry* entry, uint64_t size, uint64_t dataOffset);
    void ClearPackMember();

    // The main read: 0 on success (or, without wait, when the read is under way: Poll then).
    Result Read(void* destination, uint64_t count, uint64_t offset, bool wait);
    // True when the pending read has finished; `*result` then holds its result.
    bool Poll(Result* result);
    // Starts a read: the pending kind, status none and the queue kind; an asynchronous read in
    // the storage-queue mode claims the thread's current status entry of that kind.
    void BeginRead(bool wait, bool memorySource, uint8_t kind);
    // Batches the read on the thread's queues without submitting: 0 queued, 3 already complete
    // (from the chunk cache), or a failure. The caller submits (SubmitAllAsync) and polls.
    Result EnqueueRead(void* destination, uint64_t count, uint64_t offset);
    // Synchronous read at `*position` (the pack file position for members); advances it.
    Result ReadAt(void* destination, uint64_t count, uint64_t* position);
    Result ReadWin32(void* destination, uint64_t count, uint64_t* position);
    Result ReadDirectStorage(void* destination, uint64_t count, uint64_t* position);
    // Stored bytes at a file position by the record's access mode (ReadWin32 or
    // ReadDirectStorage); a short read is a failure.
    Result ReadStored(void* destination, uint64_t count, uint64_t* position);
    Result WriteAt(const void* data, uint64_t count, uint64_t* position);

    // Storage requests for this file. BuildRequest leaves `out` empty for compressed members it
    // cannot express (blocked members use BuildBlockRequest).
    void BuildRequest(host::dstorage::Request* out, void* destination, uint64_t count, uint64_t offset);
    Result BuildBlockRequest(host::dstorage::Request* out, uint32_t block, uint64_t* cursor);
    // Builds a loader's request on this file: 1 when the CPU route took it whole, else 0 with
    // `out` ready (in the plain-file mode a compressed request is redirected to a staging block
    // that FinishRead decodes).
    Result PrepareRequest(host::dstorage::Request* out, StorageReadRequest* request);
    host::dstorage::File* QueueFile() const { return m_queueFile; }
    uint8_t QueueKindForRequests() const { return m_queueKind < 3 ? m_queueKind : 0; }
    uint16_t StatusIndex() const { return m_statusIndex; }

    // Read planning for compressed members (public for the pack's chunk loading).
    Result PlanRead(void* destination, uint64_t count, uint64_t offset, uint64_t* filePosition, int* answer);
    Result FinishRead();
    void ReleaseChunk();
    // Drops a plan whose transfer failed: gives back the chunk use and frees staging.
    void CancelRead();

    uint64_t Size() const { return m_size; }
    void SetSize(uint64_t size) { m_size = size; }
    StoragePack* Pack() const { return m_pack; }
    const PackEntry* Entry() const { return m_entry; }
    uint64_t DataOffset() const { return m_dataOffset; }
    host::FileHandle Handle() const { return m_handle; }
    StorageAccess Access() const { return m_access; }
    void SetAccess(StorageAccess access) { m_access = access; }
    bool OpenOnLookup() const { return m_openOnLookup; }
    void SetOpenOnLookup(bool open) { m_openOnLookup = open; }
    void SetRandomAccess(bool random) { m_randomAccess = random; }
    void SetQueueKind(uint8_t kind) { m_queueKind = kind; }
    StoragePending PendingKind() const { return m_pending; }

private:
    Result ReportFailure(const char* context, Result code);
    void FreeStaging();
    void DecideAccess();
    Result ReleaseAfterFailure(const char* context, Result code);
    Result ReadThroughQueues(void* destination, uint64_t count, uint64_t offset, bool wait);
    // Puts the planned stored bytes of a compressed member on the thread's queue of the record's
    // kind; with `wait` submits and waits for them.
    Result TransferPlanned(bool wait);
    bool PollQueueRead(Result* result);
    Result WaitForChunkThenFinish();
    Result DecompressInto(void* destination, uint64_t size, const uint8_t* stored, uint64_t storedSize);

    uint64_t m_size = 0;
    StoragePack* m_pack = nullptr;
    uint64_t m_dataOffset = 0;
    const PackEntry* m_entry = nullptr;
    host::FileHandle m_handle = host::kInvalidFile;
    bool m_sharedHandle = false;  // a ShareHandle copy never closes the handle
    host::dstorage::File* m_queueFile = nullptr;  // one reference, released by Close
    host::AsyncRead m_async;
    uint32_t m_transferred = 0;
    bool m_overlapped = false;
    bool m_randomAccess = false;
    uint16_t m_statusIndex = 0xFFFF;
    uint8_t m_queueKind = 3;

    // The read plan.
    void* m_planDestination = nullptr;
    uint64_t m_planCount = 0;
    uint64_t m_planOffset = 0;
    uint8_t* m_staging = nullptr;
    Allocator* m_stagingAllocator = nullptr;
    uint64_t m_stagingSize = 0;
    uint64_t m_storedBytes = 0;
    uint8_t* m_target = nullptr;
    uint64_t m_targetSize = 0;
    uint32_t m_firstBlock = 0;
    uint32_t m_lastBlock = 0;
    bool m_planned = false;
    bool m_ownsTarget = false;  // a partial queue read's decode block, freed with the staging
    Allocator* m_targetAllocator = nullptr;

    StoragePending m_pending = StoragePending::Transfer;
    StorageAccess m_access = StorageAccess::Decide;
    bool m_openOnLookup = false;
    bool m_holdsChunk = false;
    bool m_claimedChunk = false;
};

// True when `name` is an existing file (not a folder). With a file: its size is set, and when
// it asks to be opened on lookup it is opened for shared reading (a failure is reported; the
// answer stays true).
bool LocateFile(const char* name, StorageFile* file);
// Opens the name, reads `count` bytes at `offset`, closes.
Result ReadFileRange(const char* name, void* destination, uint64_t count, uint64_t offset);
