#include "platform/app/PlatformApplication.h"

#include "host/video/VideoDecoder.h"

#include "gpu/GpuDevice.h"
#include "gpu/DefaultStreamBuffers.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/GpuWorkerHolder.h"
#include "gpu/GpuDeviceDesc.h"
#include "gpu/check/GpuFrameCheck.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceResults.h"
#include "data/storage/StorageCodec.h"
#include "data/storage/StorageSystem.h"
#include "platform/app/StorageCacheAdapter.h"
#include "host/file/FileSystem.h"
#include "host/clock/HostClock.h"
#include "host/process/Process.h"
#include "host/window/WindowSystem.h"
#include "online/AchievementService.h"
#include "online/OnlineServices.h"
#include "online/OnlineValueFactory.h"
#include "online/Storefront.h"
#include "platform/app/CrashHandler.h"
#include "platform/app/ErrorBoxHost.h"
#include "platform/app/GameApplicationBase.h"
#include "platform/app/MainWindowHolder.h"
#include "platform/app/MainWindowProc.h"
#include "platform/app/PadVibrationSoundPlayer.h"
#include "platform/app/PlatformObserver.h"
#include "platform/core/Language.h"
#include "platform/core/MemorySavingMode.h"
#include "platform/core/ResultLog.h"
#include "platform/core/StderrResultLogHost.h"
#include "platform/core/TextTemplateEngine.h"
#include "platform/input/InputSystem.h"
#include "platform/jobs/DeferredReleaseQueue.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/jobs/CpuTopology.h"
#include "platform/jobs/ProcessorSets.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"
#include "platform/memory/MemorySystem.h"
#include "platform/scene/SceneNodePool.h"
#include "host/thread/HostThread.h"
#include "save/SaveManager.h"
#include "sound/SoundManager.h"
#include "sound/SoundStartUp.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <thread>

namespace {

// With TORVALE_GPU_CHECK set (to a frame count, 100 when not a number), the started device first
// runs its frame check; a difference ends the start-up.
Result RunRequestedGpuFrameCheck()
{
    const char* text = std::getenv("TORVALE_GPU_CHECK");
    GpuDevice* device = GpuDevice::Get();
    if (text == nullptr || *text == '\0' || device == nullptr)
        return kResultOk;
    const unsigned long frames = std::strtoul(text, nullptr, 10);
    return RunGpuFrameCheck(*device, frames == 0 || frames > 100000 ? 100 : static_cast<uint32_t>(frames));
}

PlatformApplication* g_application = nullptr;
PlatformObserver* g_observer = nullptr;

void Announce(StartupStep step)
{
    if (g_observer != nullptr)
        g_observer->OnStartupStep(step);
}

constexpr Result kResultSaveManagerNoMemory = ResultCode(0x96070000);
constexpr Result kResultSaveManagerExists = ResultCode(0x96070001);

}  // namespace

void SetPlatformObserver(PlatformObserver* observer)
{
    g_observer = observer;
}

PlatformObserver* GetPlatformObserver()
{
    return g_observer;
}

PlatformApplication* GetPlatformApplication()
{
    return g_application;
}

// ---------------------------------------------------------------------------------------------
// PlatformHost

PlatformHost::PlatformHost()
{
    timerPeriodRaised = host::BeginTimerPeriod(1);
    for (uint32_t i = 0; i < kPreallocatedListeners; ++i) {
        m_listenerNodes[i].preallocated = true;
        m_listenerNodes[i].next = i + 1 < kPreallocatedListeners ? &m_listenerNodes[i + 1] : nullptr;
    }
    m_freeListeners = &m_listenerNodes[0];
}

PlatformHost::~PlatformHost()
{
    while (m_firstListener != nullptr)
        RemoveActivationListener(m_firstListener);
    if (timerPeriodRaised)
        host::EndTimerPeriod(1);
}

void* PlatformHost::AddActivationListener(ActivationCallback callback, void* context, const void* boundData,
                                          uint32_t size)
{
    if (callback == nullptr || size > sizeof(ListenerNode::boundData))
        return nullptr;
    ListenerNode* node = m_freeListeners;
    if (node != nullptr) {
        m_freeListeners = node->next;
    } else {
        node = new (std::nothrow) ListenerNode();
        if (node == nullptr)
            return nullptr;
    }
    node->callback = callback;
    node->context = context;
    std::memset(node->boundData, 0, sizeof(node->boundData));
    if (boundData != nullptr && size != 0)
        std::memcpy(node->boundData, boundData, size);
    node->next = nullptr;
    node->previous = m_lastListener;
    if (m_lastListener != nullptr)
        m_lastListener->next = node;
    else
        m_firstListener = node;
    m_lastListener = node;
    return node;
}

void PlatformHost::RemoveActivationListener(void* listener)
{
    ListenerNode* node = static_cast<ListenerNode*>(listener);
    if (node == nullptr)
        return;
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        m_firstListener = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    else
        m_lastListener = node->previous;
    node->previous = nullptr;
    node->callback = nullptr;
    if (node->preallocated) {
        node->next = m_freeListeners;
        m_freeListeners = node;
    } else {
        delete node;
    }
}

void PlatformHost::NotifyActivation(host::WindowHandle window, uint64_t kind)
{
    const ActivationEvent event{window, kind};
    for (ListenerNode* node = m_firstListener; node != nullptr;) {
        ListenerNode* next = node->next;  // a listener may remove itself
        node->callback(node->context, node->boundData, &event);
        node = next;
    }
}

// ---------------------------------------------------------------------------------------------
// Frame delegates

PlatformApplication::FrameDelegate::FrameDelegate(Callback callback, void* context, const void* boundData,
                                                  uint32_t size)
{
    Bind(callback, context, boundData, size);
}

void PlatformApplication::FrameDelegate::Bind(Callback callback, void* context, const void* boundData, uint32_t size)
{
    m_callback = callback;
    m_context = context;
    std::memset(m_boundData, 0, sizeof(m_boundData));
    if (boundData != nullptr && size != 0)
        std::memcpy(m_boundData, boundData, size < sizeof(m_boundData) ? size : sizeof(m_boundData));
}

PlatformApplication::FrameDelegate::~FrameDelegate()
{
    Unlink();
}

void PlatformApplication::FrameDelegate::Invoke()
{
    if (m_callback != nullptr)
        m_callback(m_context, m_boundData);
}

void PlatformApplication::FrameDelegate::Reset()
{
    m_callback = nullptr;
    m_context = nullptr;
    std::memset(m_boundData, 0, sizeof(m_boundData));
    Unlink();
}

void PlatformApplication::FrameDelegate::Unlink()
{
    if (m_previous != nullptr)
        m_previous->m_next = m_next;
    if (m_next != nullptr)
        m_next->m_previous = m_previous;
    m_previous = nullptr;
    m_next = nullptr;
}

void PlatformApplication::AddFrameDelegate(uint32_t list, FrameDelegate* node)
{
    if (node == nullptr || list >= kFrameDelegateLists)
        return;
    node->Unlink();
    FrameDelegate& sentinel = m_frameLists[list];
    // The sentinel's previous link is the last node.
    FrameDelegate* last = sentinel.m_previous != nullptr ? sentinel.m_previous : &sentinel;
    node->m_previous = last;
    node->m_next = &sentinel;
    last->m_next = node;
    sentinel.m_previous = node;
}

void PlatformApplication::DestroyFrameDelegates()
{
    for (FrameDelegate& sentinel : m_frameLists) {
        while (sentinel.m_next != nullptr && sentinel.m_next != &sentinel)
            delete sentinel.m_next;  // the destructor unlinks the node
    }
}

// ---------------------------------------------------------------------------------------------
// The application object

PlatformApplication::PlatformApplication()
{
    for (FrameDelegate& sentinel : m_frameLists) {
        sentinel.m_next = &sentinel;
        sentinel.m_previous = &sentinel;
    }
    m_activeWindowQuery = host::GetActiveHostWindow;
    g_application = this;
}

PlatformApplication::~PlatformApplication()
{
    DestroyFrameDelegates();
    for (FrameDelegate& sentinel : m_frameLists) {
        sentinel.m_next = nullptr;
        sentinel.m_previous = nullptr;
    }
    if (g_application == this)
        g_application = nullptr;
}

Result PlatformApplication::Initialize(const StartupOptions& startupOptions)
{
    const Result result = RunStartupSteps(startupOptions);
    if (result < 0)
        return result;
    return IsReady() ? result : kResultApplicationNotReady;
}

Result PlatformApplication::Shutdown()
{
    DestroyFrameDelegates();
    return RunShutdownSteps();
}

void PlatformApplication::Stop(uint64_t a, uint64_t b, uint64_t c)
{
    if (game != nullptr)
        game->Stop(a, b, c);
}

void PlatformApplication::RegisterWindow(host::WindowHandle window)
{
    if (registeredWindowCount < kMaxRegisteredWindows)
        registeredWindows[registeredWindowCount++] = window;
}

void PlatformApplication::UnregisterWindow(host::WindowHandle window)
{
    for (uint32_t i = 0; i < registeredWindowCount; ++i) {
        if (registeredWindows[i] == window) {
            registeredWindows[i] = registeredWindows[--registeredWindowCount];
            registeredWindows[registeredWindowCount] = host::kNoWindow;
            return;
        }
    }
}

void PlatformApplication::SetOverlayActive(bool activeOverlay)
{
    if (activeOverlay == overlayActive)
        return;
    overlayActive = activeOverlay;
    InputSystem* input = InputSystem::Get();
    if (input == nullptr)
        return;
    // While the overlay shows, the game sees no input: slot 1 empties each frame's snapshot.
    InputCallbackSlot& slot = input->CallbackSlot(InputSystem::kOverlaySlot);
    if (activeOverlay) {
        slot.invoker = [](void*, void*, RawInputSnapshot* snapshot) {
            const host::WindowHandle window = snapshot->window;
            snapshot->Clear();
            snapshot->window = window;
        };
        slot.user = this;
        slot.function = nullptr;
    } else {
        slot = InputCallbackSlot{};
    }
    input->ReleaseAll();
}

Result PlatformApplication::OpenStorePage()
{
    // No storefront interfaces exist here: with a storefront in use, the page cannot be opened.
    if (steamInUse)
        return kResultStorePageUnavailable;
    return kResultOk;
}

// ---------------------------------------------------------------------------------------------
// Start-up

Result PlatformApplication::RunStartupSteps(const StartupOptions& startupOptions)
{
    Announce(StartupStep::kCopyOptions);
    options = startupOptions;
    demoBuild = true;

    Announce(StartupStep::kResultLog);
    // Its host prints each new error record on stderr, so failures reach the person running.
    Result result = InitializeResultLogWithHost(MakeStderrResultLogHost());
    if (result < 0)
        return result;

    Announce(StartupStep::kFrameTimer);
    frameTimer.reset(new (std::nothrow) DeltaTimer());
    if (frameTimer != nullptr)
        frameTimer->Start();
    frameCounter = 0;

    Announce(StartupStep::kProcessSetup);
    if ((result = RunProcessSetup()) < 0)
        return result;

    Announce(StartupStep::kSplashWindow);
    if (!IsSteamRunningOnSteamDeck())
        OpenSplashWindow();

    Announce(StartupStep::kLocale);
    if ((result = StartLocale()) < 0)
        return result;

    Announce(StartupStep::kErrorBoxHost);
    if ((result = CreateErrorBoxHost()) < 0)
        return result;

    Announce(StartupStep::kAffinityMasks);
    mainThreadId = std::hash<std::thread::id>{}(std::this_thread::get_id());
    ComputeAffinityMasks();

    Announce(StartupStep::kJobPools);
    if (!StartJobPools())
        return kResultJobPoolsFailed;

    Announce(StartupStep::kVideoSupport);
    StartVideoSupport();

    Announce(StartupStep::kCompressionCodec);
    if ((result = CreateCompressionCodec()) < 0)
        return result;

    Announce(StartupStep::kStorageSystem);
    if ((result = CreateStorageSystem()) < 0)
        return result;

    Announce(StartupStep::kSaveManager);
    if ((result = StartSaveManager()) < 0)
        return result;

    Announce(StartupStep::kGpuDevice);
    if (!CreateGpuDeviceAndWindow())
        return kResultGpuDeviceFailed;
    if ((result = RunRequestedGpuFrameCheck()) < 0)
        return result;

    Announce(StartupStep::kSceneNodePool);
    if (!CreateSceneNodePool())
        return kResultSceneNodePoolFailed;

    Announce(StartupStep::kStorageAndResources);
    if ((result = StartStorageAndResources()) < 0)
        return result;

    Announce(StartupStep::kInputSystem);
    if ((result = CreateInputSystem()) < 0)
        return result;

    Announce(StartupStep::kSound);
    if ((result = StartSoundServices()) < 0)
        return result;

    Announce(StartupStep::kTextTemplateEngine);
    if ((result = CreateTextTemplateEngine()) < 0)
        return result;

    Announce(StartupStep::kOnlineServices);
    if ((result = StartOnlineServices()) < 0)
        return result;

    Announce(StartupStep::kAchievementService);
    if ((result = StartAchievementService()) < 0)
        return result;

    Announce(StartupStep::kGameInitialize);
    const Result gameResult = game != nullptr ? game->Initialize() : kResultOk;
    if (gameResult < 0)
        return gameResult;

    Announce(StartupStep::kMainThreadPlacement);
    PlaceMainThread();

    Announce(StartupStep::kFinish);
    if (frameTimer != nullptr)
        frameTimer->limit = DeltaTimer::kDefaultLimit;
    value15 = 15;
    if (GpuDevice* device = GpuDevice::Get())
        device->SetFrameValues(5994, 100);
    initialised = true;
    if (InputSystem* input = InputSystem::Get())
        input->backgroundInput = false;
    return gameResult;
}

Result PlatformApplication::RunProcessSetup()
{
    // Priority class, processor topology and the storefront start-ups join here with the
    // process set-up. What exists already: the crash handler, the OS answer and the forced
    // memory-saving mode.
    InstallCrashHandler(options);
    crashHandlerReady = true;
    const host::OsVersion version = host::GetOsVersion();
    osKind = static_cast<uint32_t>(version.kind);
    productVersion = version.major * 100 + version.minor;
    const uint32_t processors = std::thread::hardware_concurrency();
    logicalProcessorCount = processors != 0 ? processors : 1;
    anyCoreCount = logicalProcessorCount;
    allProcessorMask = logicalProcessorCount >= 64 ? ~0ull : (1ull << logicalProcessorCount) - 1;
    if (options.memorySaveForced != 0)
        ExchangeMemorySavingMode(1);

    uint32_t cores = 1;
    uint32_t logical = 1;
    if (CountProcessorCores(&cores, &logical)) {
        physicalCoreCount = cores;
        logicalProcessorCount = logical;
        anyCoreCount = logical;
    }
    // The topology is measured once; the counts and masks stay here, the object goes back.
    MemoryManager* memory = GetMemoryManager();
    if (CpuTopology* topology = memory != nullptr ? NewWith<CpuTopology>(memory->GetDefaultSharedAllocator(), 64) : nullptr) {
        DetectCpuTopology(topology);
        physicalCoreCount = topology->physicalCores;
        logicalProcessorCount = topology->logicalProcessors;
        allProcessorMask = topology->MaskOf(-1);
        performanceCoreMask = topology->MaskOf(kCoreTypePerformance);
        efficiencyCoreMask = topology->MaskOf(kCoreTypeEfficiency);
        anyCoreCount = CountBits(allProcessorMask);
        performanceCoreCount = CountBits(performanceCoreMask);
        efficiencyCoreCount = CountBits(efficiencyCoreMask);
        DeleteWith(topology);
    }
    if (DecideMemorySaving(GetTotalPhysicalMemory(), logicalProcessorCount, options.memorySaveForced != 0)) {
        SetMemorySavingMode(true);
        alwaysFileCacheClear = true;
    }
    return kResultOk;
}

void PlatformApplication::OpenSplashWindow()
{
    // Its result never stops the start-up.
    if (MainWindowHolder* holder = MainWindowHolder::Get())
        holder->splash.Open(1, SplashWindow::kBitmapResource);
}

Result PlatformApplication::StartLocale()
{
    return InitializeLocale();
}

Result PlatformApplication::CreateErrorBoxHost()
{
    return ErrorBoxHost::Create();
}

void PlatformApplication::ComputeAffinityMasks()
{
    DetectProcessorSets();
    // An empty performance-core or efficiency-core mask means all processors.
    if (performanceCoreMask == 0)
        performanceCoreMask = allProcessorMask;
    if (efficiencyCoreMask == 0)
        efficiencyCoreMask = allProcessorMask;
}

namespace {

// The start-up job of a pool's workers: each declares its thread kind to the memory system.
void SetUpWorkerThread(uint32_t*, uint64_t* kind)
{
    if (MemoryManager* memory = GetMemoryManager())
        memory->SetupThread(static_cast<uint32_t>(*kind));
}

}  // namespace

bool PlatformApplication::StartJobPools()
{
    // General pool: two cores left to the main and render threads, at least one worker, at most
    // 16, on the performance cores when the processor has any.
    const uint32_t cores = performanceCoreCount != 0 ? performanceCoreCount : anyCoreCount;
    const uint32_t workers = cores < 3 ? 1 : cores - 2;
    generalPool = new (std::nothrow) JobWorkerPool();
    if (generalPool == nullptr || !generalPool->Start(host::kThreadPriorityNormal, workers, 16))
        return false;
    if (performanceCoreCount != 0)
        generalPool->SetAffinity(kProcessorSetPerformance);
    generalPool->EnableWorkStealing();

    lowPriorityPool = new (std::nothrow) JobWorkerPool();
    if (lowPriorityPool == nullptr || !lowPriorityPool->Start(host::kThreadPriorityLowest, 1, 0))
        return false;
    lowPriorityPool->SetAffinity(kProcessorSetAll);
    lowPriorityPool->EnableWorkStealing();

    if (!DeferredReleaseQueue::Create(lowPriorityPool))
        return false;

    const auto setUp = Callable<void(uint32_t*, uint64_t*)>::FromFunctor(
        [](uint32_t* index, uint64_t* kind) { SetUpWorkerThread(index, kind); });
    return generalPool->RunOnEveryWorker(setUp, kThreadKindGeneralWorker) &&
           lowPriorityPool->RunOnEveryWorker(setUp, kThreadKindLowPriorityWorker);
}

void PlatformApplication::StartVideoSupport()
{
    // Its failure never stops the start-up: movies then fail to open one by one.
    host::StartVideoSupport();
}

Result PlatformApplication::CreateCompressionCodec()
{
    // The GDeflate codec (no threads of its own) that the storage layer decodes with.
    return CreateStorageCodec();
}

namespace {

bool DataFolderExists()
{
    const uint32_t attributes = host::GetPathAttributes("data");
    return attributes != host::kInvalidAttributes && (attributes & host::kAttributeDirectory) != 0;
}

StorageStartOptions StorageOptionsFrom(const StartupOptions& options)
{
    StorageStartOptions storage;
    storage.disableDirectStorage = options.directStorageOff != 0;
    storage.disableDirectDestination = options.directDestinationOff != 0;
    storage.disableDirectDevice = options.directDeviceOff != 0;
    storage.disableFileBuffering = options.fileBufferingOff != 0;
    storage.disableGpuDecompression = options.gpuDecompressionOff != 0;
    storage.disableGpuDecompressionMetacommand = options.metacommandOff != 0;
    storage.enableBuiltinCpuDecompression = options.builtinCpuDecompression != 0;
    storage.cpuDecompressionThreads = options.cpuDecompressionThreads;
    // The storage queues write GPU destinations into the GPU layer's own device.
    if (const GpuDevice* device = GpuDevice::Get()) storage.gpuDevice = device->GetNativeDevice();
    return storage;
}

} // namespace

Result PlatformApplication::CreateStorageSystem()
{
    return StorageSystem::Create(3, DataFolderExists(), StorageOptionsFrom(options));
}

Result PlatformApplication::StartSaveManager()
{
    if (SaveManager::Get() != nullptr)
        return ReportResult("", nullptr, kResultSaveManagerExists, kLevelError);
    SaveManager* manager = SaveManager::Create();
    if (manager == nullptr)
        return ReportResult("", nullptr, kResultSaveManagerNoMemory, kLevelError);
    const Result result = manager->Initialize(demoBuild);
    if (result < 0)
        return ReportResult("", nullptr, result, kLevelError);
    return result;
}

namespace {
// A failed call of the GPU device ends the process: the system's text for the code in a box,
// the code as the exit status. With another box already open the process still ends.
void ReportFatalGpuError(int32_t code)
{
    if (ErrorBoxHost* boxes = ErrorBoxHost::Get())
        boxes->FatalSystemError(static_cast<uint32_t>(code));
    ReportResult("GpuDevice::ReportDeviceError", nullptr, code, kLevelError);
    std::_Exit(host::ExitStatusOfResult(code));
}
}  // namespace

bool PlatformApplication::CreateGpuDeviceAndWindow()
{
    GpuWorkerHolder* workers = GpuWorkerHolder::Create();
    if (workers == nullptr)
        return false;
    if (!workers->Start()) {
        GpuWorkerHolder::Destroy();
        return false;
    }
    GpuDevice* device = GpuDevice::Create();
    if (device == nullptr) {
        workers->Stop();
        GpuWorkerHolder::Destroy();
        return false;
    }

    device->SetGeneralJobPool(generalPool);
    GpuDevice::SetFatalReport(ReportFatalGpuError);
    GpuDeviceDesc description;
    description.windowClassName = "MarovClassName";
    description.windowTitle = "MarovWindowName";
    description.applicationName = "Marov";
    description.windowProcedure = MainWindowProc;
    description.width = 1920;
    description.height = 1080;
    description.windowStyle = kWindowStyleOverlappedVisible;
    description.graphicsApi = options.deviceSettings[0];
    description.platformByte0 = options.deviceSettings[1];
    description.upscalerFrameworkOff = options.deviceSettings[2];
    description.platformByte1 = options.deviceSettings[3];
    description.pipelineCacheFlag = options.deviceSettings[4];
    description.scale = 1.0f;
    description.frameRateNumerator = 0;
    description.frameRateDenominator = 60;
    if (game != nullptr)
        game->ReadStartupConfig(description);

    const Result result = device->Initialize(description);
    if (result < 0) {
        if (result == kResultGraphicsCardNotSupported)
            ShowGraphicsErrorBox(result);
        DestroyGpuDevice();
        return false;
    }
    // A driver that is not supported is told (unless on a handheld or a developer byte asks not
    // to); start-up continues either way.
    const uint8_t* developer = options.developerFlags;
    if (result == 1 && !IsSteamRunningOnSteamDeck() && developer[0] == 0 && developer[1] == 0 && developer[2] == 0 &&
        developer[3] == 0)
        ShowGraphicsErrorBox(result);

    // A window the video driver could not make (a driver that does not exist) would run
    // unseen: the start-up fails at the window step instead.
    if (!host::HasVideoSurface(device->GetWindowHandle())) {
        const char* chosen = std::getenv("SDL_VIDEODRIVER");
        ReportResultFormat("CreateGpuDeviceAndWindow", nullptr, kResultGpuDeviceFailed, kLevelError,
                           "no video driver could make the main window (SDL_VIDEODRIVER=%s)",
                           chosen != nullptr ? chosen : "not set");
        DestroyGpuDevice();
        return false;
    }
    const char* driver = host::GetVideoDriverName();
    if (host::IsHeadlessVideoDriver(driver)) {
        PrintResultLine(nullptr, kLevelWarning, kResultOk, "running on a video driver that shows nothing",
                        "CreateGpuDeviceAndWindow", driver);
    }

    GpuBufferDesc vertices;
    vertices.size = 224;
    vertices.memoryKind = ToByte(GpuMemoryKind::Default);
    vertices.bindFlags = kGpuBindVertexBuffer;
    GpuBufferDesc constants;
    constants.size = 96;
    constants.memoryKind = ToByte(GpuMemoryKind::Default);
    constants.bindFlags = kGpuBindConstantBuffer;
    m_vertexBuffer = CreateGpuVertexBuffer(vertices, 0);
    m_constantBuffer = CreateGpuConstantBuffer(constants, 2);
    if (m_vertexBuffer == nullptr || m_constantBuffer == nullptr) {
        ReleaseGpuBuffers();
        DestroyGpuDevice();
        return false;
    }
    FillDefaultStreamBuffers(m_vertexBuffer, m_constantBuffer);
    RegisterWindow(device->GetWindowHandle());
    return true;
}

void PlatformApplication::ReleaseGpuBuffers()
{
    if (m_vertexBuffer != nullptr)
        m_vertexBuffer->Release();
    if (m_constantBuffer != nullptr)
        m_constantBuffer->Release();
    m_vertexBuffer = nullptr;
    m_constantBuffer = nullptr;
}

void PlatformApplication::DestroyGpuDevice()
{
    if (GpuDevice* device = GpuDevice::Get()) {
        device->Shutdown();
        device->ReleaseNativeDevice();
        GpuDevice::Destroy();
    }
    GpuDevice::SetFatalReport(nullptr);
    if (GpuWorkerHolder* workers = GpuWorkerHolder::Get()) {
        workers->Stop();
        GpuWorkerHolder::Destroy();
    }
}

bool PlatformApplication::CreateSceneNodePool()
{
    if (SceneNodePool::Get() != nullptr)
        return false;
    SceneNodePoolParameters parameters;
    if (game != nullptr)
        game->ConfigureSceneNodePool(parameters);
    return SceneNodePool::Create(parameters);
}

Result PlatformApplication::StartStorageAndResources()
{
    StorageSystem* storage = StorageSystem::Get();
    if (storage == nullptr)
        return ReportResult("", nullptr, ResultCode(0x96050006), kLevelError);
    Result result = storage->Start(StorageOptionsFrom(options));
    if (result < 0)
        return result;
    static StorageCacheAdapter storageCache;
    SetStorageCacheSource(&storageCache);
    // The XML library's shared state and the save icon request join here.
    if (ResourceManager::Get() != nullptr)
        return ReportResult("", nullptr, ResultCode(0x96080002), kLevelError);
    ResourceManager* resources = ResourceManager::Create();
    if (resources == nullptr)
        return ReportResult("", nullptr, kResultResourceNoMemory, kLevelError);
    result = resources->Initialize();
    if (result < 0)
        return ReportResult("", nullptr, result, kLevelError);
    if (DataFolderExists()) {
        // A quit signal while the packs mount ends the start-up between two packs.
        resources->SetStopQuery(&host::IsQuitSignalPending);
        result = resources->MountPacks(false);
        if (result < 0)
            return result;
    }
    return kResultOk;
}

Result PlatformApplication::CreateInputSystem()
{
    const GpuDevice* device = GpuDevice::Get();
    const host::WindowHandle window = device != nullptr ? device->GetWindowHandle() : host::kNoWindow;
    if (InputSystem::Get() != nullptr || !InputSystem::Create(window))
        return ReportResult("", nullptr, kResultInputSystemFailed, kLevelError);
    return kResultOk;
}

Result PlatformApplication::StartSoundServices()
{
    const Result result = StartSound();
    if (result < 0)
        return result;
    if (options.soundOff != 0) {
        if (SoundManager* manager = SoundManager::Get())
            manager->SetDisabled(true);
    }
    m_vibrationPlayer = new (std::nothrow) PadVibrationSoundPlayer();
    if (InputSystem* input = InputSystem::Get())
        input->GetRumbleMixer().sink = m_vibrationPlayer;
    return result;
}

Result PlatformApplication::CreateTextTemplateEngine()
{
    Result result = TextTemplateEngine::CreateEngine();
    if (result < 0)
        return ReportResult("", nullptr, result, kLevelError);
    return kResultOk;
}

Result PlatformApplication::StartOnlineServices()
{
    if (OnlineServices::Get() != nullptr || OnlineValueFactory::Get() != nullptr)
        return ReportResult("", nullptr, kResultOnlineExists, kLevelError);
    Result result = OnlineValueFactory::Create();
    if (result < 0)
        return ReportResult("", nullptr, result, kLevelError);
    OnlineServices* services = OnlineServices::Create();
    if (services == nullptr)
        return ReportResult("", nullptr, kResultOnlineNoMemory, kLevelError);
    result = services->Start(0);
    if (result < 0) {
        services->Stop();
        return ReportResult("", nullptr, result, kLevelError);
    }
    return result;
}

Result PlatformApplication::StartAchievementService()
{
    if (AchievementService::Get() != nullptr)
        return ReportResult("", nullptr, kResultAchievementsExist, kLevelError);
    AchievementService* service = AchievementService::Create();
    if (service == nullptr)
        return ReportResult("", nullptr, kResultAchievementsNoMemory, kLevelError);
    if (OnlineServices::Get() == nullptr)
        return kResultOk;  // created but not started
    const Result result = service->Start();
    if (result < 0) {
        service->Stop();
        return ReportResult("", nullptr, result, kLevelError);
    }
    return result;
}

void PlatformApplication::PlaceMainThread()
{
    // Putting the main thread on all processors at normal priority joins here with the thread
    // layer; it never fails the start-up.
}
