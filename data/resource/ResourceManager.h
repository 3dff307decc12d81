#pragma once
// ResourceManager: the single registry through which every file of the game becomes a live
// Resource. Game code asks by path; the manager finds the one Resource of that path or creates
// it through the kind registered for the extension and loads it, synchronously on the calling
// thread or asynchronously on the loader threads, completing main-thread kinds in Tick.
// It also keeps the mounted packs and the named file groups.
//
// One instance per run, reached through Get(); created by the platform start-up, ticked once
// per frame on the main thread, drained by Shutdown and then destroyed. Every operation except
// Tick, Shutdown and the mounts may be called from any thread.
#include "data/resource/ResourceBucketSet.h"
#include "data/resource/ResourceFactory.h"
#include "host/sync/CriticalSection.h"
#include "host/sync/ReaderWriterLock.h"
#include "platform/core/Result.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class LoadQueue;
class LoaderThreads;
class Resource;

// Where a path language rule takes its language from: `answer`(`context`) gives a language
// index (0-13, 14 none).
struct PathLanguageSource
{
    uint32_t (*answer)(void* context) = nullptr;
    void* context = nullptr;
    uint32_t operator()() const { return answer != nullptr ? answer(context) : 14u; }
};

// Adds the re-targeting of localised resources to the text language's listeners (once per
// settings object).
void ListenToLanguageChanges();

struct ResourceKind
{
    ResourceFactory factory;
    const char* extension = nullptr;  // the caller's text, not copied; without the '.'
};

struct FileGroupEntry
{
    char name[64] = {};
    uint32_t length = 0;
    uint8_t flag = 0;
};

struct FileGroup
{
    const char* name = nullptr;
    std::vector<FileGroupEntry> entries;
};

class ResourceManager
{
public:
    static constexpr uint32_t kMaxInFlight = 8192;
    static constexpr uint32_t kMaxPathLength = 255;
    static constexpr uint64_t kMemoryToStartLoad = 0x20000000;
    static constexpr uint64_t kMemoryToStartVoice = 0x10000000;

    // Creates the single manager (the calling thread becomes the main thread). `loaderThreads`
    // 0 picks logical processors minus 2, clamped to 1..32. Null when one exists already.
    static ResourceManager* Create(uint32_t loaderThreads = 0);
    // Destroys the manager and clears the global; call Shutdown first.
    static void Destroy();
    static ResourceManager* Get();
    static bool IsMainThread();

    // Extension of a normalised path: the text after the last '.', searched down to the second
    // character without stopping at '/'. Null when there is none.
    static const char* FindExtension(const char* path);
    // Lower case, '/' for '\\', no separator directly after a separator (as the path hash reads
    // it). Answers false when the result would exceed kMaxPathLength; `out` holds 256 bytes.
    static bool NormalisePath(const char* path, char* out);
    // True when NormalisePath would change the text.
    static bool NeedsNormalising(const char* path);
    // The path itself when it needs no normalising, else its normalised form in `buffer` (256
    // bytes); null, reported as 0x96080001, when the normalised path is too long.
    static const char* NormalisedOrNull(const char* path, char* buffer);

    Result Initialize();

    Resource* Load(const char* path, uint32_t hash, bool synchronous, const ResourceFactory& parameters = {},
                   void* userData = nullptr);
    Resource* GetOrCreate(const char* path, const char* extension, uint32_t hash, bool synchronous,
                          const ResourceFactory& parameters, void* userData);
    Resource* LoadFromMemory(const char* path, const void* data, uint64_t size, const ResourceFactory& parameters = {});
    Result RegisterKind(const ResourceFactory& factory, const char* extension);
    // The registered kinds' extensions, in registration order.
    std::vector<std::string> GetKindExtensions();
    Result RegisterFileGroup(const char* name, const FileGroupEntry* entries, uint32_t count);
    const FileGroup* FindFileGroup(const char* name);
    void DestroyIfUnused(Resource* resource);

    // Scheduling (loader threads).
    void QueueLoad(Resource* resource);
    void IssuePending(int32_t lowestPriority, bool cancel);
    void IssuePendingIfMemory(int32_t lowestPriority, bool wake);
    void PushToLoadQueue(Resource* resource);
    void WakeLoaders();
    void RunLoader(uint32_t index);
    void CompleteLoad(Resource* resource);
    void Tick();
    void Shutdown();

    // Packs. MountPacks asks the stop query before each pack: when it answers true (a quit
    // asked for during start-up) the mounting ends there with kResultResourceCancelled.
    using StopQuery = bool (*)();
    void SetStopQuery(StopQuery query) { m_stopQuery = query; }
    Result MountPacks(bool reducedContent);
    Result MountPack(const char* path);
    uint32_t MountedPackCount();
    // The fixed mount order; the reduced configuration mounts three packs.
    static const char* const* PackList(bool reducedContent, uint32_t* count);

    // Gives a resource the language its path takes: the answer of the first language rule whose
    // prefix starts the path, else the current text language (1 when there is no language
    // object).
    static void ApplyLanguage(Resource* resource);
    uint32_t ApplyPathLanguage(const char* path) const;
    // A rule: paths starting with `prefix` take `source`'s language. Localised loaded resources
    // under the prefix are re-targeted and reloaded when that language is not the text
    // language. A prefix registered already gives 0x9608000a.
    Result RegisterPathLanguageRule(const PathLanguageSource& source, const char* prefix);
    // Re-applies the languages of the localised loaded resources under the prefix (every one
    // for RetargetAllLanguages) and reloads those whose language changed, packs first.
    void RetargetLanguage(const char* prefix, uint64_t length);
    void RetargetAllLanguages() { RetargetLanguage(nullptr, 0); }
    // The sound side's rules: the voice files ("sound/voice/") and the voice packs' name prefixes
    // take the voice language, and a voice-language change re-targets them.
    Result RegisterVoiceLanguageRules(bool demoBuild);
    // True when a resource of this normalised path exists.
    bool Exists(const char* path, uint32_t hash);

    uint32_t GetInFlightCount() const { return m_inFlight.load(std::memory_order_acquire); }
    uint32_t GetCompletionCount() const { return m_completions.Count(); }
    uint32_t GetPendingTotal() const { return m_pendingTotal.load(std::memory_order_acquire); }
    uint32_t GetResourceCount() const { return m_table.Count(); }
    uint32_t GetLoaderCount() const { return m_loaderCount; }
    bool IsIdle() const { return GetInFlightCount() == 0 && GetCompletionCount() == 0 && GetPendingTotal() == 0; }
    void SetShuttingDown() { m_shuttingDown.store(1, std::memory_order_release); }

    // Where available physical memory comes from; tests drive the thresholds through it.
    using MemoryProbe = uint64_t (*)();
    void SetAvailableMemoryProbe(MemoryProbe probe) { m_memoryProbe = probe; }
    uint64_t GetAvailableMemory() const;

    // Bookkeeping of a resource that is being destroyed.
    void ForgetInFlight(Resource* resource);

    ~ResourceManager();

private:
    explicit ResourceManager(uint32_t loaderThreads);

    Resource* FindLocked(ResourceBucketSet::Bucket& bucket, uint32_t hash, const char* path);
    int32_t Create(Resource** out, uint32_t hash, ResourceBucketSet::Bucket& bucket, const char* path,
                   const char* extension, bool synchronous, bool fromMemory, const ResourceFactory& parameters,
                   void* userData);
    void AddPending(Resource* resource);
    void PutBack(Resource* resource);
    // Runs a resource's steps on a loader thread; true when it joined the waiting list.
    void RunResource(uint32_t index, Resource* resource);
    Result LoadPackNow(const char* path, uint32_t hash);
    // The localised loaded resources under the prefix (all with none), each with a reference.
    std::vector<Resource*> CollectLocalised(const char* prefix, uint64_t length);
    // Reloads and releases each resource, packs first.
    void ReloadRetargeted(std::vector<Resource*>& resources);

    struct PathLanguageRule {
        PathLanguageSource source;
        std::string prefix;
    };
    std::vector<PathLanguageRule> m_languageRules;  // appended on the main thread

    std::vector<ResourceKind> m_kinds;
    ResourceBucketSet m_table;
    std::atomic<uint32_t> m_inFlight{0};
    std::atomic<uint32_t> m_issueGuard{0};
    ResourceBucketSet m_pending[3];
    std::atomic<uint32_t> m_pendingTotal{0};
    ResourceBucketSet m_completions;
    host::ReaderWriterLock m_kindsLock;
    std::vector<std::unique_ptr<LoadQueue>> m_queues;
    std::atomic<uint32_t> m_queued{0};
    uint32_t m_loaderCount = 1;
    std::unique_ptr<LoaderThreads> m_loaders;
    std::vector<FileGroup> m_fileGroups;
    host::CriticalSection m_fileGroupLock;
    std::vector<std::vector<Resource*>> m_waiting;
    std::vector<Resource*> m_mounted;
    host::CriticalSection m_mountLock;
    std::atomic<uint8_t> m_shuttingDown{0};
    StopQuery m_stopQuery = nullptr;
    MemoryProbe m_memoryProbe = nullptr;
    std::thread::id m_mainThread;
};
