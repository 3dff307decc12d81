#pragma once
// SkinRequestMap: one shared resource request per SkinKey, counted by the entities that wear
// the skin. A request is made (kind 4) and filled by every skin listener when its key is first
// acquired, and let go when the last reference goes or on a forced release. Owned by the
// character skin system; main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "game/services/SkinListener.h"

class ResourceRequestSet;

class SkinRequestMap {
public:
    struct Entry {
        ResourceRequestSet* request = nullptr;  // one reference held, or none
        uint32_t count = 0;
        uint32_t lastKeyWord = 0;
    };

    // Makes an empty kind-4 request, or null (no request list, or it is shutting down).
    using RequestMaker = ResourceRequestSet* (*)();

    explicit SkinRequestMap(const std::vector<SkinListener*>* listeners) : m_listeners(listeners) {}
    virtual ~SkinRequestMap();
    SkinRequestMap(const SkinRequestMap&) = delete;
    SkinRequestMap& operator=(const SkinRequestMap&) = delete;

    // True when the key was new (and its request was made); an existing entry gains a reference.
    bool Acquire(const SkinKey& key);
    // Drops a reference; the entry goes when it reaches 0, or at once with `force`. True when the
    // entry went.
    bool Release(const SkinKey& key, bool force);
    void ReleaseAll();

    // The request filled by every listener, or null when none of them added anything.
    virtual ResourceRequestSet* CreateRequest(const SkinKey& key);
    virtual void ReleaseRequest(const SkinKey& key);
    // Every listener has loaded the skin.
    virtual bool IsRequestReady(const SkinKey& key);

    const Entry* Find(const SkinKey& key) const;
    // Every entry's request has loaded (entries without a request count as loaded).
    bool AreAllLoaded() const;
    size_t Size() const { return m_entries.size(); }

    static void SetRequestMaker(RequestMaker maker);

private:
    const std::vector<SkinListener*>* m_listeners;
    std::map<SkinKey, Entry> m_entries;
};
