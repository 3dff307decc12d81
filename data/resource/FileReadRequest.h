#pragma once
// FileReadRequest: reads a resource's file through the storage system: a loose file or a
// member of a mounted pack, found by the storage system's path resolution (language and
// quality variants included). Files of at most 32 MiB are read whole at open, so kinds that
// read many parts cost one read. Reads block on the calling thread.
#include "data/resource/ResourceReadRequest.h"

#include <memory>

class StorageFile;

class FileReadRequest final : public ResourceReadRequest
{
public:
    static constexpr uint64_t kPrefetchLimit = 0x2000000;

    FileReadRequest();
    ~FileReadRequest() override;

    Result Resolve(std::string* name, uint64_t* size, const char* path, uint8_t pathFlags, bool searchLoose,
                   const char* folder) override;
    int32_t Open(const char* name) override;
    int32_t Read(void* destination, uint64_t count, uint64_t offset) override;
    int32_t Close() override;
    int32_t ReadAll(uint8_t** block, const char* name, Allocator* allocator, uint64_t allocationSize,
                    uint64_t readSize, uint64_t offset) override;
    bool Poll(Result* result) override;
    int32_t GetPackNumber() const override { return m_packNumber; }

private:
    Result EnsureOpen(const char* name);
    void FreePrefetch();

    std::unique_ptr<StorageFile> m_file;
    uint8_t* m_prefetch = nullptr;
    uint64_t m_prefetchSize = 0;
    uint64_t m_prefetchLimit = 0;
    int32_t m_packNumber = -1;
};
