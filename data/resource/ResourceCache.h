#pragma once
// ResourceCache: resources by full name with per-frame deferred release. One instance, created by
// the world-system builder and reached through g_resourceCache from then until the builder's
// destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class ResourceCache : public WorldObject<ResourceCache> {
public:
    ResourceCache() = default;
    ~ResourceCache() override;
};

extern ResourceCache* g_resourceCache;
