// Load scheduling: pending sets, load queues, the loader body, completions and shutdown.
#include "data/resource/LoadQueue.h"
#include "data/resource/LoaderThreads.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceMemory.h"
#include "data/resource/ResourceReadRequest.h"
#include "data/resource/ResourceResults.h"
#include "platform/core/Clock.h"

#include <cstring>
#include <mutex>
#include <string_view>

namespace {

// Out-of-memory answers of the resource, storage, memory and GPU modules: retried for a while.
bool IsOutOfMemory(Result code)
{
    return code == ResultCode(0x96080000) || code == ResultCode(0x96050006) || code == ResultCode(0x96030001) ||
           code == ResultCode(0x96100000);
}

constexpr int64_t kOutOfMemoryRetrySpan = 300000;  // clock units: one second

// Rounds of SpinPause a loader with nothing to do keeps looking for work before it goes back to
// waiting on its event (a few microseconds): loads queued one after another then cost no wake-up.
constexpr uint32_t kIdleSpinRounds = 64;

struct FolderQueue
{
    std::string_view prefix;
    int32_t index;
};
constexpr FolderQueue kFolderQueues[] = {
    {"chara/", 0}, {"animation/", 1}, {"env/", 2},       {"vfx/", 3},    {"map/", 4},
    {"sound/", 5}, {"stageset/", 6},  {"cut/", 7},       {"ui/", 8},     {"shader/", 9},
    {"system/", 10}, {"dtbx/", 11},   {"movie/", 12},
};

} // namespace

void ResourceManager::AddPending(Resource* resource)
{
    ResourceBucketSet& set = m_pending[resource->GetPriority()];
    ResourceBucketSet::Bucket& bucket = set.ForHash(resource->GetHash());
    std::unique_lock lock(bucket.lock);
    set.Insert(bucket, resource->GetHash(), resource);
    m_pendingTotal.fetch_add(1, std::memory_order_acq_rel);
}

void ResourceManager::QueueLoad(Resource* resource)
{
    uint64_t need = kMemoryToStartLoad;
    if (resource && resource->HasFlags(Resource::kFlagVoice) && std::strncmp(resource->GetPath(), "sound/voice/", 12) == 0)
        need = kMemoryToStartVoice;
    bool cancel = false;
    if (GetAvailableMemory() < need) {
        if (!m_shuttingDown.load(std::memory_order_acquire)) {
            if (resource) {
                resource->AddRef();
                AddPending(resource);
            }
            return;
        }
        cancel = true;
    }
    if (resource) {
        resource->AddRef();  // held by the load until FinishLoad
        if (cancel)
            resource->SetCancelFlag();
        if (m_inFlight.fetch_add(1, std::memory_order_acq_rel) < kMaxInFlight) {
            resource->SetFlags(Resource::kFlagInFlight);
            resource->PrepareLoad();
            PushToLoadQueue(resource);
        } else {
            m_inFlight.fetch_sub(1, std::memory_order_acq_rel);
            AddPending(resource);
        }
    } else if (m_pendingTotal.load(std::memory_order_acquire) != 0) {
        IssuePending(0, cancel);
    }
    WakeLoaders();
}

void ResourceManager::IssuePending(int32_t lowestPriority, bool cancel)
{
    if (m_inFlight.load(std::memory_order_acquire) >= kMaxInFlight)
        return;
    std::vector<Resource*> taken;
    for (int32_t priority = 2; priority >= lowestPriority && priority >= 0; --priority) {
        ResourceBucketSet& set = m_pending[priority];
        for (uint32_t b = 0; b < ResourceBucketSet::kBucketCount && set.Count() != 0; ++b) {
            ResourceBucketSet::Bucket& bucket = set.At(b);
            if (!bucket.lock.TryLockExclusive())
                continue;
            while (!bucket.entries.empty() && taken.size() < kMaxInFlight &&
                   m_inFlight.load(std::memory_order_acquire) < kMaxInFlight) {
                auto it = bucket.entries.begin();
                Resource* resource = it->second;
                bucket.entries.erase(it);
                set.AddToCount(-1);
                m_pendingTotal.fetch_sub(1, std::memory_order_acq_rel);
                if (cancel) {
                    resource->SetCancelFlag();
                    if (resource->GetRequest())
                        resource->GetRequest()->OnIssuedCancelled();
                }
                m_inFlight.fetch_add(1, std::memory_order_acq_rel);
                resource->SetFlags(Resource::kFlagInFlight);
                taken.push_back(resource);
            }
            bucket.lock.UnlockExclusive();
            if (taken.size() >= kMaxInFlight || m_inFlight.load(std::memory_order_acquire) >= kMaxInFlight)
                break;
        }
    }
    for (Resource* resource : taken) {
        resource->PrepareLoad();
        PushToLoadQueue(resource);
    }
}

void ResourceManager::IssuePendingIfMemory(int32_t lowestPriority, bool wake)
{
    uint32_t expected = 0;
    if (!m_issueGuard.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return;
    if (GetAvailableMemory() > 0x1FFFFFFF) {
        IssuePending(lowestPriority, false);
        if (wake)
            WakeLoaders();
    }
    m_issueGuard.store(0, std::memory_order_release);
}

void ResourceManager::PushToLoadQueue(Resource* resource)
{
    int32_t index = -1;
    resource->SetFlags(Resource::kFlagResolveFirst);
    const char* path = resource->GetPath();
    for (const FolderQueue& folder : kFolderQueues) {
        if (std::strncmp(path, folder.prefix.data(), folder.prefix.size()) == 0) {
            index = folder.index;
            break;
        }
    }
    const int32_t last = static_cast<int32_t>(m_loaderCount) - 1;
    if (index < 0 || index >= last)
        index = last;
    m_queued.fetch_add(1, std::memory_order_acq_rel);
    m_queues[static_cast<uint32_t>(index)]->Push(resource);
}

void ResourceManager::WakeLoaders()
{
    if (m_loaders && m_queued.load(std::memory_order_acquire) != 0)
        m_loaders->WakeIdle();
}

void ResourceManager::PutBack(Resource* resource)
{
    ForgetInFlight(resource);
    resource->ClearFlags(Resource::kFlagPriorityOffMain);
    resource->SetFlags(Resource::kFlagPriorityRetry);
    AddPending(resource);  // the load's reference becomes the pending entry's
}

void ResourceManager::RunResource(uint32_t index, Resource* resource)
{
    for (;;) {
        if (resource->IsCancelRequested()) {
            resource->Cancel();
            return;
        }
        if (resource->GetLoadState() == Resource::kLoadDataReady) {
            const Result loaded = resource->OnDataLoaded();
            if (Failed(loaded)) {
                resource->FailLoad(loaded);
            } else {
                resource->SetResultState(Resource::kResultLoaded);
                CompleteLoad(resource);
            }
            return;
        }
        const int32_t answer = resource->Update();
        if (Failed(answer)) {
            ResourceReadRequest* request = resource->GetRequest();
            // Waiting for memory is for a block that could be had once others let theirs go.
            if (request && IsOutOfMemory(answer) && ResourceMemoryCouldHold(resource->GetDataSize())) {
                const int64_t now = GetClockTime();
                if (request->m_firstFailureTime == 0) {
                    request->m_firstFailureTime = now != 0 ? now : 1;
                    PutBack(resource);
                    return;
                }
                if (now - request->m_firstFailureTime <= kOutOfMemoryRetrySpan) {
                    PutBack(resource);
                    return;
                }
            }
            resource->FailLoad(answer);
            return;
        }
        switch (answer) {
        case Resource::kStepIdle:
            if (resource->GetLoadState() == Resource::kLoadDataReady)
                continue;
            return;
        case Resource::kStepNext:
            continue;
        case Resource::kStepRetry:
            PutBack(resource);
            return;
        default:
            m_waiting[index].push_back(resource);
            return;
        }
    }
}

void ResourceManager::RunLoader(uint32_t index)
{
    std::vector<Resource*>& waiting = m_waiting[index];
    uint32_t idleSpins = 0;
    uint32_t spinRound = 0;
    for (;;) {
        if (index == 0 && m_pending[2].Count() != 0)
            IssuePendingIfMemory(2, false);

        Resource* next = nullptr;
        for (size_t k = 0; k < waiting.size();) {
            Resource* resource = waiting[k];
            Result result = 0;
            const bool done = resource->GetRequest()->Poll(&result);
            if (Failed(result) || done) {
                waiting[k] = waiting.back();
                waiting.pop_back();
                if (Failed(result)) {
                    resource->FailLoad(result);
                    continue;
                }
                next = resource;
                break;
            }
            ++k;
        }
        if (!next && waiting.size() >= kMaxInFlight) {
            std::this_thread::yield();
            continue;
        }
        if (!next && m_queued.load(std::memory_order_acquire) != 0) {
            for (uint32_t k = 0; k < m_loaderCount && !next; ++k)
                next = m_queues[(index + k) % m_loaderCount]->Pop();
            if (next)
                m_queued.fetch_sub(1, std::memory_order_acq_rel);
        }
        if (next) {
            idleSpins = 0;
            RunResource(index, next);
        }

        if (m_queued.load(std::memory_order_acquire) != 0)
            continue;
        if (m_pendingTotal.load(std::memory_order_acquire) != 0) {
            IssuePendingIfMemory(0, true);
            if (m_queued.load(std::memory_order_acquire) != 0)
                continue;
        }
        if (waiting.empty()) {
            if (idleSpins++ >= kIdleSpinRounds || m_shuttingDown.load(std::memory_order_acquire))
                return;
            SpinPause(spinRound);
            continue;
        }
        idleSpins = 0;
        std::this_thread::yield();
    }
}

void ResourceManager::CompleteLoad(Resource* resource)
{
    // Only loads that were counted in flight are counted out again.
    const uint32_t before =
        resource->m_resourceFlags.fetch_and(~Resource::kFlagInFlight, std::memory_order_acq_rel);
    const bool counted = (before & Resource::kFlagInFlight) != 0;
    if (resource->HasFlags(Resource::kFlagMainThreadCompletion)) {
        ResourceBucketSet::Bucket& bucket = m_completions.ForHash(resource->GetHash());
        std::unique_lock lock(bucket.lock);
        m_completions.Insert(bucket, resource->GetHash(), resource);
    } else {
        resource->FinishLoad(resource->OnStateChanged(resource->GetResultState()));
    }
    if (counted)
        m_inFlight.fetch_sub(1, std::memory_order_acq_rel);
}

void ResourceManager::Tick()
{
    if (m_completions.Count() != 0) {
        for (uint32_t b = 0; b < ResourceBucketSet::kBucketCount; ++b) {
            ResourceBucketSet::Bucket& bucket = m_completions.At(b);
            for (;;) {
                Resource* resource = nullptr;
                {
                    std::unique_lock lock(bucket.lock);
                    if (bucket.entries.empty())
                        break;
                    auto it = bucket.entries.begin();
                    resource = it->second;
                    bucket.entries.erase(it);
                    m_completions.AddToCount(-1);
                }
                resource->FinishLoad(resource->OnStateChanged(resource->GetResultState()));
            }
        }
    }
    QueueLoad(nullptr);
}

void ResourceManager::Shutdown()
{
    std::vector<Resource*> mounted;
    {
        host::CriticalSectionScope scope(m_mountLock);
        mounted.swap(m_mounted);
    }
    for (auto it = mounted.rbegin(); it != mounted.rend(); ++it)
        (*it)->Release();
    SetShuttingDown();
    while (!IsIdle()) {
        Tick();
        std::this_thread::yield();
    }
    for (uint32_t b = 0; b < ResourceBucketSet::kBucketCount; ++b) {
        ResourceBucketSet::Bucket& bucket = m_table.At(b);
        std::unique_lock lock(bucket.lock);
        m_table.AddToCount(-static_cast<int32_t>(bucket.entries.size()));
        bucket.entries.clear();
    }
    if (m_loaders)
        m_loaders->Stop();
    m_loaders.reset();
    m_queues.clear();
    m_waiting.clear();
}
