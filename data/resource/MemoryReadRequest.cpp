#include "data/resource/MemoryReadRequest.h"

#include "data/resource/ResourceMemory.h"
#include "data/resource/ResourceResults.h"

#include <algorithm>
#include <cstring>

Result MemoryReadRequest::Resolve(std::string*, uint64_t* size, const char*, uint8_t, bool, const char*)
{
    if (size)
        *size = m_size;
    return 0;
}

int32_t MemoryReadRequest::Read(void* destination, uint64_t count, uint64_t offset)
{
    if (count == 0)
        return ReportResult("MemoryReadRequest::Read", nullptr, kResultResourceEmptyRead, kLevelError);
    if (offset < m_size)
        std::memcpy(destination, m_source + offset, std::min(count, m_size - offset));
    m_consumed = true;
    return kComplete;
}

int32_t MemoryReadRequest::ReadAll(uint8_t** block, const char*, Allocator* allocator, uint64_t allocationSize,
                                   uint64_t readSize, uint64_t offset)
{
    if (readSize == 0)
        return kResultResourceEmptyRead;
    auto* bytes = static_cast<uint8_t*>(AllocateResourceMemory(allocator, allocationSize, 16));
    if (!bytes)
        return ReportResult("MemoryReadRequest::ReadAll", nullptr, kResultResourceNoMemory, kLevelError);
    if (offset < m_size)
        std::memcpy(bytes, m_source + offset, std::min({allocationSize, m_size - offset, readSize}));
    *block = bytes;
    m_consumed = true;
    return kComplete;
}

bool MemoryReadRequest::Poll(Result* result)
{
    if (result)
        *result = 0;
    return true;
}

void MemoryReadRequest::OnFinished(Result)
{
    if (m_consumed) {
        m_source = nullptr;
        m_size = 0;
    }
}
