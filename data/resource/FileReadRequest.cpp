#include "data/resource/FileReadRequest.h"

#include "data/resource/ResourceResults.h"

struct FileReadRequest::Impl
{
};

FileReadRequest::FileReadRequest() : m_impl(nullptr) {}
FileReadRequest::~FileReadRequest() = default;

Result FileReadRequest::Resolve(std::string*, uint64_t*, const char*, bool, const char*)
{
    return kResultResourceNoStorage;
}

int32_t FileReadRequest::Open(const char*)
{
    return kComplete;
}

int32_t FileReadRequest::Read(void*, uint64_t, uint64_t)
{
    return kResultResourceNoStorage;
}

int32_t FileReadRequest::Close()
{
    return kComplete;
}

int32_t FileReadRequest::ReadAll(uint8_t**, const char*, Allocator*, uint64_t, uint64_t readSize, uint64_t)
{
    if (readSize == 0)
        return kResultResourceEmptyRead;
    return kResultResourceNoStorage;
}

bool FileReadRequest::Poll(Result* result)
{
    if (result)
        *result = 0;
    return true;
}
