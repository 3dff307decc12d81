#pragma once
// ResourceReadRequest: the object through which a loading resource reads its bytes. Two kinds:
// FileReadRequest over the storage layer's files (loose or inside a mounted pack) and
// MemoryReadRequest over a block a caller handed to ResourceManager::LoadFromMemory.
// Created when a load starts, destroyed when it finishes; used by one thread at a time.
//
// Answers: negative = failure code; 1 = complete; 3 = reads issued, poll later.
#include "platform/core/Result.h"

#include <cstdint>
#include <string>

class Allocator;

class ResourceReadRequest
{
public:
    static constexpr int32_t kComplete = 1;
    static constexpr int32_t kIssued = 3;

    virtual ~ResourceReadRequest() = default;
    virtual void OnFinished(Result answer) { (void)answer; }
    // Finds the file for `path` (under `folder` when given); writes its full name and size.
    // `pathFlags`: the language in the low bits, plus the localised and quality-variant bits.
    virtual Result Resolve(std::string* name, uint64_t* size, const char* path, uint8_t pathFlags, bool searchLoose,
                           const char* folder)
    {
        (void)name, (void)size, (void)path, (void)pathFlags, (void)searchLoose, (void)folder;
        return 0;
    }
    virtual int32_t Open(const char* name) { (void)name; return kComplete; }
    virtual int32_t Read(void* destination, uint64_t count, uint64_t offset) = 0;
    virtual int32_t Close() { return kComplete; }
    virtual int32_t OnIssuedCancelled() { return 0; }
    // Allocates `allocationSize` bytes and reads `readSize` bytes from `offset` into them.
    virtual int32_t ReadAll(uint8_t** block, const char* name, Allocator* allocator, uint64_t allocationSize,
                            uint64_t readSize, uint64_t offset) = 0;
    // True when the outstanding reads are complete; `result` gets their outcome.
    virtual bool Poll(Result* result) { (void)result; return false; }
    // Registration number of the mounted pack that holds the resolved file, or -1.
    virtual int32_t GetPackNumber() const { return -1; }

    // Clock time of the first out-of-memory answer of a load step (0 until then).
    int64_t m_firstFailureTime = 0;
};
