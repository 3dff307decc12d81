// The renderer's frame on the main thread: the job-group protocol, frame begin, update,
// visibility with its sweeps, and the frame's end.
#include "render/Renderer.h"

#include "gpu/commands/GpuCommandList.h"
#include "platform/jobs/JobWorkerPool.h"
#include "render/core/RenderJobPools.h"
#include "render/core/RenderMemory.h"
#include "render/core/RenderPass.h"
#include "render/core/RenderTaskDispatcher.h"
#include "render/post/OcclusionCullingPass.h"
#include "render/vegetation/VegetationOcclusion.h"

#include <cfloat>

namespace {
constexpr uint32_t kFrameMemoryWorker = 5;
constexpr float kCascadeScale = 1.25f;
constexpr uint32_t kCascadeParameterOffset = 34;
// The dispatcher's kind bits the update helps with while they have unclaimed work.
constexpr uint32_t kHelpedTaskKinds = 4;

// The layer of on-screen view slot `slot` in the sort key: slots 0-7 above the other six.
uint64_t ViewLayer(uint32_t slot)
{
    return slot < 8 ? slot + 6 : slot - 8;
}
}  // namespace

// --- Job groups ---

void Renderer::StartGroup(uint32_t group, uint32_t queued, bool queueGroupJob)
{
    JobWorkerPool* pool = RenderJobPools::General();
    EventJob& groupJob = m_groupEvents[group];
    groupJob.Rearm();
    for (uint32_t j = 0; j < queued && j < m_groupJobCounts[group]; ++j) {
        Job* job = GetGroupJob(group, j);
        job->Rearm();
        if (pool == nullptr || !pool->QueueToWorker(j, job))
            job->Run();
    }
    if (queueGroupJob) {
        if (pool == nullptr || !pool->Queue(&groupJob)) {
            if (groupJob.IsReady() && groupJob.GetState() == kJobIdle)
                groupJob.Run();
        }
    }
    if (pool != nullptr)
        pool->WakeAll();
    m_running[group] = 1;
}

void Renderer::WaitGroup(uint32_t group)
{
    if (m_running[group] == 0)
        return;
    EventJob& groupJob = m_groupEvents[group];
    // Not queued (no pool took it): it runs here once its jobs are done.
    if (groupJob.GetState() == kJobIdle) {
        while (!groupJob.IsReady()) {
            if (JobWorkerPool* pool = RenderJobPools::General())
                pool->RunWhile(Callable<bool()>::FromFunctor([&groupJob] { return !groupJob.IsReady(); }), false);
        }
        groupJob.Run();
    }
    groupJob.Wait();
    m_running[group] = 0;
}

void Renderer::RunLastJob(uint32_t group)
{
    const uint32_t count = m_groupJobCounts[group];
    if (count == 0)
        return;
    Job* last = GetGroupJob(group, count - 1);
    last->Rearm();
    last->Run();
}

void Renderer::HelpGroup(uint32_t group)
{
    RunLastJob(group);
    EventJob& groupJob = m_groupEvents[group];
    JobWorkerPool* pool = RenderJobPools::General();
    if (pool != nullptr)
        pool->RunWhile(Callable<bool()>::FromFunctor([&groupJob] { return groupJob.GetPendingPrerequisites() != 0; }),
                       false);
    while (groupJob.GetPendingPrerequisites() != 0) {
    }
    if (groupJob.GetState() == kJobIdle)
        groupJob.Run();
    groupJob.Wait();
    m_running[group] = 0;
}

// --- Frame begin ---

void Renderer::BeginFrame()
{
    m_claims[0].store(0);
    for (std::atomic<uint32_t>& order : m_groupRunOrder)
        order.store(0);
    m_groupRunSequence.store(0);
    m_frameMemory.ResetJob().Rearm();
    if (m_frameMemory.IsTrackingLists()) {
        m_frameMemory.ClearListTable();
        m_frameMemory.MarkListUsed(0);
    }
    m_frameMemoryClaim.store(0);
    m_terrain.FrameReset();
    m_waveAreaCounter.store(0);
    if (m_groupJobCounts[kFrameBeginGroup] != 0)
        StartGroup(kFrameBeginGroup, m_groupJobCounts[kFrameBeginGroup], true);
}

void Renderer::EndFrameBegin()
{
    WaitGroup(kFrameBeginGroup);
    if (m_frameMemory.IsTrackingLists())
        m_frameMemory.CompactListTable();
}

// --- Update ---

void Renderer::Update()
{
    // The frame hooks (the game's frame job, movie players) run every renderer frame.
    RunFrameHooks();
    if (m_stopped != 0)
        return;
    ApplyWorldMask();
    ApplyResetRequests();
    m_noise.AdvanceFrameIndex();
    m_streaming.FrameStep();
    if (m_ready == 0) {
        if (!CheckReadiness()) {
            m_stopped = 1;
            return;
        }
        if (m_ready == 0)
            return;
    }

    if (m_defaultPass[28] && m_passes[28] != nullptr)
        static_cast<OcclusionCullingPass*>(m_passes[28])->ClearFrameEntries();
    if (m_vegetationOcclusion != nullptr)
        m_vegetationOcclusion->ClearFrameFlags();
    m_weather.GetWindSystem().RemoveUnreferencedForceFields();
    m_weather.GetWindSystem().FrameStep();
    m_watchList.FrameStep();
    m_utilityState.FrameStep();
    m_busyLists.RebuildMasks();
    m_environment.FrameUpdate();
    m_weather.FrameStep();
    m_sceneInterface.UpdateWorldSlotViews();
    m_shadows.FrameStep();
    m_sceneInterface.PrepareViews();
    UpdateLodBias();

    RenderTaskDispatcher* dispatcher = GetTaskDispatcher();
    if (dispatcher != nullptr) {
        dispatcher->WaitForStart();
        dispatcher->SetDirection(true);
        dispatcher->Dispatch();
    }
    m_sceneInterface.SubmitCameraJobs();
    m_gi.FrameStep();

    BeginObjectUpdate();
    m_weather.UpdateStep();
    m_objectMasks.Upkeep();
    m_sceneBindings.FrameStep();
    EndObjectUpdate();

    if (dispatcher != nullptr) {
        dispatcher->SetPhase(dispatcher->GetPhase() & 1);
        dispatcher->Post();
        if (JobWorkerPool* pool = RenderJobPools::General())
            pool->RunWhile(Callable<bool()>::FromFunctor([dispatcher] { return dispatcher->WorkLeft(kHelpedTaskKinds); }),
                           false);
    }
    m_sceneInterface.RunCameraJobs();

    BeginSceneUpdate();
    ++m_gpuFrameSteps;
    if (dispatcher != nullptr) {
        dispatcher->SetPhase(dispatcher->GetPhase() & 2);
        dispatcher->Post();
        dispatcher->SetDirection(false);
        if (dispatcher->GetDispatchedCount() != 0) {
            dispatcher->Post();
            dispatcher->Dispatch();
        }
    }
    if (m_running[kLateUpdateGroup] == 0)
        BeginLateUpdate();
    UpdateTaskDispatcher();
}

void Renderer::UpdateTaskDispatcher()
{
    RenderTaskDispatcher* dispatcher = GetTaskDispatcher();
    if (dispatcher == nullptr)
        return;
    dispatcher->Finish();
    m_taskRange[0] = dispatcher->GetRange(0).minimum;
    m_taskRange[1] = dispatcher->GetRange(0).maximum;
}

void Renderer::BeginObjectUpdate()
{
    EndFrameBegin();
    m_modelParams.BeginUpdate();
    m_windParams.BeginUpdate();
    const uint32_t count = m_groupJobCounts[kObjectUpdateGroup];
    if (count != 0)
        StartGroup(kObjectUpdateGroup, count - 1, false);
}

void Renderer::EndObjectUpdate()
{
    if (m_running[kObjectUpdateGroup] == 0)
        return;
    HelpGroup(kObjectUpdateGroup);
    m_modelParams.EndUpdate();
    m_windParams.EndUpdate();
}

void Renderer::BeginSceneUpdate()
{
    for (uint32_t world = 0; world < kWorlds; ++world) {
        const ShadowSystem::WorldRecord& record = m_shadows.World(world);
        for (uint32_t cascade = 0; cascade < ShadowSystem::kCascades; ++cascade) {
            const float distance = kCascadeScale * record.cascadeDistances[cascade];
            m_vegetationParameters[kCascadeParameterOffset + world * ShadowSystem::kCascades + cascade] = distance * distance;
        }
    }
    const uint32_t count = m_groupJobCounts[kSceneUpdateGroup];
    if (count != 0)
        StartGroup(kSceneUpdateGroup, count - 1, true);
}

void Renderer::BeginLateUpdate()
{
    if (m_running[kSceneUpdateGroup] != 0) {
        RunLastJob(kSceneUpdateGroup);
        WaitGroup(kSceneUpdateGroup);
    }
    const uint32_t count = m_groupJobCounts[kLateUpdateGroup];
    if (count != 0)
        StartGroup(kLateUpdateGroup, count - 1, false);
}

void Renderer::EndLateUpdate()
{
    if (m_running[kLateUpdateGroup] == 0)
        return;
    HelpGroup(kLateUpdateGroup);
}

// --- Visibility ---

void Renderer::EmitStageMarkers()
{
    GpuCommandList* list = GpuCommandList::OfCurrentThread();
    if (list == nullptr)
        return;
    for (uint32_t slot = 0; slot < kOnScreenViews; ++slot) {
        for (uint32_t stage : kStageIds) {
            list->SetSortKey((uint64_t{stage} + 4096 * ViewLayer(slot)) << 31);
            list->PushSplitPoint();
        }
    }
}

void Renderer::RunVisibility()
{
    if (m_ready == 0 || m_stopped != 0)
        return;
    EmitStageMarkers();
    m_frameTargets.RecordFrameClears();
    for (auto& pair : m_nearestDepths)
        pair[0] = pair[1] = FLT_MAX;
    m_recordCounter.store(0);
    if (m_groupJobCounts[kRecordGroup] != 0)
        StartGroup(kRecordGroup, m_groupJobCounts[kRecordGroup], true);
    m_atlas.FrameStep();
    m_shadows.PrepareVisibility();

    m_sceneInterface.BeginSweeps();
    for (uint32_t sweep = 0; m_sceneInterface.ViewsRemain(); ++sweep) {
        RunSweep(sweep);
        m_sceneInterface.EndSweep();
    }

    m_finishCounter.store(0);
    if (m_groupJobCounts[kFrameFinishGroup] != 0)
        StartGroup(kFrameFinishGroup, m_groupJobCounts[kFrameFinishGroup], true);
    m_streaming.EndOfVisibility();
    WaitGroup(kFrameFinishGroup);
    m_sceneBindings.RollOverViews();
}

void Renderer::RunSweep(uint32_t sweep)
{
    for (uint32_t batch = 0; m_sceneInterface.AssignVisibilityBatch(batch, sweep); ++batch) {
        if (sweep == 0 && batch == 0)
            WaitGroup(kRecordGroup);
    }
    if (sweep == 0)
        EndLateUpdate();
    m_shadows.SweepStep(sweep);
    for (uint32_t slot = 0; slot < kPassCount; ++slot) {
        if (m_passes[slot] != nullptr)
            m_passes[slot]->PrepareView(sweep);
        if (slot == 0)
            BeginViewPrepare(sweep);
    }
    if (RenderTaskDispatcher* dispatcher = GetTaskDispatcher())
        dispatcher->RunLastRecordingJob();

    // The view-prepare group: its jobs were queued by BeginViewPrepare.
    EventJob& prepared = m_groupEvents[kViewPrepareGroup];
    prepared.Rearm();
    JobWorkerPool* pool = RenderJobPools::General();
    if (pool == nullptr || !pool->Push(&prepared)) {
        while (!prepared.IsReady()) {
        }
        prepared.Run();
    }
    prepared.Wait();

    m_viewRecordCounter.store(0);
    EventJob& recorded = m_groupEvents[kViewRecordGroup];
    recorded.Rearm();
    for (uint32_t j = 0; j < m_groupJobCounts[kViewRecordGroup]; ++j) {
        ArgumentJob& job = m_argumentJobs[kViewRecordGroup][j];
        job.Rearm();
        if (job.GetState() != kJobQueued)
            job.SetArgument(sweep);
        if (pool == nullptr || !pool->QueueToWorker(j, &job))
            job.Run();
    }
    if (pool != nullptr && pool->Queue(&recorded))
        pool->WakeAll();
    m_running[kViewRecordGroup] = 1;
    if (m_passes[0] != nullptr)
        m_passes[0]->RecordView(sweep);
    WaitGroup(kViewRecordGroup);
    m_sceneBindings.RollOverViews();
}

void Renderer::BeginViewPrepare(uint32_t sweep)
{
    (void)sweep;
    JobWorkerPool* pool = RenderJobPools::General();
    for (uint32_t j = 0; j < m_groupJobCounts[kViewPrepareGroup]; ++j) {
        ArgumentJob& job = m_argumentJobs[kViewPrepareGroup][j];
        job.Rearm();
        if (pool == nullptr || !pool->QueueToWorker(j, &job))
            job.Run();
    }
    if (pool != nullptr)
        pool->WakeAll();
}

// --- The frame's end ---

void Renderer::EndFrame()
{
    EndFrameBegin();
    EndObjectUpdate();
    EndLateUpdate();
    WaitGroup(kRecordGroup);
    WaitGroup(kFrameFinishGroup);
    EventJob& reset = m_frameMemory.ResetJob();
    reset.Rearm();
    JobWorkerPool* background = RenderJobPools::Background();
    if (background == nullptr || kFrameMemoryWorker >= background->GetWorkerCount() ||
        !background->PushToWorker(kFrameMemoryWorker, &reset))
        reset.Run();
    RenderMemory::Free(m_groupFrustums);
    m_groupFrustums = nullptr;
    RenderMemory::Free(m_viewFrustums);
    m_viewFrustums = nullptr;
    ++m_frameCounter;
}
