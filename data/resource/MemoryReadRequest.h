#pragma once
// MemoryReadRequest: serves the read-request interface from a caller's block of memory.
#include "data/resource/ResourceReadRequest.h"

class MemoryReadRequest final : public ResourceReadRequest
{
public:
    MemoryReadRequest(const void* data, uint64_t size) : m_source(static_cast<const uint8_t*>(data)), m_size(size) {}

    Result Resolve(std::string* name, uint64_t* size, const char* path, uint8_t pathFlags, bool searchLoose,
                   const char* folder) override;
    int32_t Read(void* destination, uint64_t count, uint64_t offset) override;
    int32_t ReadAll(uint8_t** block, const char* name, Allocator* allocator, uint64_t allocationSize,
                    uint64_t readSize, uint64_t offset) override;
    bool Poll(Result* result) override;
    void OnFinished(Result answer) override;

private:
    const uint8_t* m_source;
    uint64_t m_size;
    bool m_consumed = false;
};
