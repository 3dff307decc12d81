#pragma once
// StoragePack: the storage layer's side of one mounted pack archive. It checks and indexes the
// pack's in-memory header (owned by the pack resource), answers lookups by member name, reads
// members, and keeps the decompressed shared chunks of storage-kind-3 members in a cache
// ordered by last use, which the storage thread trims.
//
// Lookups run under the storage system's lock; chunk states, users, sizes and last-use times
// are atomics changed by compare-exchange, so that exactly one reader loads a chunk and
// eviction never frees a chunk that has a user. The cached-chunk list is changed only under
// the pack's critical section. Owned by its pack resource.
#include <string>
#include "data/storage/PackFormat.h"
#include "host/file/File.h"
#include "host/sync/CriticalSection.h"
#include "platform/core/Result.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace host::dstorage {
class File;
}

class Allocator;
class StorageFile;

enum PackChunkStateValue : uint32_t {
    kChunkEmpty = 0,
    kChunkClaimed = 1,
    kChunkPublishing = 2,
    kChunkIdle = 3,
    kChunkInUse = 4,
    kChunkEvicting = 5,
};

struct PackChunkState {
    PackChunkState* older = nullptr;
    PackChunkState* newer = nullptr;
    // Set by the reader that claimed the chunk before it publishes the chunk in use; others read
    // it only after they have seen the chunk in use (acquire), never while it is being loaded.
    std::atomic<uint8_t*> data{nullptr};
    Allocator* allocator = nullptr;  // where `data` came from
    std::atomic<uint64_t> size{0};
    std::atomic<int64_t> lastUse{0};
    std::atomic<uint32_t> state{kChunkEmpty};
    std::atomic<uint32_t> users{0};
    bool inList = false;
};

class StoragePack {
public:
    StoragePack() = default;
    ~StoragePack();
    StoragePack(const StoragePack&) = delete;
    StoragePack& operator=(const StoragePack&) = delete;

    // Checks the header block against its own header size and prepares the pack: every entry,
    // name, block table and chunk table must lie inside the block. Restores a scrambled prefix
    // and region in place. Fails when already attached or the index is malformed.
    // With the size of the container the pack lies in (its file, or the bytes of a content
    // pack), the header and every member's and chunk's stored bytes must lie inside it and no
    // decompressed size may exceed what its stored bytes can give; kContainerSizeUnknown checks
    // the index alone.
    static constexpr uint64_t kContainerSizeUnknown = ~0ull;
    Result Attach(const char* packFileName, uint8_t* header, uint64_t containerSize = kContainerSizeUnknown);
    void Detach();
    bool IsAttached() const { return m_header != nullptr; }

    // Builds the member-name index for `prefix` (called by StorageSystem::AddPack).
    Result BuildNameIndex(const char* prefix);
    Result ReleaseNameIndex();

    // The entry named `member` (relative to the prefix), or null.
    const PackEntry* FindMember(const char* member, size_t length) const;

    // Points `file` at the pack's shared read handle (see SharedHandle).
    Result OpenMember(StorageFile* file);
    // The pack file opened once for reading, on first use, and shared by every member read:
    // positional reads need no handle of their own. Closed by Detach, so members are read only
    // while the pack is mounted. kInvalidFile when the file cannot be opened.
    host::FileHandle SharedHandle();
    // The same for the storage queues: the pack file opened once through the DirectStorage
    // manager (null without one, or when it cannot be opened). Released by Detach.
    host::dstorage::File* SharedQueueFile();
    // Copies part of a member: `offset` within the member; the count is cut at its end.
    Result ReadMember(StorageFile* file, void* destination, uint64_t offset, uint64_t count, const PackEntry* entry);
    // The same through a temporary record opened on the pack and closed afterwards.
    Result ReadFile(void* destination, uint64_t count, uint64_t offset, const PackEntry* entry);

    // Chunk cache.
    const PackChunkEntry* ChunkOf(const PackEntry* entry) const;
    // True when the caller claimed the chunk and must load it into `*data`. Otherwise `*data` is
    // the cached bytes when the chunk is in use, or null while another reader still loads it.
    bool AcquireChunk(uint32_t chunk, uint8_t** data);
    Result LoadChunk(StorageFile* file);
    Result CopyFromChunk(StorageFile* file, void* destination, uint64_t count, uint64_t offset);
    // Publishes a chunk this reader claimed and loaded: it joins the cache in use.
    void PublishChunk(uint32_t chunk);
    // Returns a claimed chunk whose load failed to empty, so that waiting readers fail.
    void AbandonChunk(uint32_t chunk);
    // Gives back one use of a chunk.
    void ReleaseChunkUse(uint32_t chunk);
    bool TrimChunks(float idleSeconds, bool lowMemory);
    // Test hook: called by every reader once it holds its chunk in use and before it copies
    // from it, so that a test can run the trim or another reader at exactly that point. Null in
    // the program; set it only while no member is being read.
    using ChunkCopyHook = void (*)(StoragePack* pack, uint32_t chunk, void* context);
    static void SetChunkCopyHook(ChunkCopyHook hook, void* context);
    uint32_t ChunkStateOf(uint32_t chunk) const { return m_chunks[chunk].state.load(); }

    // Block geometry of a storage-kind-2 entry.
    uint32_t BlockCount(const PackEntry* entry) const;
    uint64_t BlockSize(const PackEntry* entry) const;
    uint64_t BlockDataSize(const PackEntry* entry, uint32_t block) const;
    // Stored range of one block, relative to the entry's data offset.
    void BlockStoredRange(const PackEntry* entry, uint32_t block, uint64_t* begin, uint64_t* end) const;

    const std::string& FileName() const { return m_fileName; }
    const uint8_t* Header() const { return m_header; }
    uint32_t EntryCount() const { return m_entryCount; }
    const PackEntry* EntryAt(uint32_t index) const;
    const char* EntryName(const PackEntry* entry) const;
    const char* Prefix() const { return reinterpret_cast<const char*>(m_header + kPackOffPrefix); }
    uint32_t PrefixHash() const { return m_prefixHash; }
    uint32_t PrefixLength() const { return m_prefixLength; }
    uint32_t RegistrationNumber() const { return m_registration; }
    void SetRegistrationNumber(uint32_t number) { m_registration = number; }
    uint64_t CachedBytes() const { return m_cachedBytes.load(); }
    uint64_t TotalChunkBytes() const { return m_totalChunkBytes; }
    uint32_t ChunkCount() const { return m_chunkCount; }
    uint32_t CachedChunkCount();

private:
    void AppendNewest(PackChunkState* state);
    void Unlink(PackChunkState* state);
    void FreeChunkData(PackChunkState* state);

    std::string m_fileName;  // a full path: keeps its case
    uint8_t* m_header = nullptr;
    uint64_t m_headerSize = 0;
    uint32_t m_entryCount = 0;
    std::vector<std::pair<uint32_t, uint32_t>>* m_nameIndex = nullptr;  // (name hash, entry), sorted
    uint32_t m_prefixHash = 0;
    uint32_t m_prefixLength = 0;
    PackChunkState* m_newest = nullptr;
    PackChunkState* m_oldest = nullptr;
    uint32_t m_listCount = 0;
    PackChunkState* m_chunks = nullptr;
    Allocator* m_chunksAllocator = nullptr;
    Allocator* m_indexAllocator = nullptr;
    uint32_t m_chunkCount = 0;
    const PackChunkEntry* m_chunkTable = nullptr;
    host::CriticalSection m_section;
    std::atomic<host::FileHandle> m_handle{host::kInvalidFile};
    uint32_t m_handleError = 0;  // why the last open failed (under m_section)
    host::dstorage::File* m_queueFile = nullptr;  // under m_section; one reference
    std::atomic<uint64_t> m_cachedBytes{0};
    uint64_t m_totalChunkBytes = 0;
    uint32_t m_registration = 0;
};
