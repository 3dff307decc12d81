#include "data/storage/StoragePack.h"

#include "data/path/FileHelpers.h"
#include "data/path/PathHash.h"
#include "data/path/PathMemory.h"
#include "data/storage/StorageFile.h"
#include "data/storage/StorageReport.h"
#include "data/storage/StorageResults.h"
#include "data/storage/DirectStorageManager.h"
#include "data/storage/StorageCodec.h"
#include "data/storage/StorageSystem.h"
#include "host/dstorage/File.h"
#include "host/file/FileError.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace {

constexpr Result kIndexRejected = kStorageBadArgument;
constexpr uint32_t kMaxBlockShift = 16;

bool InRange(uint64_t offset, uint64_t size, uint64_t limit) { return offset <= limit && size <= limit - offset; }

bool NameInside(const uint8_t* header, uint64_t headerSize, uint64_t offset)
{
    if (offset < kPackHeaderFixedSize || offset >= headerSize) return false;
    return std::memchr(header + offset, '\0', headerSize - offset) != nullptr;
}

void Pause() { std::this_thread::yield(); }

}  // namespace

StoragePack::~StoragePack()
{
    Detach();
    ReleaseNameIndex();
    m_fileName.clear();
}

const PackEntry* StoragePack::EntryAt(uint32_t index) const
{
    if (m_header == nullptr || index >= m_entryCount) return nullptr;
    return reinterpret_cast<const PackEntry*>(m_header + kPackHeaderFixedSize) + index;
}

const char* StoragePack::EntryName(const PackEntry* entry) const
{
    return reinterpret_cast<const char*>(m_header + entry->nameOffset);
}

const PackChunkEntry* StoragePack::ChunkOf(const PackEntry* entry) const
{
    if (entry == nullptr || entry->storageKind != kPackStorageChunk || m_chunkTable == nullptr) return nullptr;
    return reinterpret_cast<const PackChunkEntry*>(m_header + entry->tableOffset);
}

uint32_t StoragePack::BlockCount(const PackEntry* entry) const { return PackRead32(m_header + entry->tableOffset); }

uint64_t StoragePack::BlockSize(const PackEntry* entry) const
{
    return PackBlockSize(PackRead32(m_header + entry->tableOffset + 4));
}

uint64_t StoragePack::BlockDataSize(const PackEntry* entry, uint32_t block) const
{
    const uint32_t word = PackRead32(m_header + entry->tableOffset + 4);
    if (block + 1 == BlockCount(entry) && (word & 0xFFFFFF) != 0) return word & 0xFFFFFF;
    return PackBlockSize(word);
}

void StoragePack::BlockStoredRange(const PackEntry* entry, uint32_t block, uint64_t* begin, uint64_t* end) const
{
    const uint8_t* table = m_header + entry->tableOffset;
    const uint32_t count = PackRead32(table);
    uint64_t b = PackRead32(table + 8 + 4 * uint64_t(block));
    if (entry->compression == kPackCompressionGDeflateAligned) b = (b + 15) & ~uint64_t(15);
    *begin = b;
    *end = block + 1 < count ? PackRead32(table + 8 + 4 * uint64_t(block + 1)) : entry->storedSize;
}

namespace {

// The stored bytes of one member or chunk: inside the container, and a decompressed size that
// the stored bytes can give and memory can hold.
bool StoredBytesFit(uint64_t offset, uint64_t storedSize, uint64_t decompressedSize, bool compressed,
                    uint64_t containerSize)
{
    if (decompressedSize > kPackMaxMemberSize)
        return false;
    if (!compressed)
        return InRange(offset, decompressedSize, containerSize);
    return InRange(offset, storedSize, containerSize) && decompressedSize <= PackMaxDecompressedSize(storedSize);
}

}  // namespace

Result StoragePack::Attach(const char* packFileName, uint8_t* header, uint64_t containerSize)
{
    if (m_header != nullptr) return Report("StoragePack::Attach", kIndexRejected);
    if (header == nullptr || PackRead32(header) != kPackMagic) return Report("StoragePack::Attach", kIndexRejected);
    const uint64_t headerSize = PackRead32(header + kPackOffHeaderSize);
    const uint64_t entryCount = PackRead32(header + kPackOffEntryCount);
    if (headerSize < kPackHeaderFixedSize || entryCount > (headerSize - kPackHeaderFixedSize) / kPackEntrySize)
        return Report("StoragePack::Attach", kIndexRejected);
    if (headerSize > containerSize ||
        headerSize > PackMaxHeaderSize(entryCount, PackRead16(header + kPackOffChunkCount)))
        return Report("StoragePack::Attach", kIndexRejected);

    if (header[kPackOffFlags] & kPackFlagScrambled) {
        const uint64_t regionOffset = PackRead64(header + kPackOffScrambleOffset);
        const uint64_t regionSize = PackRead64(header + kPackOffScrambleSize);
        if (regionSize != 0 && !InRange(regionOffset, regionSize, headerSize))
            return Report("StoragePack::Attach", kIndexRejected);
        UnscramblePackRegion(header + kPackOffPrefix, kPackPrefixSize);
        if (regionSize != 0) UnscramblePackRegion(header + regionOffset, regionSize);
        header[kPackOffFlags] &= static_cast<uint8_t>(~kPackFlagScrambled);  // restored once only
    }
    if (std::memchr(header + kPackOffPrefix, '\0', kPackPrefixSize) == nullptr)
        return Report("StoragePack::Attach", kIndexRejected);

    const uint64_t chunkCount = PackRead16(header + kPackOffChunkCount);
    const uint64_t chunkTable = PackRead64(header + kPackOffChunkTable);
    const bool hasChunks = chunkCount != 0 && chunkTable != 0;
    if (hasChunks && (chunkTable < kPackHeaderFixedSize || chunkTable % 8 != 0 ||
                      !InRange(chunkTable, chunkCount * kPackChunkEntrySize, headerSize)))
        return Report("StoragePack::Attach", kIndexRejected);
    const auto* chunks = hasChunks ? reinterpret_cast<const PackChunkEntry*>(header + chunkTable) : nullptr;
    for (uint64_t c = 0; hasChunks && c < chunkCount; ++c) {
        if (chunks[c].index != c) return Report("StoragePack::Attach", kIndexRejected);
        // Every chunk, used or not: its stored bytes in the file and its decompressed size.
        if (!StoredBytesFit(chunks[c].fileOffset, chunks[c].storedSize, chunks[c].decompressedSize, true, containerSize))
            return Report("StoragePack::Attach", kIndexRejected);
    }

    // Every entry's name and table must lie inside the header block, its data inside the file.
    const bool withTables = header[kPackOffIndexKind] == kPackIndexWithTables;
    const auto* entries = reinterpret_cast<const PackEntry*>(header + kPackHeaderFixedSize);
    for (uint64_t i = 0; i < entryCount; ++i) {
        const PackEntry& e = entries[i];
        if (!NameInside(header, headerSize, e.nameOffset)) return Report("StoragePack::Attach", kIndexRejected);
        if (e.flags & kPackEntryListedOnly) continue;
        if (e.compression > kPackCompressionGDeflateAligned) return Report("StoragePack::Attach", kIndexRejected);
        if (e.storageKind != kPackStorageChunk &&
            !StoredBytesFit(e.dataOffset, e.storedSize, e.fileSize, e.compression != kPackCompressionNone, containerSize))
            return Report("StoragePack::Attach", kIndexRejected);
        if (e.storageKind == kPackStorageBlocks && e.compression != kPackCompressionNone) {
            if (!withTables || !InRange(e.tableOffset, kPackBlockTableHeader, headerSize) || e.tableOffset < kPackHeaderFixedSize)
                return Report("StoragePack::Attach", kIndexRejected);
            const uint64_t count = PackRead32(header + e.tableOffset);
            const uint32_t word = PackRead32(header + e.tableOffset + 4);
            const uint32_t shift = word >> 24;
            if (shift > kMaxBlockShift || !InRange(e.tableOffset + kPackBlockTableHeader, count * 4, headerSize))
                return Report("StoragePack::Attach", kIndexRejected);
            const uint64_t block = PackBlockSize(word);
            const uint64_t last = (word & 0xFFFFFF) ? (word & 0xFFFFFF) : block;
            if (count == 0 || last > block || (count - 1) * block + last != e.fileSize)
                return Report("StoragePack::Attach", kIndexRejected);
            uint64_t previous = 0;
            for (uint64_t b = 0; b < count; ++b) {
                uint64_t offset = PackRead32(header + e.tableOffset + 8 + 4 * b);
                if (e.compression == kPackCompressionGDeflateAligned) offset = (offset + 15) & ~uint64_t(15);
                if (offset < previous || offset > e.storedSize) return Report("StoragePack::Attach", kIndexRejected);
                previous = offset;
            }
        } else if (e.storageKind == kPackStorageChunk) {
            if (!withTables || !hasChunks || e.tableOffset < chunkTable ||
                (e.tableOffset - chunkTable) % kPackChunkEntrySize != 0 ||
                (e.tableOffset - chunkTable) / kPackChunkEntrySize >= chunkCount)
                return Report("StoragePack::Attach", kIndexRejected);
            const PackChunkEntry& chunk = *reinterpret_cast<const PackChunkEntry*>(header + e.tableOffset);
            if (!InRange(e.dataOffset, e.fileSize, chunk.decompressedSize))
                return Report("StoragePack::Attach", kIndexRejected);
        } else if (e.compression != kPackCompressionNone && e.storageKind != kPackStorageStream) {
            return Report("StoragePack::Attach", kIndexRejected);
        }
    }

    m_fileName = packFileName ? packFileName : "";
    m_header = header;
    m_headerSize = headerSize;
    m_entryCount = static_cast<uint32_t>(entryCount);
    m_chunkTable = chunks;
    m_cachedBytes.store(0);
    m_totalChunkBytes = 0;
    m_chunkCount = 0;
    if (hasChunks) {
        m_chunksAllocator = GetPathAllocator();
        void* storage = AllocatePathMemory(sizeof(PackChunkState) * chunkCount, m_chunksAllocator, 8);
        if (storage == nullptr) {
            m_header = nullptr;
            return Report("StoragePack::Attach", kStorageOutOfMemory);
        }
        m_chunks = static_cast<PackChunkState*>(storage);
        const int64_t now = GetClockTime();
        for (uint64_t c = 0; c < chunkCount; ++c) {
            new (&m_chunks[c]) PackChunkState();
            m_chunks[c].lastUse.store(now);
            m_totalChunkBytes += chunks[c].decompressedSize;
        }
        m_chunkCount = static_cast<uint32_t>(chunkCount);
    }
    return kResultOk;
}

namespace {
StoragePack::ChunkCopyHook g_chunkCopyHook = nullptr;
void* g_chunkCopyContext = nullptr;
}  // namespace

void StoragePack::SetChunkCopyHook(ChunkCopyHook hook, void* context)
{
    g_chunkCopyHook = hook;
    g_chunkCopyContext = context;
}

void StoragePack::FreeChunkData(PackChunkState* state)
{
    if (uint8_t* data = state->data.exchange(nullptr, std::memory_order_acq_rel))
        FreePathMemory(data, state->size.load(), state->allocator);
    state->size.store(0);
    state->state.store(kChunkEmpty);
}

void StoragePack::Detach()
{
    m_header = nullptr;
    {
        host::CriticalSectionScope scope(m_section);
        const host::FileHandle handle = m_handle.exchange(host::kInvalidFile, std::memory_order_acq_rel);
        if (handle != host::kInvalidFile) host::CloseFile(handle);
        if (m_queueFile) m_queueFile->Release();
        m_queueFile = nullptr;
    }
    if (m_chunks) {
        host::CriticalSectionScope scope(m_section);
        for (uint32_t c = 0; c < m_chunkCount; ++c) {
            PackChunkState& s = m_chunks[c];
            if (uint8_t* data = s.data.exchange(nullptr, std::memory_order_acq_rel))
                FreePathMemory(data, 0, s.allocator);
            s.~PackChunkState();
        }
        FreePathMemory(m_chunks, sizeof(PackChunkState) * m_chunkCount, m_chunksAllocator);
        m_chunks = nullptr;
        m_newest = m_oldest = nullptr;
        m_listCount = 0;
    }
    m_chunkCount = 0;
    m_chunkTable = nullptr;
    m_cachedBytes.store(0);
    m_totalChunkBytes = 0;
}

Result StoragePack::BuildNameIndex(const char* prefix)
{
    if (m_header == nullptr) return Report("StoragePack::BuildNameIndex", kStorageBadArgument);
    if (m_nameIndex == nullptr) {
        m_indexAllocator = GetPathAllocator();
        void* storage = AllocatePathMemory(sizeof(*m_nameIndex), m_indexAllocator, 8);
        if (storage == nullptr) return Report("StoragePack::BuildNameIndex", kStorageOutOfMemory);
        m_nameIndex = new (storage) std::vector<std::pair<uint32_t, uint32_t>>();
    }
    const size_t length = prefix ? std::strlen(prefix) : 0;
    m_prefixLength = static_cast<uint32_t>(length);
    m_prefixHash = HashName(prefix ? prefix : "", length);
    m_nameIndex->clear();
    m_nameIndex->reserve(m_entryCount);
    for (uint32_t i = 0; i < m_entryCount; ++i) m_nameIndex->emplace_back(EntryAt(i)->nameHash, i);
    std::stable_sort(m_nameIndex->begin(), m_nameIndex->end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return kResultOk;
}

Result StoragePack::ReleaseNameIndex()
{
    if (m_nameIndex == nullptr) return kStorageNoNameIndex;
    using Index = std::vector<std::pair<uint32_t, uint32_t>>;
    m_nameIndex->~Index();
    FreePathMemory(m_nameIndex, sizeof(*m_nameIndex), m_indexAllocator);
    m_nameIndex = nullptr;
    return kResultOk;
}

const PackEntry* StoragePack::FindMember(const char* member, size_t length) const
{
    if (m_nameIndex == nullptr || m_header == nullptr || member == nullptr) return nullptr;
    const uint32_t hash = HashName(member, length);
    auto range = std::equal_range(m_nameIndex->begin(), m_nameIndex->end(), std::make_pair(hash, 0u),
                                  [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = range.first; it != range.second; ++it) {
        const PackEntry* e = EntryAt(it->second);
        if ((e->flags & kPackEntryListedOnly) || e->nameHash != hash) continue;
        const char* name = EntryName(e);
        if (std::strncmp(name, member, length) == 0 && name[length] == '\0') return e;
    }
    return nullptr;
}

Result StoragePack::OpenMember(StorageFile* file)
{
    if (file == nullptr || m_header == nullptr) return kStorageBadArgument;
    // Without storage queues the member is read from the pack file itself.
    file->SetRandomAccess(true);
    // Through the storage queues when they are in use; members in 16-byte aligned blocks have
    // no queue form and are always read from the pack file itself.
    const PackEntry* entry = file->Entry();
    StorageSystem* storage = StorageSystem::Get();
    DirectStorageManager* manager = GetDirectStorageManager();
    const bool queues = manager && storage && storage->DirectStorageInUse() &&
                        !(entry && entry->compression == kPackCompressionGDeflateAligned);
    if (file->Access() == StorageAccess::Decide || (file->Access() == StorageAccess::DirectStorage && !queues))
        file->SetAccess(queues ? StorageAccess::DirectStorage : StorageAccess::Win32);
    if (file->Access() == StorageAccess::DirectStorage) {
        host::dstorage::File* shared = SharedQueueFile();
        if (shared == nullptr) return Report("StoragePack::OpenMember", kStorageNoHandle);
        return file->UseSharedQueueFile(shared);
    }
    const host::FileHandle handle = SharedHandle();
    if (handle == host::kInvalidFile) {
        host::CriticalSectionScope scope(m_section);
        return SystemErrorResult(m_handleError);
    }
    return file->UseSharedHandle(handle);
}

host::dstorage::File* StoragePack::SharedQueueFile()
{
    if (m_header == nullptr) return nullptr;
    host::CriticalSectionScope scope(m_section);
    if (m_queueFile == nullptr) {
        DirectStorageManager* manager = GetDirectStorageManager();
        if (manager == nullptr || Failed(manager->OpenFile(m_fileName.c_str(), &m_queueFile))) m_queueFile = nullptr;
    }
    return m_queueFile;
}

host::FileHandle StoragePack::SharedHandle()
{
    host::FileHandle handle = m_handle.load(std::memory_order_acquire);
    if (handle != host::kInvalidFile || m_header == nullptr) return handle;
    host::CriticalSectionScope scope(m_section);
    handle = m_handle.load(std::memory_order_acquire);
    if (handle != host::kInvalidFile) return handle;
    handle = CreateFileRetrying(m_fileName.c_str(), host::kAccessRead,
                                host::kShareRead | host::kShareWrite | host::kShareDelete,
                                host::FileCreation::OpenExisting, host::kFileRandomAccess);
    if (handle == host::kInvalidFile) m_handleError = host::GetLastFileError();
    else m_handle.store(handle, std::memory_order_release);
    return handle;
}

Result StoragePack::ReadMember(StorageFile* file, void* destination, uint64_t offset, uint64_t count,
                               const PackEntry* entry)
{
    if (file == nullptr || entry == nullptr || destination == nullptr) return kStorageBadArgument;
    if (offset > entry->fileSize) return Report("StoragePack::ReadMember", kStorageOffsetBeyondEnd);
    if (count > entry->fileSize - offset) count = entry->fileSize - offset;
    if (count == 0) return kResultOk;
    if (entry->storageKind != kPackStorageChunk) {
        uint64_t position = offset + entry->dataOffset;
        return file->ReadAt(destination, count, &position);
    }
    const Result r = LoadChunk(file);
    if (Failed(r)) return r;
    const PackChunkEntry* chunk = ChunkOf(entry);
    PackChunkState& s = m_chunks[chunk->index];
    if (g_chunkCopyHook) g_chunkCopyHook(this, chunk->index, g_chunkCopyContext);
    std::memcpy(destination, s.data.load(std::memory_order_acquire) + entry->dataOffset + offset, count);
    ReleaseChunkUse(chunk->index);
    return kResultOk;
}

Result StoragePack::ReadFile(void* destination, uint64_t count, uint64_t offset, const PackEntry* entry)
{
    StorageFile file;
    file.SetQueueKind(1);
    file.SetPackMember(this, entry, entry ? entry->fileSize : 0, entry ? entry->dataOffset : 0);
    Result r = OpenMember(&file);
    if (Succeeded(r)) r = ReadMember(&file, destination, offset, count, entry);
    file.Close();
    return r;
}

bool StoragePack::AcquireChunk(uint32_t chunk, uint8_t** data)
{
    PackChunkState& s = m_chunks[chunk];
    s.lastUse.store(GetClockTime());
    if (s.users.fetch_add(1) == 0) {
        uint32_t idle = kChunkIdle;
        s.state.compare_exchange_strong(idle, kChunkInUse);
    }
    for (;;) {
        uint32_t state = s.state.load();
        switch (state) {
        case kChunkEvicting:
        case kChunkPublishing:
            Pause();
            break;
        case kChunkEmpty:
            if (s.state.compare_exchange_strong(state, kChunkClaimed)) {
                const uint64_t size = m_chunkTable[chunk].decompressedSize;
                s.allocator = GetPathAllocator();
                uint8_t* block = static_cast<uint8_t*>(AllocatePathMemory(size, s.allocator, 8));
                s.data.store(block, std::memory_order_release);
                *data = block;
                return true;
            }
            break;
        case kChunkClaimed:
            // Another reader is loading it: its bytes are not there yet.
            *data = nullptr;
            return false;
        case kChunkInUse:
            *data = s.data.load(std::memory_order_acquire);
            return false;
        case kChunkIdle:
            s.state.compare_exchange_strong(state, kChunkInUse);
            break;
        default: return false;
        }
    }
}

void StoragePack::AppendNewest(PackChunkState* state)
{
    state->older = m_newest;
    state->newer = nullptr;
    if (m_newest) m_newest->newer = state;
    m_newest = state;
    if (m_oldest == nullptr) m_oldest = state;
    state->inList = true;
    ++m_listCount;
}

void StoragePack::Unlink(PackChunkState* state)
{
    if (state->older) state->older->newer = state->newer;
    else m_oldest = state->newer;
    if (state->newer) state->newer->older = state->older;
    else m_newest = state->older;
    state->older = state->newer = nullptr;
    state->inList = false;
    --m_listCount;
}

void StoragePack::PublishChunk(uint32_t chunk)
{
    PackChunkState& s = m_chunks[chunk];
    const uint64_t size = m_chunkTable[chunk].decompressedSize;
    s.lastUse.store(GetClockTime());
    s.size.store(size);
    m_cachedBytes.fetch_add(size);
    {
        host::CriticalSectionScope scope(m_section);
        AppendNewest(&s);
    }
    s.state.store(kChunkInUse);
}

void StoragePack::AbandonChunk(uint32_t chunk)
{
    PackChunkState& s = m_chunks[chunk];
    uint32_t state = s.state.load();
    if (state != kChunkClaimed && state != kChunkPublishing) return;
    if (uint8_t* data = s.data.exchange(nullptr, std::memory_order_acq_rel))
        FreePathMemory(data, m_chunkTable[chunk].decompressedSize, s.allocator);
    s.size.store(0);
    s.state.store(kChunkEmpty);  // waiting readers see the failure
}

void StoragePack::ReleaseChunkUse(uint32_t chunk)
{
    PackChunkState& s = m_chunks[chunk];
    s.lastUse.store(GetClockTime());
    if (s.users.fetch_sub(1) == 1) {
        uint32_t inUse = kChunkInUse;
        s.state.compare_exchange_strong(inUse, kChunkIdle);
    }
}

Result StoragePack::LoadChunk(StorageFile* file)
{
    const PackChunkEntry* chunk = ChunkOf(file->Entry());
    if (chunk == nullptr) return kStorageBadArgument;
    uint8_t* data = nullptr;
    if (!AcquireChunk(chunk->index, &data)) {
        for (;;) {
            const uint32_t state = m_chunks[chunk->index].state.load();
            if (state == kChunkInUse) return kResultOk;
            if (state == kChunkEmpty) break;  // the loading reader failed
            Pause();
        }
        ReleaseChunkUse(chunk->index);
        return Report("StoragePack::LoadChunk", kStorageBadArgument);
    }
    Result r = data ? kResultOk : kStorageOutOfMemory;
    uint8_t* stored = nullptr;
    Allocator* scratchAllocator = GetPathAllocator();
    if (Succeeded(r)) {
        stored = static_cast<uint8_t*>(AllocatePathMemory(chunk->storedSize, scratchAllocator, 8));
        if (stored == nullptr && chunk->storedSize != 0) r = kStorageOutOfMemory;
    }
    uint64_t position = chunk->fileOffset;
    if (Succeeded(r)) r = file->ReadStored(stored, chunk->storedSize, &position);
    if (Succeeded(r) && !DecodeGDeflate(data, chunk->decompressedSize, stored, chunk->storedSize)) r = kStorageBadArgument;
    if (stored) FreePathMemory(stored, chunk->storedSize, scratchAllocator);
    if (Failed(r)) {
        AbandonChunk(chunk->index);
        ReleaseChunkUse(chunk->index);
        return Report("StoragePack::LoadChunk", r);
    }
    PublishChunk(chunk->index);
    return kResultOk;
}

Result StoragePack::CopyFromChunk(StorageFile* file, void* destination, uint64_t count, uint64_t offset)
{
    const PackEntry* entry = file->Entry();
    const PackChunkEntry* chunk = ChunkOf(entry);
    if (chunk == nullptr) return kStorageBadArgument;
    PackChunkState& s = m_chunks[chunk->index];
    uint32_t state = s.state.load();
    if (state == kChunkClaimed && s.state.compare_exchange_strong(state, kChunkPublishing)) {
        PublishChunk(chunk->index);
    } else {
        for (;;) {
            state = s.state.load();
            if (state == kChunkInUse) break;
            if (state == kChunkIdle && s.state.compare_exchange_strong(state, kChunkInUse)) break;
            if (state == kChunkEmpty || state == kChunkEvicting) {
                ReleaseChunkUse(chunk->index);
                return Report("StoragePack::CopyFromChunk", kStorageBadArgument);
            }
            s.lastUse.store(GetClockTime());
            Pause();
        }
    }
    if (g_chunkCopyHook) g_chunkCopyHook(this, chunk->index, g_chunkCopyContext);
    if (offset <= entry->fileSize) {
        const uint64_t n = std::min(count, entry->fileSize - offset);
        std::memcpy(destination, s.data.load(std::memory_order_acquire) + entry->dataOffset + offset, n);
    }
    ReleaseChunkUse(chunk->index);
    return kResultOk;
}

bool StoragePack::TrimChunks(float idleSeconds, bool lowMemory)
{
    // The list is changed by readers publishing chunks: look at it only under the lock.
    host::CriticalSectionScope scope(m_section);
    if (m_oldest == nullptr) return false;
    // Keep the list ordered by last use: carry an entry used longer ago toward the oldest end.
    for (PackChunkState* node = m_newest; node;) {
        PackChunkState* next = node->older;
        while (node->older && node->lastUse.load() < node->older->lastUse.load()) {
            PackChunkState* older = node->older;
            Unlink(node);
            // Put node directly behind `older` (on its older side).
            node->newer = older;
            node->older = older->older;
            if (older->older) older->older->newer = node;
            else m_oldest = node;
            older->older = node;
            node->inList = true;
            ++m_listCount;
        }
        node = next;
    }
    const int64_t limit = static_cast<int64_t>(idleSeconds * static_cast<float>(kClockUnitsPerSecond) + 0.5f);
    bool evicted = false;
    while (PackChunkState* oldest = m_oldest) {
        if (oldest->state.load() != kChunkIdle || oldest->users.load() != 0) break;
        int64_t age = GetClockTime() - oldest->lastUse.load();
        if (age < 0) age = 0;
        if (age < limit) break;
        uint32_t idle = kChunkIdle;
        if (!oldest->state.compare_exchange_strong(idle, kChunkEvicting)) break;
        age = GetClockTime() - oldest->lastUse.load();
        if (oldest->users.load() != 0 || (age > 0 ? age : 0) < limit) {
            oldest->state.store(kChunkIdle);
            break;
        }
        m_cachedBytes.fetch_sub(oldest->size.load());
        Unlink(oldest);
        FreeChunkData(oldest);
        evicted = true;
        if (!lowMemory) break;
    }
    return evicted;
}

uint32_t StoragePack::CachedChunkCount()
{
    host::CriticalSectionScope scope(m_section);
    return m_listCount;
}
