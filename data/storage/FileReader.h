#pragma once
// FileReader: a named StorageFile with a position and an owned buffer, for the synchronous
// users (save layer, pipeline caches, loaders). It reads pack members and loose files alike and
// also writes (the save layer writes through it). Belongs to one thread at a time; made by
// CreateFileReader and destroyed by DestroyFileReader.
#include "data/storage/StorageFile.h"
#include "platform/core/Result.h"

#include <cstdint>

class Allocator;
struct PackEntry;
struct StorageReadRequest;

class FileReader {
public:
    // Keeps the name; for reading, a name found in the mounted packs opens that member.
    Result Open(const char* name, StorageOpenMode mode);
    // The member's size for a packed name, else the open file's, else a temporary look.
    uint64_t GetSize(const char* name);
    Result ReadInto(void* destination, uint64_t count, uint64_t offset);
    // One loader request through this reader (queues or plain reads); the position advances by
    // the request's size.
    Result ReadRequest(StorageReadRequest* request);
    // Through the storage queues (0x96050003 without a queue file): one request waited for, or a
    // batch enqueued and submitted once; then the CPU copies. Offsets are file offsets, or for
    // SubmitPackedRequests offsets within `entry`'s data.
    Result SubmitRequest(StorageReadRequest* request);
    Result SubmitRequests(StorageReadRequest* requests, uint32_t count);
    Result SubmitPackedRequests(StorageReadRequest* requests, uint32_t count, const PackEntry* entry);
    Result Write(const void* data, uint64_t count);
    // Reads the whole file (`size` bytes) into a new buffer from `allocator`, kept by the reader.
    Result ReadWhole(uint64_t size, Allocator* allocator);
    Result CloseFile();
    // Frees the owned buffer, then CloseFile.
    Result Close();

    bool IsOpen() const { return m_open; }
    const char* Name() const { return m_name; }
    const uint8_t* Buffer() const { return m_buffer; }
    uint64_t BufferSize() const { return m_bufferSize; }
    uint64_t Position() const { return m_position; }
    void SetPosition(uint64_t position) { m_position = position; }
    void SetAlignment(uint64_t sizeAlignment, uint64_t bufferAlignment)
    {
        m_sizeAlignment = sizeAlignment;
        m_bufferAlignment = bufferAlignment;
    }
    StorageFile& File() { return m_file; }

private:
    Result SubmitBatch(StorageReadRequest* requests, uint32_t count, uint64_t base);

    friend Result CreateFileReader(FileReader** reader);
    friend void DestroyFileReader(FileReader* reader);
    Allocator* m_selfAllocator = nullptr;  // set by CreateFileReader
    StorageFile m_file;
    char m_name[256] = {};
    uint8_t* m_buffer = nullptr;
    uint64_t m_bufferSize = 0;
    Allocator* m_bufferAllocator = nullptr;
    uint64_t m_sizeAlignment = 0;
    uint64_t m_bufferAlignment = 0;
    uint64_t m_position = 0;
    StorageOpenMode m_mode = StorageOpenMode::None;
    bool m_open = false;
};

// 0x96050006 when it cannot be allocated.
Result CreateFileReader(FileReader** reader);
void DestroyFileReader(FileReader* reader);
