#include "data/resource/ResourceManager.h"

#include "data/path/PathHash.h"
#include "data/resource/ContentPack.h"
#include "data/resource/LoadQueue.h"
#include "data/resource/LoaderThreads.h"
#include "data/resource/MemoryReadRequest.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceResults.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace {

std::atomic<ResourceManager*> g_manager{nullptr};
std::atomic<bool> g_hasMainThread{false};
std::thread::id g_mainThread;

Resource* CreatePlainResource(void*, void*)
{
    return new Resource();
}

} // namespace

ResourceManager* ResourceManager::Create(uint32_t loaderThreads)
{
    if (g_manager.load(std::memory_order_acquire))
        return nullptr;
    auto* manager = new ResourceManager(loaderThreads);
    g_manager.store(manager, std::memory_order_release);
    return manager;
}

void ResourceManager::Destroy()
{
    ResourceManager* manager = g_manager.load(std::memory_order_acquire);
    if (!manager)
        return;
    delete manager;
}

ResourceManager* ResourceManager::Get()
{
    return g_manager.load(std::memory_order_acquire);
}

bool ResourceManager::IsMainThread()
{
    return !g_hasMainThread.load(std::memory_order_acquire) || std::this_thread::get_id() == g_mainThread;
}

ResourceManager::ResourceManager(uint32_t loaderThreads)
{
    g_mainThread = std::this_thread::get_id();
    g_hasMainThread.store(true, std::memory_order_release);
    m_mainThread = g_mainThread;
    if (loaderThreads == 0) {
        const uint32_t logical = std::thread::hardware_concurrency();
        loaderThreads = logical > 2 ? logical - 2 : 1;
    }
    m_loaderCount = std::clamp<uint32_t>(loaderThreads, 1, 32);
}

ResourceManager::~ResourceManager()
{
    if (m_loaders)
        m_loaders->Stop();
    m_loaders.reset();
    g_manager.store(nullptr, std::memory_order_release);
    g_hasMainThread.store(false, std::memory_order_release);
}

Result ResourceManager::Initialize()
{
    m_waiting.resize(m_loaderCount);
    for (auto& list : m_waiting)
        list.reserve(kMaxInFlight);
    for (uint32_t i = 0; i < m_loaderCount; ++i)
        m_queues.push_back(std::make_unique<LoadQueue>());
    RegisterKind(ResourceFactory::Make(&ContentPack::Create), "pac");
    ListenToLanguageChanges();
    m_loaders = std::make_unique<LoaderThreads>(
        m_loaderCount, [this](uint32_t index) { RunLoader(index); },
        [this] { return m_queued.load(std::memory_order_acquire) != 0; });
    if (m_loaders->Count() != m_loaderCount)
        return ReportResult("ResourceManager::Initialize", nullptr, kResultResourceNoMemory, kLevelError);
    return 0;
}

uint64_t ResourceManager::GetAvailableMemory() const
{
    return m_memoryProbe ? m_memoryProbe() : UINT64_MAX;
}

bool ResourceManager::NeedsNormalising(const char* path)
{
    char previous = 0;
    for (const char* p = path; *p; ++p) {
        const char c = *p;
        const bool separator = c == '/' || c == '\\';
        if (c == '\\' || (c >= 'A' && c <= 'Z') || (separator && (previous == '/' || previous == '\\')))
            return true;
        previous = c;
    }
    return false;
}

bool ResourceManager::NormalisePath(const char* path, char* out)
{
    size_t length = 0;
    bool previousSeparator = false;
    for (const char* p = path; *p; ++p) {
        char c = *p;
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        // A separator directly after a separator is skipped, as the path hash skips it, so that
        // one file never gets two resources under one hash.
        if (c == '/' && previousSeparator)
            continue;
        previousSeparator = c == '/';
        if (length == kMaxPathLength) {
            out[length] = 0;
            return false;
        }
        out[length++] = c;
    }
    out[length] = 0;
    return true;
}

const char* ResourceManager::FindExtension(const char* path)
{
    const size_t length = std::strlen(path);
    for (size_t i = length; i-- > 1;)
        if (path[i] == '.')
            return path + i + 1;
    return nullptr;
}

const char* ResourceManager::NormalisedOrNull(const char* path, char* buffer)
{
    // A path that needs no normalising is used as given, without a copy.
    if (!NeedsNormalising(path) && std::strlen(path) <= kMaxPathLength)
        return path;
    if (!NormalisePath(path, buffer)) {
        ReportResult(path, nullptr, kResultResourceBadArgument, kLevelError);
        return nullptr;
    }
    return buffer;
}

Resource* ResourceManager::Load(const char* path, uint32_t hash, bool synchronous, const ResourceFactory& parameters,
                                void* userData)
{
    if (!path || !*path) {
        ReportResult("ResourceManager::Load", nullptr, kResultResourceEmptyPath, kLevelError);
        return nullptr;
    }
    char buffer[kMaxPathLength + 1];
    const char* normalised = NormalisedOrNull(path, buffer);
    if (!normalised)
        return nullptr;
    return GetOrCreate(normalised, FindExtension(normalised), hash, synchronous, parameters, userData);
}

Resource* ResourceManager::FindLocked(ResourceBucketSet::Bucket& bucket, uint32_t hash, const char* path)
{
    // One descent of the tree, then along the equal hashes (equal_range would descend twice).
    for (auto it = bucket.entries.lower_bound(hash); it != bucket.entries.end() && it->first == hash; ++it)
        if (std::strcmp(it->second->GetPath(), path) == 0)
            return it->second;
    return nullptr;
}

Resource* ResourceManager::GetOrCreate(const char* path, const char* extension, uint32_t hash, bool synchronous,
                                       const ResourceFactory& parameters, void* userData)
{
    if (!path || !*path) {
        ReportResult("ResourceManager::GetOrCreate", nullptr, kResultResourceEmptyPath, kLevelError);
        return nullptr;
    }
    ResourceBucketSet::Bucket& bucket = m_table.ForHash(hash);
    Resource* resource = nullptr;
    {
        std::shared_lock lock(bucket.lock);
        resource = FindLocked(bucket, hash, path);
        if (resource)
            resource->AddRef();
    }
    if (resource) {
        if (synchronous) {
            while (resource->GetLoadState() != Resource::kLoadFinished) {
                if (IsMainThread())
                    Tick();
                std::this_thread::yield();
            }
        }
        return resource;
    }
    int32_t created;
    {
        std::unique_lock lock(bucket.lock);
        created = Create(&resource, hash, bucket, path, extension, synchronous, false, parameters, userData);
    }
    if (created != 0)
        return created == 1 ? resource : nullptr;
    if (!synchronous) {
        QueueLoad(resource);
        return resource;
    }
    const Result loaded = resource->LoadNow();
    if (Failed(loaded))
        ReportResult(path, nullptr, loaded, kLevelError);
    const int32_t state = resource->GetResultState();
    if (state == Resource::kResultFailed || state == Resource::kResultCancelled) {
        resource->Release();
        return nullptr;
    }
    return resource;
}

int32_t ResourceManager::Create(Resource** out, uint32_t hash, ResourceBucketSet::Bucket& bucket, const char* path,
                                const char* extension, bool synchronous, bool fromMemory,
                                const ResourceFactory& parameters, void* userData)
{
    if (Resource* found = FindLocked(bucket, hash, path)) {
        found->AddRef();
        *out = found;
        return 1;
    }
    ResourceFactory factory = parameters;
    if (factory.IsEmpty() && extension) {
        std::shared_lock lock(m_kindsLock);
        for (const ResourceKind& kind : m_kinds) {
            if (std::strcmp(kind.extension, extension) == 0) {
                factory = kind.factory;
                break;
            }
        }
    }
    if (factory.IsEmpty())
        factory = ResourceFactory::Make(&CreatePlainResource);
    Resource* resource = factory(userData);
    if (!resource) {
        ReportResult(path, nullptr, kResultResourceNoMemory, kLevelError);
        return -1;
    }
    resource->SetHash(hash);
    resource->SetPath(path);
    ApplyLanguage(resource);
    if (fromMemory) {
        const bool copy = resource->HasFlags(Resource::kFlagCopyMemory) || synchronous;
        if (copy)
            resource->SetFlags(Resource::kFlagCopyMemory);
        resource->SetLoadMode(copy && !IsMainThread() ? 4 : 3);
    } else {
        resource->SetLoadMode(synchronous ? 1 : 2);
    }
    resource->AddRef();
    m_table.Insert(bucket, hash, resource);
    *out = resource;
    return 0;
}

Resource* ResourceManager::LoadFromMemory(const char* path, const void* data, uint64_t size,
                                          const ResourceFactory& parameters)
{
    if (!data || size == 0 || !path) {
        ReportResult("ResourceManager::LoadFromMemory", nullptr, kResultResourceBadArgument, kLevelError);
        return nullptr;
    }
    if (!*path) {
        ReportResult("ResourceManager::LoadFromMemory", nullptr, kResultResourceEmptyPath, kLevelError);
        return nullptr;
    }
    const uint32_t hash = HashResourcePath(path);
    char buffer[kMaxPathLength + 1];
    const char* normalised = NormalisedOrNull(path, buffer);
    if (!normalised)
        return nullptr;
    ResourceBucketSet::Bucket& bucket = m_table.ForHash(hash);
    Resource* resource = nullptr;
    {
        std::shared_lock lock(bucket.lock);
        resource = FindLocked(bucket, hash, normalised);
        if (resource) {
            resource->AddRef();
            return resource;
        }
    }
    int32_t created;
    {
        std::unique_lock lock(bucket.lock);
        created = Create(&resource, hash, bucket, normalised, FindExtension(normalised), true, true, parameters,
                         nullptr);
    }
    if (created != 0)
        return created == 1 ? resource : nullptr;
    if (IsMainThread()) {
        const Result loaded = resource->LoadFromMemoryNow(data, size);
        if (Failed(loaded))
            ReportResult(normalised, nullptr, loaded, kLevelError);
        const int32_t state = resource->GetResultState();
        if (state == Resource::kResultFailed || state == Resource::kResultCancelled) {
            resource->Release();
            return nullptr;
        }
        return resource;
    }
    resource->SetRequest(new MemoryReadRequest(data, size));
    resource->SetDataSize(size);
    QueueLoad(resource);
    return resource;
}

Result ResourceManager::RegisterKind(const ResourceFactory& factory, const char* extension)
{
    std::unique_lock lock(m_kindsLock);
    for (const ResourceKind& kind : m_kinds)
        if (std::strcmp(kind.extension, extension) == 0)
            return ReportResult(extension, nullptr, kResultResourceKindExists, kLevelError);
    m_kinds.push_back(ResourceKind{factory, extension});
    return 0;
}

std::vector<std::string> ResourceManager::GetKindExtensions()
{
    std::shared_lock lock(m_kindsLock);
    std::vector<std::string> extensions;
    for (const ResourceKind& kind : m_kinds)
        extensions.emplace_back(kind.extension);
    return extensions;
}

Result ResourceManager::RegisterFileGroup(const char* name, const FileGroupEntry* entries, uint32_t count)
{
    host::CriticalSectionScope scope(m_fileGroupLock);
    for (const FileGroup& group : m_fileGroups)
        if (std::strcmp(group.name, name) == 0)
            return ReportResult(name, nullptr, kResultResourceGroupExists, kLevelError);
    FileGroup group;
    group.name = name;
    group.entries.assign(entries, entries + count);
    m_fileGroups.push_back(std::move(group));
    return 0;
}

const FileGroup* ResourceManager::FindFileGroup(const char* name)
{
    host::CriticalSectionScope scope(m_fileGroupLock);
    for (const FileGroup& group : m_fileGroups)
        if (std::strcmp(group.name, name) == 0)
            return &group;
    return nullptr;
}

void ResourceManager::DestroyIfUnused(Resource* resource)
{
    ResourceBucketSet::Bucket& bucket = m_table.ForHash(resource->GetHash());
    {
        std::unique_lock lock(bucket.lock);
        if (resource->ReferenceCount() != 1)
            return;
        // A resource that is not in the table is held by someone else: leave it to them.
        if (!m_table.Remove(bucket, resource->GetHash(), resource))
            return;
    }
    // Takes the count to 0: OnFinalRelease, then Destroy (unload, bookkeeping, delete).
    resource->RefCountedObject::Release();
}

void ResourceManager::ForgetInFlight(Resource* resource)
{
    const uint32_t before = resource->m_resourceFlags.fetch_and(~Resource::kFlagInFlight, std::memory_order_acq_rel);
    if (before & Resource::kFlagInFlight) {
        uint32_t count = m_inFlight.load(std::memory_order_acquire);
        while (count != 0 && !m_inFlight.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) {
        }
    }
}
