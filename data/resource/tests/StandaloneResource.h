#pragma once
// A resource outside any manager, with the path and load state a test gives it.
#include "data/resource/Resource.h"
#include "data/resource/ResourceMemory.h"

#include <cstring>

inline Resource* MakeStandaloneResource(const char* path, int32_t loadState = Resource::kLoadFinished)
{
    auto* resource = new Resource();
    resource->SetPath(path);
    resource->SetLoadState(loadState);
    return resource;
}

// A kind whose bytes are its own path text, read without any file.
class PathEchoResource : public Resource {
protected:
    // The reading step: the path text becomes the data and the bytes are ready.
    int32_t EchoPath()
    {
        const size_t length = std::strlen(GetPath());
        auto* bytes = static_cast<uint8_t*>(AllocateResourceMemory(nullptr, length, 16));
        std::memcpy(bytes, GetPath(), length);
        FreeData();
        m_data = bytes;
        m_dataSize = length;
        SetLoadState(kLoadDataReady);
        return kStepNext;
    }
};
