#pragma once
// ResourceRequestList: the list of pending resource requests. Requests join from any thread
// under the list's lock; the main thread passes the two notifications to every request in list
// order (without the lock: requests join and leave on the main thread while notifications run);
// Shutdown closes the list and cancels every request.
//
// One instance, created by the world-system builder and reached through g_resourceRequestList
// until the destroy pass. The list does not own its requests: their owners release them.
#include <cstdint>

#include "data/resource/ResourceRequest.h"
#include "game/world/WorldObject.h"
#include "host/sync/CriticalSection.h"

class ResourceKindRequest;

class ResourceRequestList : public WorldObject<ResourceRequestList> {
public:
    ResourceRequestList();
    // Unlinks every request that is still listed.
    ~ResourceRequestList() override;

    // Appends the request; false while the list is closed or when it is listed already.
    bool Add(ResourceRequest* request);
    // Takes the request out of the list; false when it was not listed.
    bool Remove(ResourceRequest* request);
    // A new request of `kind` without paths, listed, with one reference for the caller; null
    // while the list is closed.
    ResourceKindRequest* CreateKindRequest(uint32_t kind);

    // Closes the list, then, under its lock, takes every request out one by one and cancels it
    // with its position.
    void Shutdown() override;

    void NotifyFirst(uint32_t value);
    void NotifySecond(uint32_t value);

    bool IsClosed() const { return m_closed; }
    uint32_t Count() const;

private:
    static void Unlink(ResourceRequest* request);

    host::CriticalSection m_lock;
    ResourceRequest m_head;  // sentinel
    bool m_closed = false;
};

extern ResourceRequestList* g_resourceRequestList;
