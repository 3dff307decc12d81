#pragma once
// ResourceRequestList: the list of pending resource requests. One instance, created by the world-
// system builder and reached through g_resourceRequestList from then until the builder's destroy
// pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class ResourceRequestList : public WorldObject<ResourceRequestList> {
public:
    ResourceRequestList() = default;
    ~ResourceRequestList() override;
};

extern ResourceRequestList* g_resourceRequestList;
