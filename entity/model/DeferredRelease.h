#pragma once
// Lets go of a resource reference the way the model code does: through the resource cache's
// deferred release when the cache exists (so that nothing still loading is destroyed), then
// the reference itself. Null is ignored.
#include "data/resource/Resource.h"
#include "data/resource/ResourceCache.h"

inline void ReleaseDeferred(Resource* resource)
{
    if (resource == nullptr) {
        return;
    }
    if (g_resourceCache != nullptr) {
        g_resourceCache->DeferRelease(resource);
    }
    resource->Release();
}
