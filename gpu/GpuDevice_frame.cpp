// The frame cycle of the GPU device: begin, middle and end of a frame, submission, present and
// pacing, and the device-state machine that releases and recreates the device objects.
#include "gpu/GpuDevice.h"

#include "gpu/commands/CommandMemory.h"
#include "gpu/FramePacing.h"
#include "gpu/GameWindow.h"
#include "gpu/GpuBufferPair.h"
#include "gpu/OverflowUploadBlocks.h"
#include "gpu/PacketSortJobs.h"
#include "gpu/TranslationShare.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/NativeCommandContext.h"
#include "gpu/RenderWorkerContext.h"
#include "gpu/RenderWorkerThread.h"
#include "gpu/ResourceUpdateDispatcher.h"
#include "gpu/ShaderVisibleDescriptorAllocator.h"
#include "gpu/UploadBufferManager.h"
#include "gpu/heap/LargePageDescriptorPool.h"
#include "gpu/heap/QueryManager.h"
#include "gpu/input/InputLayoutCache.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/object/GpuLiveList.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/CommandQueue.h"
#include "host/gpu/Device.h"
#include "host/gpu/Factory.h"
#include "host/gpu/Fence.h"
#include "host/gpu/QueryHeap.h"
#include "host/sync/Event.h"
#include "platform/core/Clock.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {
constexpr uint32_t kSamplerWordMask = 0x070FFFC0;
constexpr uint32_t kLayoutPurgeVisits = 16;
constexpr uint32_t kUploadFrameAlignment = 256;
constexpr uint32_t kTimestampSlotBytes = 24;

uint32_t ToNanoseconds(int64_t clockUnits)
{
    return static_cast<uint32_t>((clockUnits * 1000000000 + 150000) / kClockUnitsPerSecond);
}
}  // namespace

void GpuDevice::SetFrameLimiterClock(FrameLimiterClock* clock)
{
    m_limiterClock = clock;
}

void GpuDevice::BeginFrame()
{
    m_commandState->BeginFrame();
    for (auto& recorder : m_recorders)
        recorder->Reset();
}

void GpuDevice::StartSortJobs()
{
    if (m_mergeJob == nullptr)
        return;
    for (uint32_t i = 0; i < m_recorderCount; ++i) {
        m_sortedSlots[i].entries.store(nullptr, std::memory_order_relaxed);
        m_sortedSlots[i].count.store(0, std::memory_order_relaxed);
    }
    if (m_generalPool == nullptr) {
        // Without a pool the main thread sorts and merges at once.
        for (uint32_t i = 0; i < m_recorderCount; ++i)
            m_recorders[i]->SortEntries(m_sortedSlots[i]);
        m_mergeJob->MergeNow();
        return;
    }
    // A job still under way from an earlier frame is left to finish; the rest start again.
    for (auto& job : m_sortJobs)
        if (job->GetState() != kJobQueued)
            job->Rearm();
    if (m_mergeJob->GetState() != kJobQueued) {
        m_mergeJob->Rearm();
        m_generalPool->Queue(m_mergeJob.get());
    }
    for (auto& job : m_sortJobs)
        if (job->GetState() == kJobIdle)
            m_generalPool->Queue(job.get());
    m_generalPool->WakeAll();
}

void GpuDevice::TakeMergedList()
{
    if (m_mergeJob == nullptr)
        return;
    if (m_generalPool != nullptr && m_mergeJob->GetState() == kJobQueued)
        m_generalPool->HelpThenWait(m_mergeJob.get());
    // A frame that ran out of command memory anywhere translates nothing: its list is incomplete.
    m_frameOverflow = m_commandState->Overflowed();
    m_frameEntries = m_frameOverflow ? nullptr : m_mergeJob->Merged();
    m_frameEntryCount = m_frameOverflow ? 0 : m_mergeJob->MergedCount();
}

void GpuDevice::MidFrame()
{
    {
        host::CriticalSectionScope scope(m_criticalSection);
        m_midFrameCallbacks.Run();
    }
    QueueReadbackPackets();
    StartSortJobs();
    if (m_inputLayouts != nullptr)
        m_inputLayouts->Purge(kLayoutPurgeVisits);
    if (m_bindingLayouts != nullptr)
        m_bindingLayouts->Purge();
    // The previous frame's translation must be finished before its lists are submitted.
    WaitForTranslation();
    if (UploadBufferManager* uploads = GetUploadBufferManager())
        uploads->FinishStagingPass();
    if (m_dispatcher != nullptr)
        m_dispatcher->RunFlush();
}

void GpuDevice::EndFrame()
{
    if (m_deviceState == GpuDeviceState::kRunning) {
        m_statistics.cpuBeforeSubmit = ToNanoseconds(GetClockTime() - m_frameStart);
        SubmitAndPresent();
        m_statistics.cpuWithPresent = ToNanoseconds(GetClockTime() - m_frameStart);
        m_frameCounter = (m_frameCounter + 1) & 0x7FFFFFFF;
    }
    m_frameStart = GetClockTime();
    const GpuDeviceState state = UpdateDeviceState();
    {
        host::CriticalSectionScope scope(m_criticalSection);
        m_endOfFrameCallbacks.Run();
    }
    TakeMergedList();
    AdvanceUploadRing();
    HandOffOverflowBlocks();
    AdvanceFrameSlots();
    if (m_dispatcher != nullptr)
        m_dispatcher->RunFrameBegin();

    // A frame that released and recreated the device objects translates nothing.
    if (state != GpuDeviceState::kRunning)
        return;
    ++m_translatedFrames;
    if (m_parallelTranslation != 0 && !m_workerThreads.empty()) {
        m_workersTranslating = true;
        for (auto& thread : m_workerThreads)
            thread->StartEvent().Set();
        return;
    }
    for (uint32_t worker = 0; worker < m_renderWorkerCount; ++worker)
        ExecuteCommandLists(worker);
}

void GpuDevice::WaitForTranslation()
{
    if (!m_workersTranslating)
        return;
    for (auto& thread : m_workerThreads)
        thread->DoneEvent().Wait();
    m_workersTranslating = false;
}

void GpuDevice::AdvanceUploadRing()
{
    if (m_uploadSize == 0)
        return;
    uint32_t position = m_uploadPosition.load(std::memory_order_acquire);
    position = (position + kUploadFrameAlignment - 1) & ~(kUploadFrameAlignment - 1);
    m_uploadLastFrame = position - m_uploadParityStart[m_uploadParity];
    m_uploadParity ^= 1;
    if (position >= m_uploadSize)
        position -= m_uploadSize;
    m_uploadParityStart[m_uploadParity] = position;
    m_uploadPosition.store(position, std::memory_order_release);
}

void GpuDevice::HandOffOverflowBlocks()
{
    if (m_overflow == nullptr)
        return;
    const uint32_t blocks = m_overflow->EndFrame();
    GpuBufferPair* slot = m_overflowBuffers[m_frameNumber % 4].get();
    if (slot == nullptr || m_allocator == nullptr)
        return;
    // The finished frame's blocks get GPU buffers of their size in this frame's slot; a frame
    // without blocks needs none.
    if (blocks == 0) {
        slot->Release();
        return;
    }
    ReportDeviceError(slot->Create(*m_allocator, uint64_t{blocks} * OverflowUploadBlocks::kBlockSize));
}

void GpuDevice::ExecuteCommandLists(uint32_t worker)
{
    if (m_deviceState != GpuDeviceState::kRunning || worker >= m_workerContexts.size())
        return;
    RenderWorkerContext& context = *m_workerContexts[worker];
    NativeCommandContext* native = context.NativeContext();
    if (m_graphicsApi != kGraphicsApiNative || native == nullptr || native->List() == nullptr) {
        uint32_t start = 0;
        uint32_t end = 0;
        ChooseTranslationShare(m_frameEntries, m_frameEntryCount, worker, m_renderWorkerCount, &start, &end);
        for (uint32_t i = start; i < end; ++i)
            if (m_frameEntries[i].packet != nullptr)
                context.CountPacket();
        context.CountTranslation();
        return;
    }
    const uint32_t last = m_renderWorkerCount - 1;
    // List 0 opens the frame on the GPU with its first timestamp; worker 0 closes it once its
    // hand-off transitions are in.
    if (worker == 0) {
        ResetCommandList(0);
        if (m_timestampHeap != nullptr)
            m_commandLists[0]->EndQuery(m_timestampHeap, host::gpu::QueryType::kTimestamp, 1);
    }
    ResetCommandList(worker + 1);
    TranslationFrame frame;
    frame.entries = m_frameEntries;
    frame.count = m_frameEntryCount;
    frame.uploadStart = m_uploadParityStart[m_uploadParity ^ 1];
    frame.uploadEnd = m_uploadParityStart[m_uploadParity];
    frame.commandOverflow = m_frameOverflow;
    frame.samplerSetting = GetSamplerSetting() & kSamplerWordMask;
    frame.ringBuffers = m_uploadRingBuffers.get();
    frame.overflowBuffers = m_overflowBuffers[m_frameNumber % 4].get();
    if (m_overflow != nullptr && !m_overflow->HandedOff().empty()) {
        frame.overflowBlocks = m_overflow->HandedOff().data();
        frame.overflowBlockCount = static_cast<uint32_t>(m_overflow->HandedOff().size());
    }
    frame.parity = CurrentFrameSlot() & 1;
    // Translating at once, the workers meet at the end of their lists; one after another, each
    // list's hand-off waits until the last worker has translated.
    host::Event* events[kMaxRenderWorkers] = {};
    const bool together = m_parallelTranslation != 0 && !m_workerThreads.empty();
    if (together) {
        for (uint32_t i = 0; i < m_renderWorkerCount && i < kMaxRenderWorkers; ++i)
            events[i] = GetWorkerEvent(i);
        frame.workerEvents = events;
        frame.workerCount = m_renderWorkerCount;
    }
    context.Readbacks().SetEnvironment(m_readbackRequests.OverlayIfLoaded(), GetBackgroundJobPool());
    context.Translate(*native, frame, m_renderWorkerCount);
    // The last worker's list ends the frame's GPU work; the submission resolves its timestamps
    // and closes it.
    if (worker == last && m_timestampHeap != nullptr)
        m_commandLists[worker + 1]->EndQuery(m_timestampHeap, host::gpu::QueryType::kTimestamp, 2);
    if (together)
        return;
    if (host::Event* reached = GetWorkerEvent(worker))
        reached->Set();
    if (worker == last)
        for (uint32_t w = 0; w < m_renderWorkerCount; ++w)
            if (NativeCommandContext* each = m_workerContexts[w]->NativeContext())
                ReportDeviceError(each->HandOffAndClose());
}

void GpuDevice::SubmitAndPresent()
{
    if (m_graphicsApi == kGraphicsApiNative && m_native != nullptr) {
        host::gpu::CommandList* lastList = m_commandLists[kCommandListCount - 1];
        if (m_timestampSlot < 4 && m_timestampReadback != nullptr && !lastList->IsClosed()) {
            host::gpu::ResourceBarrier barrier;
            barrier.resource = m_timestampReadback;
            barrier.stateBefore = host::gpu::kStateCommon;
            barrier.stateAfter = host::gpu::kStateCopyDest;
            lastList->ResourceBarrier(1, &barrier);
            lastList->ResolveQueryData(m_timestampHeap, host::gpu::QueryType::kTimestamp, 1, 2, m_timestampReadback,
                                       uint64_t{m_timestampSlot} * kTimestampSlotBytes + 8);
            barrier.stateBefore = host::gpu::kStateCopyDest;
            barrier.stateAfter = host::gpu::kStateCommon;
            lastList->ResourceBarrier(1, &barrier);
        }
        ReportDeviceError(lastList->Close());
        for (auto& event : m_workerEvents)
            if (event != nullptr)
                event->Reset();
        if (m_uploadBuffers != nullptr)
            m_uploadBuffers->SubmitBeginFrame();
        const uint64_t value = m_nextFenceValue++;
        host::gpu::CommandQueue* direct = m_queues[0];
        if (const auto hr = direct->GetTimestampFrequency(&m_timestampFrequency); host::gpu::Failed(hr)) {
            ReportDeviceError(hr);
            m_timestampFrequency = 0;
        }
        direct->ExecuteCommandLists(kCommandListCount - 1, m_commandLists);
        direct->ExecuteCommandLists(1, &lastList);
        ReportDeviceError(direct->Signal(m_frameFence, value));
        m_parityFenceValue[m_frameNumber & 1] = value;
        if (m_uploadBuffers != nullptr)
            m_uploadBuffers->SubmitEndFrame();
        for (auto& pool : m_largePagePools)
            if (pool != nullptr)
                pool->AdvanceFrame();
        ++m_frameNumber;
    }

    m_lastSyncInterval = ComputeSyncInterval(m_vsync != 0, MainWindowRefreshRate(), m_frameRate[0], m_frameRate[1]);
    if (m_mainWindow != nullptr)
        QueuePresent(m_mainWindow, m_lastSyncInterval);

    if (m_frameRate[0] != m_requestedFrameRate[0] || m_frameRate[1] != m_requestedFrameRate[1])
        AdoptRequestedFrameRate();
    m_lastPacedTime = PaceFrame(m_lastPacedTime, m_frameRate[0], m_frameRate[1],
                                m_limiterClock != nullptr ? *m_limiterClock : PlatformFrameLimiterClock());

    // The frame-generation framework marks the end of submission and the present with the
    // previous frame's token.
    Upscaler* framework = GetUpscaler(2);
    if (framework != nullptr) {
        framework->SetLatencyMarker(3, false);
        framework->SetLatencyMarker(4, false);
    }
    // No render worker translates now: the list is read without its lock.
    for (const auto& [window, interval] : m_presentList) {
        ReportDeviceError(window->Present(m_lastSyncInterval));
        (void)interval;
    }
    m_presentList.clear();
    ++m_presented;
    if (framework != nullptr)
        framework->SetLatencyMarker(5, false);

    if (m_graphicsApi != kGraphicsApiNative || m_native == nullptr)
        return;
    m_allocator->GetBudget(&m_statistics.localBudget, &m_statistics.nonLocalBudget);
    // The frame submitted one frame earlier must be done before its parity's allocators are reused.
    const uint64_t awaited = m_parityFenceValue[m_frameNumber & 1];
    const int64_t waitStart = GetClockTime();
    if (m_frameFence->GetCompletedValue() < awaited)
        WaitForFence(m_frameFence, m_frameEvent.get(), awaited);
    m_statistics.cpuWaitForGpu = ToNanoseconds(GetClockTime() - waitStart);
    ReadFrameTimestamps();
}

void GpuDevice::ReadFrameTimestamps()
{
    m_timestampSlot = (m_timestampSlot + 1) & 3;
    if (m_timestampFrequency == 0 || m_timestampData == nullptr)
        return;
    // Resolved three frames ago: the first frames read slots that were never written.
    const uint64_t begin = m_timestampData[m_timestampSlot * 3 + 1];
    const uint64_t end = m_timestampData[m_timestampSlot * 3 + 2];
    m_statistics.gpuFrame = static_cast<uint32_t>((end - begin) * 1000000000 / m_timestampFrequency);
    m_statistics.gpuGap = static_cast<uint32_t>((begin - m_statistics.lastEndTimestamp) * 1000000000 /
                                                m_timestampFrequency);
    m_statistics.lastEndTimestamp = end;
}

RefreshRate GpuDevice::MainWindowRefreshRate() const
{
    if (m_mainWindow != nullptr && m_mainWindow->WindowMode() == GameWindow::kWindowModeExclusive)
        return m_mainWindow->PresentRefreshRate();
    return GetDesktopRefreshRate();
}

void GpuDevice::ReselectChangedAdapter()
{
    const host::gpu::Factory* factory = m_adapters.GetFactory();
    if (factory == nullptr || factory->IsCurrent())
        return;
    // Exclusive full screen keeps its adapter until it is left.
    if (m_mainWindow != nullptr && m_mainWindow->WindowMode() == GameWindow::kWindowModeExclusive)
        return;
    WaitForIdle();
    if (m_mainWindow != nullptr)
        m_mainWindow->Hide(true);
    m_adapters.ReleaseFactory();
    // The list made at start-up stays: the stored key picks the adapter again, or the first.
    m_adapters.SelectAdapter(m_adapterKey, m_frameworkApplicationValue, m_frameworkOff, &m_featureLevel);
    if (m_mainWindow != nullptr)
        m_mainWindow->Restore();
}

GpuDeviceState GpuDevice::UpdateDeviceState()
{
    ReselectChangedAdapter();
    ApplyUpscalerSettings();
    UpdatePendingWindows();
    GpuDeviceState state = m_deviceState;
    if (m_resetRequested != 0) {
        m_deviceState = GpuDeviceState::kReleasing;
        {
            host::CriticalSectionScope scope(m_criticalSection);
            m_deviceReleaseCallbacks.Run();
            GpuLiveList::NotifyDeviceLost();
        }
        m_resetRequested = 0;
        RecreateDeviceObjects();
        state = GpuDeviceState::kCreated;
    } else if (state == GpuDeviceState::kRecreating3 || state == GpuDeviceState::kRecreating) {
        RecreateDeviceObjects();
        state = GpuDeviceState::kCreated;
    } else if (state == GpuDeviceState::kCreated) {
        state = GpuDeviceState::kRunning;
    }
    m_deviceState = state;
    UpdateUpscalers();

    if (m_graphicsApi == kGraphicsApiNative) {
        if (m_queryManager != nullptr)
            m_queryManager->BeginFrame(m_frameNumber);
        if (m_shaderVisible != nullptr)
            m_shaderVisible->BeginFrame(m_frameNumber, GetSamplerSetting() & kSamplerWordMask);
    }
    return state;
}

void GpuDevice::RecreateDeviceObjects()
{
    m_deviceState = GpuDeviceState::kRecreating;
    host::CriticalSectionScope scope(m_criticalSection);
    // A failed restore is not looked at here: the object reports it itself.
    GpuLiveList::NotifyDeviceRestored();
    m_deviceRecreateCallbacks.Run();
}
