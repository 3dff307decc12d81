#pragma once
// ResourceRequestList: the open resource requests and the listeners told of their completion
// and release. Requests are made (and listed, with a reference of the list) from any thread;
// the per-frame completion pass, the announcements and shutdown run on the main thread, the
// announcements outside the list's lock so that a listener may make new requests.
//
// One instance, created by the world-system builder and reached through g_resourceRequestList
// until the destroy pass.
#include <cstdint>
#include <vector>

#include "data/resource/ResourceRequest.h"
#include "game/world/WorldObject.h"
#include "host/sync/CriticalSection.h"

class ResourcePath;
class ResourceRequestListener;
class ResourceRequestSet;
struct ResourceFactory;

// One entry of the path list given to Request.
struct ResourceRequestPath {
    const ResourcePath* path;
    const ResourceFactory* parameters;  // null: none
    void* userData;
};

class ResourceRequestList : public WorldObject<ResourceRequestList> {
public:
    ResourceRequestList();
    // Lets go of every request that is still open.
    ~ResourceRequestList() override;

    // A new open request holding the first listed path's resource (the later entries are loaded
    // and let go), with one reference for the caller; null while shutting down.
    ResourceRequest* Request(const ResourceRequestPath* paths, uint64_t count, uint8_t kind);
    // A new open, empty request set; null while shutting down.
    ResourceRequestSet* CreateKindRequest(uint8_t kind);

    void AddListener(ResourceRequestListener* listener);
    void RemoveListener(ResourceRequestListener* listener);
    void NotifyCompleted(ResourceRequest* request);
    void NotifyReleased(ResourceRequest* request);

    // Completes every open request whose files have all finished loading, in list order (the
    // first part of the frame's request and save step).
    void CompleteReady();

    // Refuses new requests and lets go of every open one.
    void Shutdown() override;

    bool IsShuttingDown() const { return m_shuttingDown; }
    uint32_t Count() const;
    bool IsEmpty() const { return Count() == 0; }

    // Takes the request out of the open list; false when it was not listed.
    bool Remove(ResourceRequest* request);

private:
    bool Open(ResourceRequest* request);
    static void Unlink(ResourceRequest* request);

    mutable host::CriticalSection m_lock;
    ResourceRequestLink m_head;
    std::vector<ResourceRequestListener*> m_listeners;
    bool m_shuttingDown = false;
};

extern ResourceRequestList* g_resourceRequestList;
