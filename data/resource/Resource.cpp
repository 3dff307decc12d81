#include "data/resource/Resource.h"

#include "data/path/ResourcePath.h"
#include "data/resource/FileReadRequest.h"
#include "data/resource/MemoryReadRequest.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceMemory.h"
#include "data/resource/ResourceResults.h"

#include <cstring>
#include <utility>

TORVALE_DEFINE_RUNTIME_TYPE(Resource, RefCountedObject);

namespace {

bool IsNotFound(Result code)
{
    return code == ResultCode(0x96050004) || code == ResultCode(0x96050015);
}

// File name without folder and extension, and the extension, of a path text.
void SplitName(const char* path, std::string* stem, std::string* extension)
{
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    const char* dot = std::strrchr(name, '.');
    *stem = dot ? std::string(name, dot) : std::string(name);
    *extension = dot ? std::string(dot + 1) : std::string();
}

} // namespace

Resource::Resource()
{
    if (!ResourceManager::IsMainThread())
        SetFlags(kFlagPriorityOffMain);
}

Resource::~Resource()
{
    delete m_request;
    FreeData();
}

int32_t Resource::Release()
{
    // A count of 1 left over is the manager's table reference: whether the resource goes is
    // decided under its bucket lock, where no lookup can hand out a new reference meanwhile.
    const int32_t before = RefCountedObject::Release();
    if (before == 2 && ResourceManager::Get())
        ResourceManager::Get()->DestroyIfUnused(this);
    return before;
}

void Resource::BeforeReload(const void*, uint64_t) {}
Resource* const* Resource::GetDependents(uint32_t* count)
{
    if (count)
        *count = 0;
    return nullptr;
}
Result Resource::OnDataLoaded() { return 0; }
void Resource::Unload() {}
void Resource::OnLoadFailed(Result) {}
uint64_t Resource::GetMemorySize() { return m_dataSize + sizeof(*this); }
uint64_t Resource::GetExtraMemorySize() { return 0; }
Result Resource::OnStateChanged(int32_t) { return 0; }
Allocator* Resource::GetDataAllocator() { return nullptr; }

int32_t Resource::GetPriority() const
{
    const uint32_t flags = GetFlags();
    if (flags & kFlagPriorityOffMain)
        return 2;
    if (flags & kFlagPriorityRetry)
        return 1;
    return 0;
}

uint8_t Resource::PathFlags() const
{
    uint8_t flags = static_cast<uint8_t>(m_language & kPathLanguageMask);
    if (GetFlags() & kFlagLocalised)
        flags |= kPathLocalised;
    if (GetFlags() & kFlagQualityVariants)
        flags |= kPathQualityVariants;
    return flags;
}

const char* Resource::GetExtension() const
{
    return ResourceManager::FindExtension(m_path.c_str());
}

void Resource::SetPath(const char* text)
{
    m_path = text ? text : "";
}

void Resource::SetBorrowedData(const uint8_t* data, uint64_t size)
{
    FreeData();
    m_data = const_cast<uint8_t*>(data);
    m_dataSize = size;
    SetFlags(kFlagDataNotOwned);
}

void Resource::SetRequest(ResourceReadRequest* request)
{
    delete m_request;
    m_request = request;
}

void Resource::FreeData()
{
    if (m_data && !(GetFlags() & kFlagDataNotOwned))
        FreeResourceMemory(GetDataAllocator(), m_data);
    m_data = nullptr;
    ClearFlags(kFlagDataNotOwned);
}

void Resource::UnloadAll()
{
    Unload();
    m_resolvedName.clear();
    m_hasResolvedName = false;
    FreeData();
}

const char* Resource::GetName() const
{
    return m_hasResolvedName && !m_resolvedName.empty() ? m_resolvedName.c_str() : m_path.c_str();
}

int32_t Resource::PrepareLoad()
{
    const uint32_t mode = GetLoadMode();
    if (!m_request && mode != 3 && mode != 4)
        m_request = new FileReadRequest();
    int32_t expected = kLoadNotStarted;
    if (m_loadState.compare_exchange_strong(expected, kLoadReading)) {
        SetResultState(kResultNone);
        SetLastError(0);
    }
    return expected;
}

Result Resource::Resolve(const char* folder, int32_t* packNumber)
{
    if (m_hasResolvedName && !m_resolvedName.empty())
        return 0;
    if (!m_request)
        return kResultResourceNoRequest;
    uint64_t size = 0;
    std::string name;
    const Result r = m_request->Resolve(&name, &size, m_path.c_str(), PathFlags(), (GetFlags() & kFlagSearchLoose) != 0, folder);
    if (Failed(r)) {
        m_resolvedName.clear();
        m_hasResolvedName = false;
        if (packNumber)
            *packNumber = m_request->GetPackNumber();
        return r;
    }
    if (size == 0)
        return kResultResourceEmptyFile;
    m_resolvedName = std::move(name);
    m_hasResolvedName = true;
    m_dataSize = size;
    if (packNumber)
        *packNumber = m_request->GetPackNumber();
    return 0;
}

Result Resource::OpenRequest()
{
    if (!m_request)
        return kResultResourceNoRequest;
    if (GetFlags() & kFlagRequestOpen)
        return kResultResourceRequestOpen;
    if (GetFlags() & kFlagResolveFirst) {
        const Result r = Resolve(nullptr, nullptr);
        if (Failed(r))
            return r;
    }
    SetFlags(kFlagRequestOpen);
    return m_request->Open(GetName());
}

Result Resource::CloseRequest()
{
    if (!m_request) {
        ClearFlags(kFlagRequestOpen);
        return kResultResourceNoRequest;
    }
    if (!(GetFlags() & kFlagRequestOpen))
        return kResultResourceRequestNotOpen;
    const Result r = m_request->Close();
    ClearFlags(kFlagRequestOpen);
    return r;
}

int32_t Resource::ReadAll()
{
    if (!m_request)
        return kResultResourceNoRequest;
    if (GetFlags() & kFlagResolveFirst) {
        const Result r = Resolve(nullptr, nullptr);
        if (Failed(r))
            return r;
    }
    uint8_t* block = nullptr;
    const int32_t r = m_request->ReadAll(&block, GetName(), GetDataAllocator(), m_dataSize, m_dataSize, 0);
    if (Failed(r))
        return r;
    FreeData();
    m_data = block;
    return r;
}

int32_t Resource::Update()
{
    if (GetLoadState() != kLoadReading)
        return kStepIdle;
    const int32_t r = ReadAll();
    if (Failed(r)) {
        // Waiting for memory helps only when the block could ever be had.
        if ((GetFlags() & kFlagRetryNoMemory) && r == kResultResourceNoMemory && !m_data &&
            ResourceMemoryCouldHold(m_dataSize))
            return kStepRetry;
        return r;
    }
    SetLoadState(kLoadDataReady);
    return r;
}

Result Resource::LoadNow()
{
    PrepareLoad();
    SetFlags(kFlagResolveFirst);
    while (GetLoadState() != kLoadDataReady) {
        const int32_t answer = Update();
        if (Failed(answer)) {
            SetLastError(answer);
            SetResultState(kResultFailed);
            const Result changed = OnStateChanged(kResultFailed);
            FinishLoad(changed);
            return answer;
        }
        if (answer == kStepIdle && GetLoadState() != kLoadDataReady) {
            // A step that has nothing to do and no data would spin forever; a kind's own
            // steps that wait for companions answer 2 instead.
            if (GetLoadState() == kLoadNotStarted || GetLoadState() == kLoadFinished)
                return GetLastError();
        }
        if (answer == kStepRetry && ResourceManager::IsMainThread() && ResourceManager::Get())
            ResourceManager::Get()->Tick();
    }
    const Result loaded = OnDataLoaded();
    const int32_t state = Failed(loaded) ? kResultFailed : kResultLoaded;
    if (Failed(loaded))
        SetLastError(loaded);
    SetResultState(state);
    const Result changed = OnStateChanged(state);
    FinishLoad(changed);
    return Failed(loaded) ? loaded : changed;
}

Result Resource::LoadFromMemoryNow(const void* data, uint64_t size)
{
    if (!data || size == 0)
        return ReportResult("Resource::LoadFromMemoryNow", nullptr, kResultResourceBadArgument, kLevelError);
    SetRequest(new MemoryReadRequest(data, size));
    m_dataSize = size;
    Result result = 0;
    if (GetFlags() & kFlagCopyMemory) {
        PrepareLoad();
        SetFlags(kFlagResolveFirst);
        for (;;) {
            if (GetLoadState() == kLoadDataReady) {
                result = OnDataLoaded();
                break;
            }
            const int32_t answer = Update();
            if (Failed(answer)) {
                SetLastError(answer);
                result = ReportResult(GetPath(), nullptr, answer, kLevelError);
                break;
            }
            if (answer == kStepRetry && ResourceManager::IsMainThread() && ResourceManager::Get())
                ResourceManager::Get()->Tick();
        }
    } else {
        SetBorrowedData(static_cast<const uint8_t*>(data), size);
        SetLoadMode(3);
        SetLoadState(kLoadDataReady);
        result = OnDataLoaded();
    }
    if (Failed(result))
        SetLastError(result);
    SetResultState(Failed(result) ? kResultFailed : kResultLoaded);
    if (ResourceManager::IsMainThread() || !ResourceManager::Get())
        FinishLoad(OnStateChanged(GetResultState()));
    else
        ResourceManager::Get()->CompleteLoad(this);
    return result;
}

Result Resource::Reload(const void* data, uint64_t size)
{
    if (GetLoadState() != kLoadFinished)
        return ReportResult(GetPath(), nullptr, kResultResourceNotLoaded, kLevelError);
    SetFlags(kFlagReloading);
    BeforeReload(data, size);
    UnloadAll();
    SetLoadState(kLoadNotStarted);
    Result r;
    if (data) {
        SetLoadMode(3);
        r = LoadFromMemoryNow(data, size);
    } else {
        SetLoadMode(1);
        r = LoadNow();
    }
    if (Failed(r))
        return ReportResult(GetPath(), nullptr, r, kLevelError);
    ClearFlags(kFlagReloading);
    return 0;
}

Result Resource::FailLoad(Result code)
{
    const Result closed = CloseRequest();
    if (Failed(closed) && closed != kResultResourceRequestNotOpen && closed != kResultResourceNoRequest)
        ReportResult(GetPath(), nullptr, closed, kLevelError);
    SetLastError(code);
    if (code != ResultCode(0x96050016)) {
        int32_t level = kLevelError;
        if (IsNotFound(code)) {
            std::string stem, extension;
            SplitName(GetPath(), &stem, &extension);
            if (extension == "lsb")
                level = kLevelInfo;
            else if ((stem == "head" && extension == "skl") || (stem == "timeline" && extension == "pac"))
                level = kLevelWarning;
        }
        ReportResult(GetPath(), nullptr, code, level);
    }
    SetResultState(kResultFailed);
    if (ResourceManager::Get())
        ResourceManager::Get()->CompleteLoad(this);
    else
        FinishLoad(OnStateChanged(kResultFailed));
    return code;
}

void Resource::FinishLoad(Result answer)
{
    if (m_request)
        m_request->OnFinished(answer);
    const int32_t state = GetResultState();
    if (state == kResultLoaded && Failed(answer)) {
        SetLastError(answer);
        SetResultState(kResultFailed);
        OnLoadFailed(answer);
    } else if (state == kResultFailed || state == kResultCancelled) {
        OnLoadFailed(GetLastError());
    } else if (state == kResultLoaded && (GetFlags() & kFlagLocalised) && !(GetFlags() & kFlagKeepLocalised)) {
        // After the load the flag tells whether the file found carries a language infix.
        if (GetLanguageIndex(GetName()) < 14)
            SetFlags(kFlagLocalised);
        else
            ClearFlags(kFlagLocalised);
    }
    SetRequest(nullptr);
    if (!(GetFlags() & kFlagKeepName)) {
        m_resolvedName.clear();
        m_hasResolvedName = false;
    }
    // The finished state is published last: a holder that sees it may use the resource at once.
    const uint32_t mode = GetLoadMode();
    SetLoadState(kLoadFinished);
    if (mode == 2 || mode == 4)
        Release();
}

Result Resource::Cancel()
{
    if (!IsCancelRequested())
        return 0;
    SetLastError(kResultResourceCancelled);
    SetResultState(kResultCancelled);
    if (ResourceManager::Get())
        ResourceManager::Get()->CompleteLoad(this);
    return kResultResourceCancelled;
}

void Resource::Destroy()
{
    if (ResourceManager::Get())
        ResourceManager::Get()->ForgetInFlight(this);
    UnloadAll();
    delete this;
}
