#pragma once
// A resource outside any manager, with the path and load state a test gives it.
#include "data/resource/Resource.h"

inline Resource* MakeStandaloneResource(const char* path, int32_t loadState = Resource::kLoadFinished)
{
    auto* resource = new Resource();
    resource->SetPath(path);
    resource->SetLoadState(loadState);
    return resource;
}
