#pragma once
// Resource: the base of every loaded file object. It carries the path, the reference count,
// the load and result states, the raw data block and the read request, and defines the load
// protocol the ResourceManager drives: Update steps until the bytes are in memory, then the
// kind's load hook (OnDataLoaded), then the completion (OnStateChanged, FinishLoad).
//
// One path has one Resource, shared by reference count; the manager's table holds one
// reference from creation until DestroyIfUnused. States, the count, flags and the cancel
// flag are atomics read by any thread; the steps of one resource run on one thread at a time.
#include "platform/core/RefCountedObject.h"
#include "platform/core/Result.h"

#include <atomic>
#include <cstdint>
#include <string>

class Allocator;
class ResourceReadRequest;

class Resource : public RefCountedObject
{
public:
    // Result states.
    static constexpr int32_t kResultNone = 0;
    static constexpr int32_t kResultLoaded = 1;
    static constexpr int32_t kResultFailed = 2;
    static constexpr int32_t kResultCancelled = 3;
    // Load states; kinds with their own steps use 4 and above.
    static constexpr int32_t kLoadNotStarted = 0;
    static constexpr int32_t kLoadFinished = 1;
    static constexpr int32_t kLoadReading = 2;
    static constexpr int32_t kLoadDataReady = 3;
    // Step answers of Update.
    static constexpr int32_t kStepIdle = 0;
    static constexpr int32_t kStepNext = 1;
    static constexpr int32_t kStepRetry = 2;
    static constexpr int32_t kStepWaiting = 3;

    // Flags.
    static constexpr uint32_t kModeMask = 0x7;  // 1 sync file, 2 async file, 3 memory, 4 memory copied off-main
    static constexpr uint32_t kFlagLocalised = 0x8;
    static constexpr uint32_t kFlagQualityVariants = 0x10;
    static constexpr uint32_t kFlagCopyMemory = 0x20;
    static constexpr uint32_t kFlagPriorityRetry = 0x40;
    static constexpr uint32_t kFlagPriorityOffMain = 0x80;
    static constexpr uint32_t kFlagDataNotOwned = 0x100;
    static constexpr uint32_t kFlagRequestOpen = 0x200;
    static constexpr uint32_t kFlagSearchLoose = 0x400;
    static constexpr uint32_t kFlagResolveFirst = 0x800;
    static constexpr uint32_t kFlagRetryNoMemory = 0x1000;
    static constexpr uint32_t kFlagMainThreadCompletion = 0x2000;
    static constexpr uint32_t kFlagKeepName = 0x4000;
    static constexpr uint32_t kFlagInFlight = 0x8000;
    static constexpr uint32_t kFlagReloading = 0x20000;
    static constexpr uint32_t kFlagKeepLocalised = 0x40000;
    static constexpr uint32_t kFlagVoice = 0x80000;

    Resource();
    ~Resource() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    int32_t Release() override;

    // Slots the kinds fill in.
    virtual void BeforeReload(const void* data, uint64_t size);
    virtual Resource* const* GetDependents(uint32_t* count);
    virtual int32_t Update();
    virtual Result OnDataLoaded();
    virtual void Unload();
    virtual void OnLoadFailed(Result error);
    virtual uint64_t GetMemorySize();
    virtual uint64_t GetExtraMemorySize();
    virtual Result OnStateChanged(int32_t resultState);
    virtual Allocator* GetDataAllocator();

    void FreeData();
    void UnloadAll();
    const char* GetName() const;
    int32_t PrepareLoad();
    Result Resolve(const char* folder, int32_t* packNumber);
    Result OpenRequest();
    Result CloseRequest();
    int32_t ReadAll();
    Result LoadNow();
    Result LoadFromMemoryNow(const void* data, uint64_t size);
    Result Reload(const void* data, uint64_t size);
    Result FailLoad(Result code);
    void FinishLoad(Result answer);
    Result Cancel();

    // The path as the manager stored it: lower case, '/' separators, no repeated separator.
    const char* GetPath() const { return m_path.c_str(); }
    const char* GetExtension() const;
    void SetPath(const char* text);
    uint32_t GetHash() const { return m_hash; }
    // Language index of the path (14 none) and the storage layer's path flags built from it.
    uint32_t GetLanguage() const { return m_language; }
    void SetLanguage(uint32_t language) { m_language = language; }
    uint8_t PathFlags() const;
    void SetHash(uint32_t hash) { m_hash = hash; }

    int32_t GetResultState() const { return m_resultState.load(std::memory_order_acquire); }
    void SetResultState(int32_t state) { m_resultState.store(state, std::memory_order_release); }
    int32_t GetLoadState() const { return m_loadState.load(std::memory_order_acquire); }
    void SetLoadState(int32_t state) { m_loadState.store(state, std::memory_order_release); }
    Result GetLastError() const { return m_lastError.load(std::memory_order_acquire); }
    void SetLastError(Result code) { m_lastError.store(code, std::memory_order_release); }

    uint32_t GetFlags() const { return m_resourceFlags.load(std::memory_order_acquire); }
    void SetFlags(uint32_t bits) { m_resourceFlags.fetch_or(bits, std::memory_order_acq_rel); }
    void ClearFlags(uint32_t bits) { m_resourceFlags.fetch_and(~bits, std::memory_order_acq_rel); }
    bool HasFlags(uint32_t bits) const { return (GetFlags() & bits) == bits; }
    uint32_t GetLoadMode() const { return GetFlags() & kModeMask; }
    void SetLoadMode(uint32_t mode) { m_resourceFlags.store((GetFlags() & ~kModeMask) | mode, std::memory_order_release); }
    // Load priority from flag bits 6-7: 2 created off the main thread, 1 retry, 0 otherwise.
    int32_t GetPriority() const;

    void SetCancelFlag() { m_cancel.store(1, std::memory_order_release); }
    bool IsCancelRequested() const { return m_cancel.load(std::memory_order_acquire) != 0; }

    const uint8_t* GetData() const { return m_data; }
    uint64_t GetDataSize() const { return m_dataSize; }
    void SetDataSize(uint64_t size) { m_dataSize = size; }
    // Points the data block at memory the resource does not own (flag 0x100).
    void SetBorrowedData(const uint8_t* data, uint64_t size);

    ResourceReadRequest* GetRequest() const { return m_request; }
    void SetRequest(ResourceReadRequest* request);

protected:
    void Destroy() override;

    std::string m_path;
    std::string m_resolvedName;
    bool m_hasResolvedName = false;
    ResourceReadRequest* m_request = nullptr;
    uint8_t* m_data = nullptr;
    uint64_t m_dataSize = 0;
    uint32_t m_hash = 0;
    uint32_t m_language = 14;
    std::atomic<Result> m_lastError{0};
    std::atomic<int32_t> m_resultState{kResultNone};
    std::atomic<int32_t> m_loadState{kLoadNotStarted};
    std::atomic<int32_t> m_cancel{0};
    std::atomic<uint32_t> m_resourceFlags{0};

    friend class ResourceManager;
};
