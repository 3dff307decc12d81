#include "gpu/GpuDevice.h"

#include "gpu/DeviceViewSource.h"
#include "gpu/GpuAdapters.h"
#include "gpu/NativeCommandContext.h"
#include "gpu/UploadBufferManager.h"

#include "gpu/BindlessDescriptorTable.h"
#include "gpu/commands/CommandMemory.h"
#include "gpu/GameWindow.h"
#include "gpu/GpuBufferPair.h"
#include "gpu/GpuDisplayModes.h"
#include "gpu/OverflowUploadBlocks.h"
#include "gpu/PacketSortJobs.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/RenderWorkerContext.h"
#include "gpu/RenderWorkerThread.h"
#include "gpu/ResourceUpdateDispatcher.h"
#include "gpu/TiledStreamingManager.h"
#include "gpu/input/InputLayoutCache.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "host/gpu/CommandQueue.h"
#include "host/gpu/Device.h"
#include "host/thread/HostThread.h"
#include "platform/jobs/JobWorkerPool.h"

#include <algorithm>
#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(GpuDevice, NativeGpuDevice);

namespace {
constexpr uint32_t kUploadAlignment = 256;
constexpr uint64_t kEveryProcessor = ~0ull;

Result Refuse(Result code)
{
    return ReportResult("GpuDevice::Initialize", nullptr, code, kLevelError);
}
}  // namespace

GpuDevice::GpuDevice() : m_commandState(std::make_unique<CommandMemory>()) {}

GpuDevice::~GpuDevice()
{
    StopRenderWorkers();
    FreeRecorders();
    FreeFrameMemory();
}

Result GpuDevice::Initialize(const GpuDeviceDesc& description)
{
    m_scale = description.scale;
    m_vsync = description.vsync;
    m_requestedFrameRate[0] = description.frameRateNumerator;
    m_requestedFrameRate[1] = description.frameRateDenominator;
    ResetFrameSlots();
    m_recorderCount = std::min(description.recorderCount, kMaxRecorders);
    m_parallelTranslation = description.parallelTranslation;
    m_graphicsApi = description.graphicsApi;
    m_deviceState = GpuDeviceState::kCreated;
    m_frameCounter = 0;

    m_dispatcher.reset(new (std::nothrow) ResourceUpdateDispatcher());
    if (m_dispatcher == nullptr || !m_dispatcher->Initialize(m_graphicsApi == kGraphicsApiNative))
        return Refuse(kResultDeviceObjectNotCreated);

    const uint16_t capacities[3] = {ShaderNameTable::kConstantBufferCapacity, ShaderNameTable::kTextureCapacity,
                                    ShaderNameTable::kSamplerCapacity};
    for (uint32_t i = 0; i < 3; ++i)
        if (!m_names[i].Initialize(capacities[i]))
            return Refuse(kResultDeviceObjectNotCreated);
    m_inputLayouts.reset(new (std::nothrow) InputLayoutCache());
    if (m_inputLayouts == nullptr)
        return Refuse(kResultDeviceObjectNotCreated);
    m_bindingLayouts.reset(new (std::nothrow) BindingLayoutCache());
    if (m_bindingLayouts == nullptr)
        return Refuse(kResultDeviceObjectNotCreated);

    // Every general pool worker binds a recorder of its own and the main thread takes the first:
    // fewer recorders than that would hand a worker one past the end.
    const uint32_t poolWorkers = m_generalPool != nullptr ? m_generalPool->GetWorkerCount() : 0;
    if (m_recorderCount == 0 || poolWorkers + 1 > m_recorderCount)
        return Refuse(kResultDeviceObjectNotCreated);
    if (const Result recorders = CreateRecorders(); recorders < 0)
        return Refuse(recorders);

    m_renderWorkerCount = m_graphicsApi == kGraphicsApiNative ? kMaxRenderWorkers : 1;

    // The native device: refused before any native object exists for an API this layer does not know.
    if (m_graphicsApi != kGraphicsApiNone && m_graphicsApi != kGraphicsApiNative)
        return Refuse(kResultGraphicsApiUnknown);
    const Result native = CreateNativeDevice(description);
    if (native < 0)
        return Refuse(native);
    // The per-frame staging rounds share the pool's workers.
    if (m_generalPool != nullptr && GetUploadBufferManager() != nullptr &&
        !GetUploadBufferManager()->SetStagingPool(m_generalPool))
        return Refuse(kResultDeviceNoMemory);

    // Recording and the first frame need both blocks: start-up stops here without them.
    if (const Result memory = CreateFrameMemory(description); memory < 0)
        return Refuse(memory);

    if (const Result workers = CreateRenderWorkers(description); workers < 0)
        return Refuse(workers);

    AdoptRequestedFrameRate();

    if (const Result window = CreateMainWindow(description); window < 0)
        return Refuse(window);

    m_bindless.reset(new (std::nothrow) BindlessDescriptorTable());
    if (m_bindless == nullptr || !m_bindless->Initialize(GetNativeDevice(), m_generalPool))
        return Refuse(kResultDeviceObjectNotCreated);
    // Worker 0 updates the table at the start of each frame's lists.
    if (!m_workerContexts.empty() && m_workerContexts[0]->NativeContext() != nullptr)
        m_workerContexts[0]->NativeContext()->SetFrameObjects(m_bindless.get(), GetUploadBufferManager());
    // The slots' feedback bits are cleared at each frame's start and read by the last worker's
    // feedback pass, which also needs the streaming manager's record bits.
    TiledStreamingManager* streaming = GetTiledStreamingManager();
    if (streaming != nullptr && !streaming->CreateFeedbackView())
        return Refuse(kResultDeviceObjectNotCreated);
    const GpuView* recordFeedback = streaming != nullptr ? streaming->FeedbackView() : nullptr;
    for (auto& context : m_workerContexts)
        if (NativeCommandContext* native = context->NativeContext()) {
            native->SetFeedbackViews(m_bindless->SlotTableView(), m_bindless->FeedbackView(), recordFeedback);
            native->SetStreamingManager(streaming);
        }
    return native;
}

Result GpuDevice::CreateRecorders()
{
    m_uploadRing.base = &m_uploadMemory;
    m_uploadRing.size = &m_uploadSize;
    m_uploadRing.position = &m_uploadPosition;
    m_uploadRing.startMarks = m_uploadParityStart;
    m_uploadRing.currentMark = &m_uploadParity;
    m_uploadRing.overflow = [](void* device, uint32_t bytes) {
        return static_cast<GpuDevice*>(device)->AllocateOverflowUpload(bytes);
    };
    m_uploadRing.overflowContext = this;
    for (uint32_t i = 0; i < m_recorderCount; ++i) {
        std::unique_ptr<GpuCommandList> recorder(new (std::nothrow) GpuCommandList(*m_commandState));
        if (recorder == nullptr)
            return kResultDeviceNoMemory;
        recorder->SetUploadRing(&m_uploadRing);
        m_recorderList.push_back(recorder.get());
        m_recorders.push_back(std::move(recorder));
    }
    m_sortedSlots.reset(new (std::nothrow) SortedListSlot[m_recorderCount]);
    if (m_sortedSlots == nullptr)
        return kResultDeviceNoMemory;
    // The main thread records with the first recorder, each pool worker with one of the rest.
    m_nextRecorder.store(0, std::memory_order_relaxed);
    GpuCommandList::BindToCurrentThread(m_recorderList[m_nextRecorder.fetch_add(1)]);
    if (m_generalPool != nullptr) {
        const uint32_t workers = m_generalPool->GetWorkerCount();
        std::vector<std::unique_ptr<RecorderBindJob>> binds;
        for (uint32_t worker = 0; worker < workers; ++worker) {
            binds.emplace_back(new (std::nothrow) RecorderBindJob(m_recorderList.data(), m_recorderCount, m_nextRecorder));
            if (binds.back() == nullptr)
                return kResultDeviceNoMemory;
            m_generalPool->PushToWorker(worker, binds.back().get());
        }
        for (auto& bind : binds)
            bind->WaitUntilDone();
    }

    m_mergeJob.reset(new (std::nothrow) PacketMergeJob(m_sortedSlots.get(), m_recorderCount, *m_commandState));
    if (m_mergeJob == nullptr)
        return kResultDeviceNoMemory;
    for (uint32_t i = 0; i < m_recorderCount; ++i) {
        std::unique_ptr<PacketSortJob> job(new (std::nothrow) PacketSortJob(*m_recorders[i], m_sortedSlots[i]));
        if (job == nullptr)
            return kResultDeviceNoMemory;
        m_mergeJob->AddPrerequisite(job.get());
        m_sortJobs.push_back(std::move(job));
    }
    return kResultOk;
}

void GpuDevice::FreeRecorders()
{
    // Jobs still under way read the recorders: they finish first.
    if (m_mergeJob != nullptr && m_mergeJob->GetState() == kJobQueued) {
        if (m_generalPool != nullptr)
            m_generalPool->HelpThenWait(m_mergeJob.get());
        m_mergeJob->WaitUntilDone();
    }
    for (auto& job : m_sortJobs)
        job->WaitUntilDone();
    m_mergeJob.reset();
    m_sortJobs.clear();
    m_sortedSlots.reset();
    if (GpuCommandList::OfCurrentThread() != nullptr && !m_recorderList.empty() &&
        GpuCommandList::OfCurrentThread() == m_recorderList[0])
        GpuCommandList::BindToCurrentThread(nullptr);
    m_recorderList.clear();
    m_recorders.clear();
    m_frameEntries = nullptr;
    m_frameEntryCount = 0;
}

Result GpuDevice::CreateFrameMemory(const GpuDeviceDesc& description)
{
    // Two halves, each a multiple of 16 bytes; an empty half is no command memory.
    m_commandHalfSize = (description.commandMemorySize / 2) & ~15u;
    if (m_commandHalfSize != 0)
        m_commandMemory.reset(new (std::nothrow) uint8_t[description.commandMemorySize]);
    if (m_commandMemory == nullptr) {
        m_commandHalfSize = 0;
        return kResultDeviceNoMemory;
    }
    const uint32_t uploadSize = description.uploadMemorySize & ~15u;
    // The ring's GPU twins and the overflow slots come first: without them there is no ring.
    if (uploadSize != 0 && m_graphicsApi == kGraphicsApiNative && m_allocator != nullptr) {
        m_uploadRingBuffers.reset(new (std::nothrow) GpuBufferPair());
        bool made = m_uploadRingBuffers != nullptr;
        if (made) {
            const auto hr = m_uploadRingBuffers->Create(*m_allocator, uploadSize);
            ReportDeviceError(hr);
            made = !host::gpu::Failed(hr);
        }
        for (auto& slot : m_overflowBuffers) {
            slot.reset(made ? new (std::nothrow) GpuBufferPair() : nullptr);
            made = made && slot != nullptr;
        }
        if (!made) {
            ReleaseFrameBuffers();
            return kResultDeviceNoMemory;
        }
    }
    if (uploadSize != 0)
        m_uploadMemory =
            static_cast<uint8_t*>(::operator new(uploadSize, std::align_val_t(kUploadAlignment), std::nothrow));
    if (m_uploadMemory == nullptr)
        return kResultDeviceNoMemory;
    m_uploadSize = uploadSize;
    m_uploadPosition.store(0, std::memory_order_relaxed);
    m_uploadParityStart[0] = m_uploadParityStart[1] = 0;
    m_uploadParity = 0;
    m_uploadLastFrame = 0;
    m_commandState->Attach(m_commandMemory.get(), m_commandHalfSize);
    m_overflow.reset(new (std::nothrow) OverflowUploadBlocks());
    if (m_overflow == nullptr)
        return kResultDeviceNoMemory;
    return kResultOk;
}

void GpuDevice::ReleaseFrameBuffers()
{
    for (auto& slot : m_overflowBuffers)
        slot.reset();
    m_uploadRingBuffers.reset();
}

void GpuDevice::FreeFrameMemory()
{
    m_commandState->Attach(nullptr, 0);
    m_commandMemory.reset();
    m_commandHalfSize = 0;
    if (m_uploadMemory != nullptr)
        ::operator delete(m_uploadMemory, std::align_val_t(kUploadAlignment));
    m_uploadMemory = nullptr;
    m_uploadSize = 0;
    m_overflow.reset();
}

Result GpuDevice::CreateRenderWorkers(const GpuDeviceDesc& description)
{
    for (uint32_t worker = 0; worker < m_renderWorkerCount; ++worker) {
        std::unique_ptr<RenderWorkerContext> context(
            new (std::nothrow) RenderWorkerContext(worker, m_uploadMemory, m_uploadSize));
        if (context == nullptr)
            return kResultDeviceNoMemory;
        m_workerContexts.push_back(std::move(context));
        // Each worker translates into native command lists; without a native device it has none.
        if (m_graphicsApi != kGraphicsApiNative || !m_workerContexts.back()->CreateNativeContext())
            return kResultDeviceObjectNotCreated;
        const DeviceErrorReport report{[](void* device, int32_t result) {
                                           static_cast<GpuDevice*>(device)->ReportDeviceError(result);
                                       },
                                       this};
        NativeCommandContext* native = m_workerContexts.back()->NativeContext();
        native->SetDescriptorAllocator(GetShaderVisibleDescriptors());
        native->SetPreviousList(m_commandLists[worker]);
        native->SetQueryManager(GetQueryManager());
        native->SetShadingRateSupport((GetCapabilities().bits & kCapabilityShadingRateTier1) != 0,
                                      (GetCapabilities().bits & kCapabilityShadingRateTier2) != 0);
        native->SetViewSource(std::make_unique<DeviceViewSource>(this));
        native->SetLastWorker(worker + 1 == m_renderWorkerCount);
        if (!native->Attach(m_native, m_commandLists[worker + 1], report))
            return kResultDeviceObjectNotCreated;
    }
    m_workerStackSize = description.workerStackSize;
    for (uint32_t worker = 0; worker < m_renderWorkerCount; ++worker) {
        std::unique_ptr<RenderWorkerThread> thread(new (std::nothrow) RenderWorkerThread(*this, worker));
        if (thread == nullptr)
            return kResultDeviceNoMemory;
        m_workerThreads.push_back(std::move(thread));
        if (!m_workerThreads.back()->Start(host::kThreadPriorityBelowNormal, kEveryProcessor, m_workerStackSize))
            return kResultDeviceObjectNotCreated;
    }
    return kResultOk;
}

void GpuDevice::StopRenderWorkers()
{
    // The workers of a started frame meet at the end of their lists: they finish it first.
    WaitForTranslation();
    for (auto& thread : m_workerThreads) {
        thread->RequestStop();
        thread->StartEvent().Set();
    }
    for (auto& thread : m_workerThreads)
        thread->Stop();
    m_workerThreads.clear();
}

uint32_t GpuDevice::RunningRenderWorkerThreads() const
{
    uint32_t running = 0;
    for (const auto& thread : m_workerThreads)
        running += thread->IsStarted() && !thread->IsFinished() ? 1 : 0;
    return running;
}

int32_t GpuDevice::AllocateBindlessSlot()
{
    return m_bindless != nullptr ? m_bindless->AllocateSlot() : -1;
}

void GpuDevice::SetBindlessSlot(int32_t slot, GpuView* view)
{
    if (m_bindless != nullptr)
        m_bindless->SetSlot(slot, view);
}

void GpuDevice::FreeBindlessSlot(int32_t slot)
{
    if (m_bindless != nullptr)
        m_bindless->FreeSlot(slot);
}

Result GpuDevice::CreateMainWindow(const GpuDeviceDesc& description)
{
    GameWindow* window = CreateGameWindow(MakeGameWindowDesc(description));
    if (window == nullptr)
        return kResultDeviceObjectNotCreated;
    m_window = window->Handle();
    window->SetTearingSupported(m_tearingSupported != 0);
    m_mainWindow = window;
    for (auto& context : m_workerContexts)
        if (NativeCommandContext* native = context->NativeContext())
            native->SetMainWindow(window);
    m_windowSize[0] = description.width;
    m_windowSize[1] = description.height;
    AddPendingEvent(window);
    // The saved window mode, as a request the first frame end applies.
    switch (description.windowMode) {
    case GameWindow::kModeWindowed:
        window->RequestWindowed(description.width, description.height, description.fullscreenOutput);
        break;
    case GameWindow::kModeBorderless:
        window->RequestBorderless(description.fullscreenOutput, description.width, description.height);
        break;
    case GameWindow::kWindowModeExclusive:
        window->RequestFullscreen(description.fullscreenOutput, description.displayMode);
        break;
    default: break;
    }
    return kResultOk;
}

void GpuDevice::ReleaseMainWindow()
{
    // The host window goes now, not when the released window is finally destroyed: the platform
    // shuts windowing down right after the device.
    if (m_window != host::kNoWindow && host::IsHostWindow(m_window))
        host::DestroyHostWindow(m_window);
    m_window = host::kNoWindow;
    if (m_mainWindow != nullptr) {
        {
            host::CriticalSectionScope scope(m_criticalSection);
            m_pendingWindows.erase(std::remove(m_pendingWindows.begin(), m_pendingWindows.end(), m_mainWindow),
                                   m_pendingWindows.end());
        }
        m_mainWindow->Release();
    }
    m_mainWindow = nullptr;
    for (auto& context : m_workerContexts)
        if (NativeCommandContext* native = context->NativeContext())
            native->SetMainWindow(nullptr);
}

void GpuDevice::Shutdown()
{
    StopRenderWorkers();
    StopTileMappingQueue();
    if (m_dispatcher != nullptr)
        m_dispatcher->RunFlush();
    if (GetTiledStreamingManager() != nullptr)
        GetTiledStreamingManager()->Shutdown();
    // Each queue drains before anything it may still read goes.
    if (m_graphicsApi == kGraphicsApiNative && m_frameFence != nullptr) {
        const uint64_t finalValues[3] = {~uint64_t{3}, ~uint64_t{2}, ~uint64_t{1}};
        for (uint32_t queue = 0; queue < kQueueCount; ++queue)
            for (const uint64_t value : finalValues)
                if (m_queues[queue] != nullptr) {
                    ReportDeviceError(m_queues[queue]->Signal(m_frameFence, value));
                    WaitForFence(m_frameFence, m_frameEvent.get(), value);
                }
    }
    m_workerContexts.clear();
    ReleaseMainWindow();
    FreeRecorders();
    FreeFrameMemory();
    if (m_bindless != nullptr)
        m_bindless->Shutdown();
    m_bindless.reset();
    for (uint32_t i = 3; i-- > 0;)
        m_names[i].Clear();
    if (m_inputLayouts != nullptr)
        m_inputLayouts->Clear();
    m_inputLayouts.reset();
    if (m_bindingLayouts != nullptr)
        m_bindingLayouts->Clear();
    m_bindingLayouts.reset();
}

void GpuDevice::ReleaseNativeDevice()
{
    m_dispatcher.reset();
    ReleaseFrameBuffers();
    NativeGpuDevice::ReleaseNativeDevice();
}

void GpuDevice::SetFrameValues(uint32_t first, uint32_t second)
{
    m_frameValues[0] = first;
    m_frameValues[1] = second;
}

bool GpuDevice::GetFrameRateChoices(std::vector<RefreshRate>& choices, const DisplayModeInfo* mode)
{
    const RefreshRate rate =
        mode != nullptr ? RefreshRate{mode->refreshNumerator, mode->refreshDenominator} : GetDesktopRefreshRate();
    ::GetFrameRateChoices(choices, rate);
    return true;
}

uint8_t* GpuDevice::AllocateOverflowUpload(uint32_t size)
{
    if (m_graphicsApi != kGraphicsApiNative || m_overflow == nullptr)
        return nullptr;
    return m_overflow->Allocate(size);
}
