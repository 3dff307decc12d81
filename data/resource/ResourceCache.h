#pragma once
// ResourceCache: the resources of completed requests by their exact path text, and the deferred
// release of resources so that none is destroyed while it is still loading.
//
// It listens to the request list: a completed request's files (and their dependents) are added
// under their path, one count per request; a released request's files are queued and taken out
// by the removal job. Resources handed to DeferRelease wait in one of two release lists; the
// release job lets go of those that have finished loading. Both jobs run on a game worker and,
// once the frame's budget flag is set, stop when the frame has spent its budget.
//
// One instance, created by the world-system builder and reached through g_resourceCache from
// then until the builder's destroy pass. Lookups from any thread; the rest on the main thread.
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "data/resource/ResourceRequestListener.h"
#include "game/world/WorldObject.h"
#include "host/sync/CriticalSection.h"
#include "host/sync/SlimReaderWriterLock.h"
#include "platform/jobs/CallableJobs.h"

class DeltaTimer;
class Resource;
class ResourcePath;

class ResourceCache : public WorldObject<ResourceCache>, public ResourceRequestListener {
public:
    ResourceCache();
    ~ResourceCache() override;

    // The resource whose path text is `path` byte for byte, with a new reference, or null.
    Resource* Find(const char* path) const;
    Resource* FindByPath(const ResourcePath& path) const;
    // Find; a missing sound bank ("sab") is loaded asynchronously instead, other misses give null.
    Resource* FindOrLoad(const char* path);
    Resource* FindOrLoadPath(const ResourcePath& path);

    // Holds `resource` (a new reference) until the release job finds it loaded; nothing for null
    // or while suspended.
    void DeferRelease(Resource* resource);

    // Once per frame: starts the removal and release jobs when they have work.
    void Tick();
    // Set by a frame phase: the jobs then stop once the frame has spent its budget.
    void SetBudgetFlag() { m_budgetFlag.store(1, std::memory_order_release); }
    bool IsBudgetLimited() const { return m_budgetFlag.load(std::memory_order_acquire) != 0; }

    void OnRequestCompleted(ResourceRequest* request) override;
    void OnRequestReleased(ResourceRequest* request) override;

    // Registers the cache with the request list.
    bool Initialize() override;
    // Stops deferred releases and the tick, waits for the jobs and lets go of what they held.
    void Suspend();
    void Shutdown() override;

    bool IsSuspended() const { return m_suspended != 0; }
    // The count of the entry holding `resource`, 0 when there is none.
    int32_t GetEntryCount(const Resource* resource) const;
    uint64_t GetPendingReleaseCount() const;
    // Waits for the removal and release jobs when they are running.
    void WaitForJobs();

    // FNV-1 of the text's bytes, without normalising.
    static uint32_t HashName(const char* text, uint64_t length);

private:
    struct Entry {
        Resource* resource;
        int32_t count;
    };
    struct Removal {
        Resource* resource;
        uint8_t kind;
    };

    void BeginReleases(DeltaTimer& timer);
    Resource* FindHashed(const char* text, uint64_t length) const;
    void Add(Resource* resource);
    bool Remove(Resource* resource);
    void RunRemovals();
    void RunReleases();
    bool HasBudget() const;
    void StartJob(EventJob& job, void (ResourceCache::*inlineRun)());
    static bool IsRunning(const EventJob& job);

    mutable host::SlimReaderWriterLock m_nameLock;
    host::CriticalSection m_removalLock;
    mutable host::CriticalSection m_releaseLock;
    EventJob m_removalJob;
    EventJob m_releaseJob;
    std::multimap<uint32_t, Entry> m_names;
    std::deque<Removal> m_removals;
    std::vector<Resource*> m_releaseLists[2];
    uint32_t m_currentList = 0;
    uint8_t m_suspended = 0;
    bool m_listening = false;
    std::atomic<uint32_t> m_budgetFlag{0};
};

extern ResourceCache* g_resourceCache;
