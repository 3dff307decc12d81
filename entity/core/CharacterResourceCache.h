#pragma once
// CharacterResourceCache: one shared resource set per CharacterResourceKey, counted by the
// entities and requests that use it, released with its last reference. A set is one resource
// request (kind 4) that the derived cache makes and fills. No lock: main thread only.
#include <cstdint>
#include <map>

#include "entity/core/CharacterResourceKey.h"

class ResourceRequestSet;

class CharacterResourceCache {
public:
    CharacterResourceCache() = default;
    // Releases every remaining set's request without OnReleased.
    virtual ~CharacterResourceCache();
    CharacterResourceCache(const CharacterResourceCache&) = delete;
    CharacterResourceCache& operator=(const CharacterResourceCache&) = delete;

    // Adds a reference to the key's set, making it on first use; true when made now.
    bool Acquire(const CharacterResourceKey& key);
    // False when the key has no set (OnMissing is called when asked for) or its request's files
    // are still loading; otherwise IsReady.
    bool IsLoaded(const CharacterResourceKey& key, bool callOnMissing);
    // Drops one reference (every reference when forced); true when the set was removed.
    bool Release(const CharacterResourceKey& key, bool force);
    // Releases every set by force.
    void ReleaseAll();

    uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_entries.size()); }
    // The key's reference count, 0 when absent.
    uint32_t GetReferenceCount(const CharacterResourceKey& key) const;
    // The key's request (may be null), or null when absent.
    ResourceRequestSet* FindRequest(const CharacterResourceKey& key) const;

protected:
    // The set's request with one reference for the cache, or null.
    virtual ResourceRequestSet* Create(const CharacterResourceKey& key) = 0;
    virtual void OnReleased(const CharacterResourceKey& key, ResourceRequestSet* request) = 0;
    virtual void OnMissing(const CharacterResourceKey& key) = 0;
    virtual bool IsReady(const CharacterResourceKey& key);

private:
    struct Entry {
        ResourceRequestSet* request;
        uint32_t count;
    };
    std::map<CharacterResourceKey, Entry> m_entries;
};

// CharacterResourceRef: a key held in the entity manager's cache; empty when its origin id is 0.
// Main thread.
class CharacterResourceRef {
public:
    CharacterResourceRef() = default;
    ~CharacterResourceRef() { Release(); }
    CharacterResourceRef(const CharacterResourceRef&) = delete;
    CharacterResourceRef& operator=(const CharacterResourceRef&) = delete;

    // Acquires a key with a non-zero origin id in the entity manager's cache (releasing what it
    // held); a zero origin id leaves it empty.
    void Assign(const CharacterResourceKey& key);
    void Release();
    // Empty references are ready.
    bool IsReady() const;
    bool IsEmpty() const { return m_key.originId == 0; }
    const CharacterResourceKey& GetKey() const { return m_key; }

private:
    CharacterResourceKey m_key;
};
