#include "data/resource/ResourceCache.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "data/path/PathHash.h"
#include "data/path/ResourcePath.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceRequest.h"
#include "data/resource/ResourceRequestList.h"
#include "game/jobs/GameJobSystem.h"
#include "game/loop/FrameStepRegistry.h"
#include "game/loop/GameFrameClock.h"
#include "platform/jobs/JobWorkerPool.h"

ResourceCache* g_resourceCache = nullptr;

namespace {

// The game worker both jobs run on, modulo the worker count.
constexpr uint32_t kCacheWorker = 3;

bool IsSoundBank(const char* path)
{
    const char* extension = ResourceManager::FindExtension(path);
    return extension != nullptr && std::strcmp(extension, "sab") == 0;
}

}  // namespace

ResourceCache::ResourceCache()
{
    m_removalJob.SetFunction(Callable<void()>::FromMethod<ResourceCache, &ResourceCache::RunRemovals>(this));
    m_releaseJob.SetFunction(Callable<void()>::FromMethod<ResourceCache, &ResourceCache::RunReleases>(this));
}

ResourceCache::~ResourceCache()
{
    const FrameDelegate* bound = FindFrameStep(FrameStep::kBeginResourceCacheReleases);
    if (bound != nullptr && bound->Target() == this) {
        UnregisterFrameStep(FrameStep::kBeginResourceCacheReleases);
    }
    WaitForJobs();
    Shutdown();
    g_resourceCache = nullptr;
}

uint32_t ResourceCache::HashName(const char* text, uint64_t length)
{
    uint32_t hash = 0x811C9DC5u;
    for (uint64_t i = 0; i < length; ++i) {
        hash = (hash * 16777619u) ^ static_cast<uint8_t>(text[i]);
    }
    return hash;
}

Resource* ResourceCache::FindHashed(const char* text, uint64_t length) const
{
    const uint32_t hash = HashName(text, length);
    std::shared_lock lock(m_nameLock);
    auto [it, end] = m_names.equal_range(hash);
    for (; it != end; ++it) {
        Resource* resource = it->second.resource;
        const char* path = resource->GetPath();
        if (std::strlen(path) == length && std::memcmp(path, text, length) == 0) {
            resource->AddRef();
            return resource;
        }
    }
    return nullptr;
}

Resource* ResourceCache::Find(const char* path) const
{
    return path != nullptr ? FindHashed(path, std::strlen(path)) : nullptr;
}

Resource* ResourceCache::FindByPath(const ResourcePath& path) const
{
    return FindHashed(path.Text(), path.Length());
}

Resource* ResourceCache::FindOrLoad(const char* path)
{
    Resource* found = Find(path);
    if (found != nullptr || path == nullptr || !IsSoundBank(path) || ResourceManager::Get() == nullptr) {
        return found;
    }
    return ResourceManager::Get()->Load(path, HashResourcePath(path), false);
}

Resource* ResourceCache::FindOrLoadPath(const ResourcePath& path)
{
    Resource* found = FindByPath(path);
    if (found != nullptr || !IsSoundBank(path.Text()) || ResourceManager::Get() == nullptr) {
        return found;
    }
    return ResourceManager::Get()->Load(path.Text(), HashResourcePath(path.Text()), false);
}

void ResourceCache::DeferRelease(Resource* resource)
{
    if (resource == nullptr || m_suspended != 0) {
        return;
    }
    resource->AddRef();
    host::CriticalSectionScope scope(m_releaseLock);
    m_releaseLists[m_currentList].push_back(resource);
}

void ResourceCache::OnRequestCompleted(ResourceRequest* request)
{
    std::unique_lock lock(m_nameLock);
    const uint64_t count = request->GetCount();
    for (uint64_t i = 0; i < count; ++i) {
        Resource* resource = request->GetResource(i);
        if (resource != nullptr) {
            Add(resource);
            resource->Release();
        }
    }
}

void ResourceCache::Add(Resource* resource)
{
    const uint32_t hash = HashName(resource->GetPath(), std::strlen(resource->GetPath()));
    auto [it, end] = m_names.equal_range(hash);
    for (; it != end && it->second.resource != resource; ++it) {
    }
    if (it != end) {
        ++it->second.count;
    } else {
        resource->AddRef();
        m_names.insert(end, {hash, Entry{resource, 1}});
    }
    uint32_t dependentCount = 0;
    Resource* const* dependents = resource->GetDependents(&dependentCount);
    for (uint32_t i = 0; i < dependentCount; ++i) {
        if (dependents[i] != nullptr) {
            Add(dependents[i]);
        }
    }
}

void ResourceCache::OnRequestReleased(ResourceRequest* request)
{
    host::CriticalSectionScope scope(m_removalLock);
    const uint64_t count = request->GetCount();
    for (uint64_t i = 0; i < count; ++i) {
        Resource* resource = request->GetResource(i);  // the record's reference
        if (resource != nullptr) {
            m_removals.push_back(Removal{resource, request->GetKind()});
        }
    }
}

bool ResourceCache::Remove(Resource* resource)
{
    if (m_suspended == 0) {
        // The last release waits for the release job, after the resource has loaded.
        resource->AddRef();
        host::CriticalSectionScope scope(m_releaseLock);
        m_releaseLists[m_currentList].push_back(resource);
    }
    const uint32_t hash = HashName(resource->GetPath(), std::strlen(resource->GetPath()));
    auto [it, end] = m_names.equal_range(hash);
    for (; it != end && it->second.resource != resource; ++it) {
    }
    if (it == end) {
        return false;
    }
    if (--it->second.count < 1) {
        m_names.erase(it);
        resource->Release();
    }
    uint32_t dependentCount = 0;
    Resource* const* dependents = resource->GetDependents(&dependentCount);
    for (uint32_t i = 0; i < dependentCount; ++i) {
        if (dependents[i] != nullptr) {
            Remove(dependents[i]);
        }
    }
    return true;
}

bool ResourceCache::HasBudget() const
{
    return m_budgetFlag.load(std::memory_order_acquire) == 0 || g_gameFrameClock == nullptr ||
           g_gameFrameClock->HasFrameBudget();
}

void ResourceCache::RunRemovals()
{
    while (HasBudget()) {
        Removal record{};
        {
            host::CriticalSectionScope scope(m_removalLock);
            if (m_removals.empty()) {
                return;
            }
            record = m_removals.front();
            m_removals.pop_front();
        }
        {
            std::unique_lock lock(m_nameLock);
            Remove(record.resource);
        }
        record.resource->Release();
    }
}

void ResourceCache::RunReleases()
{
    // The list that is not current: only this job changes it while it runs.
    std::vector<Resource*>* list;
    {
        host::CriticalSectionScope scope(m_releaseLock);
        list = &m_releaseLists[m_currentList ^ 1];
    }
    std::vector<Resource*> kept;
    size_t i = 0;
    for (; i < list->size() && HasBudget(); ++i) {
        Resource* resource = (*list)[i];
        if (resource->GetLoadState() == Resource::kLoadFinished) {
            resource->Release();
        } else {
            kept.push_back(resource);
        }
    }
    kept.insert(kept.end(), list->begin() + static_cast<std::ptrdiff_t>(i), list->end());
    list->swap(kept);
}

bool ResourceCache::IsRunning(const EventJob& job)
{
    return job.GetState() == kJobQueued;
}

void ResourceCache::StartJob(EventJob& job, void (ResourceCache::*inlineRun)())
{
    JobWorkerPool* pool = g_gameJobSystem != nullptr ? g_gameJobSystem->GamePool() : nullptr;
    if (pool == nullptr || pool->GetWorkerCount() == 0) {
        // No workers (tools and tests): the work runs at once.
        (this->*inlineRun)();
        return;
    }
    if (job.GetState() == kJobDone) {
        job.Rearm();
    }
    pool->PushToWorker(kCacheWorker % pool->GetWorkerCount(), &job);
}

void ResourceCache::Tick()
{
    m_budgetFlag.store(0, std::memory_order_release);
    if (m_suspended != 0) {
        return;
    }
    if (!IsRunning(m_removalJob)) {
        bool pending;
        {
            host::CriticalSectionScope scope(m_removalLock);
            pending = !m_removals.empty();
        }
        if (pending) {
            StartJob(m_removalJob, &ResourceCache::RunRemovals);
        }
    }
    if (!IsRunning(m_releaseJob)) {
        bool start = false;
        {
            host::CriticalSectionScope scope(m_releaseLock);
            const size_t current = m_releaseLists[m_currentList].size();
            const size_t other = m_releaseLists[m_currentList ^ 1].size();
            if (current != 0 || other != 0) {
                if (other == 0) {
                    m_currentList ^= 1;
                }
                start = true;
            }
        }
        if (start) {
            StartJob(m_releaseJob, &ResourceCache::RunReleases);
        }
    }
}

void ResourceCache::WaitForJobs()
{
    if (IsRunning(m_removalJob)) {
        m_removalJob.Wait();
    }
    if (IsRunning(m_releaseJob)) {
        m_releaseJob.Wait();
    }
}

void ResourceCache::BeginReleases(DeltaTimer&)
{
    Tick();
}

bool ResourceCache::Initialize()
{
    FrameDelegate delegate;
    delegate.BindMember<ResourceCache, &ResourceCache::BeginReleases>(this);
    RegisterFrameStep(FrameStep::kBeginResourceCacheReleases, delegate);
    if (g_resourceRequestList != nullptr && !m_listening) {
        g_resourceRequestList->AddListener(this);
        m_listening = true;
    }
    return true;
}

void ResourceCache::Suspend()
{
    m_suspended = 1;
    WaitForJobs();
    {
        host::CriticalSectionScope scope(m_removalLock);
        std::unique_lock lock(m_nameLock);
        // The records stay queued: Shutdown lets go of them.
        for (const Removal& record : m_removals) {
            Remove(record.resource);
        }
    }
    host::CriticalSectionScope scope(m_releaseLock);
    for (std::vector<Resource*>& list : m_releaseLists) {
        for (Resource* resource : list) {
            resource->Release();
        }
        list.clear();
    }
}

void ResourceCache::Shutdown()
{
    WaitForJobs();
    {
        host::CriticalSectionScope scope(m_removalLock);
        for (const Removal& record : m_removals) {
            record.resource->Release();
        }
        m_removals.clear();
    }
    {
        host::CriticalSectionScope scope(m_releaseLock);
        for (std::vector<Resource*>& list : m_releaseLists) {
            for (Resource* resource : list) {
                resource->Release();
            }
            list.clear();
        }
    }
    {
        std::unique_lock lock(m_nameLock);
        for (auto& [hash, entry] : m_names) {
            entry.resource->Release();
        }
        m_names.clear();
    }
    if (m_listening && g_resourceRequestList != nullptr) {
        g_resourceRequestList->RemoveListener(this);
    }
    m_listening = false;
}

int32_t ResourceCache::GetEntryCount(const Resource* resource) const
{
    std::shared_lock lock(m_nameLock);
    for (const auto& [hash, entry] : m_names) {
        if (entry.resource == resource) {
            return entry.count;
        }
    }
    return 0;
}

uint64_t ResourceCache::GetPendingReleaseCount() const
{
    host::CriticalSectionScope scope(m_releaseLock);
    return m_releaseLists[0].size() + m_releaseLists[1].size();
}
