#include "render/core/RenderTaskDispatcher.h"

#include "platform/jobs/JobWorkerPool.h"

#include <new>
#include <thread>

TORVALE_DEFINE_RUNTIME_TYPE(RenderTaskDispatcher, RenderPass);

namespace {
constexpr uint32_t kStartPhase = 3;
constexpr uint8_t kMarkerTopBit = 0x80;
constexpr uint8_t kMarkerCounterMask = 0x7F;
}  // namespace

RenderTaskDispatcher::~RenderTaskDispatcher()
{
    ReleaseJobs();
}

bool RenderTaskDispatcher::Initialize(GpuParticlePool* pool, JobWorkerPool* jobs, Job* viewPrepareGroupJob)
{
    if (!InitBase())
        return false;
    // Without a particle pool (its creation failed) the pass has nothing to run.
    if (pool == nullptr)
        return true;
    m_pool = pool;
    m_jobs = jobs;
    m_taskCount = pool->TaskCount();
    if (m_taskCount == 0)
        return false;
    m_tasks.reset(new (std::nothrow) RenderTask[m_taskCount]);
    m_recordingJobs.reset(new (std::nothrow) TaskRecordingJob[m_taskCount]);
    m_ranges.reset(new (std::nothrow) TaskRange[m_taskCount]);
    if (!m_tasks || !m_recordingJobs || !m_ranges) {
        Shutdown();
        return false;
    }
    m_sharedValue = 3.40282347e+38f;
    m_startJob.SetFunction(Callable<void()>::FromFunctor([pool] { pool->FrameStart(); }));
    for (uint32_t i = 0; i < m_taskCount; ++i) {
        m_tasks[i].Setup(this, i);
        m_tasks[i].AddPrerequisite(&m_startJob);
        m_endJob.AddPrerequisite(&m_tasks[i]);
        m_ranges[i] = TaskRange{};
    }
    for (uint32_t i = 0; i < m_taskCount; ++i) {
        m_recordingJobs[i].Setup(pool, i, m_taskCount);
        if (viewPrepareGroupJob != nullptr)
            viewPrepareGroupJob->AddPrerequisite(&m_recordingJobs[i]);
    }
    return true;
}

void RenderTaskDispatcher::Reset()
{
    if (m_oncePerFrame != 0 || m_tasks == nullptr)
        return;
    m_oncePerFrame = 1;
    m_phase = kStartPhase;
    m_endJob.Rearm();
    m_startJob.Rearm();
    ++m_startPushes;
    if (m_jobs == nullptr || !m_jobs->Push(&m_startJob))
        m_startJob.Run();
    m_ranges[0] = TaskRange{};
}

void RenderTaskDispatcher::WaitForStart()
{
    if (m_tasks == nullptr)
        return;
    if (m_jobs != nullptr)
        m_jobs->RunWhile(Callable<bool()>::FromFunctor([this] { return !m_startJob.IsDone(); }), false);
    m_startJob.WaitUntilDone();
}

void RenderTaskDispatcher::Dispatch()
{
    if (m_tasks == nullptr || m_endJob.IsDone() || m_dispatched >= m_taskCount - 1) {
        m_dispatchedThisFrame = m_tasks != nullptr ? 1 : 0;
        return;
    }
    Reset();
    for (uint32_t i = m_dispatched; i + 1 < m_taskCount; ++i) {
        m_tasks[i].Rearm();
        m_tasks[i].Post(m_phase, m_direction != 0);
        if (m_jobs == nullptr || !m_jobs->Queue(&m_tasks[i]))
            m_tasks[i].RunInline();
    }
    m_dispatched = m_taskCount - 1;
    m_dispatchedThisFrame = 1;
    if (m_jobs != nullptr)
        m_jobs->WakeAll();
}

void RenderTaskDispatcher::Post()
{
    for (uint32_t i = 0; i < m_dispatched; ++i)
        m_tasks[i].Post(m_phase, m_direction != 0);
}

bool RenderTaskDispatcher::WorkLeft(uint32_t mask)
{
    if (m_pool == nullptr)
        return false;
    for (uint32_t i = 0; i < m_pool->GroupCount(); ++i) {
        const ParticleWorkGroup* group = m_pool->Group(i);
        if (group != nullptr && (group->kindBits & mask) != 0 &&
            group->claimed.load(std::memory_order_acquire) < group->workCount)
            return true;
    }
    return false;
}

void RenderTaskDispatcher::Finish()
{
    // Nothing dispatched this frame (also with a single task, whose only run is here).
    if (m_tasks == nullptr || m_dispatchedThisFrame == 0)
        return;
    m_phase = 0;
    m_direction = 0;
    Post();
    RenderTask& last = m_tasks[m_taskCount - 1];
    last.Rearm();
    last.Post(0, false);
    last.RunInline();
    if (m_jobs != nullptr)
        m_jobs->RunWhile(Callable<bool()>::FromFunctor([this] { return !m_endJob.IsReady(); }), false);
    while (!m_endJob.IsReady())
        std::this_thread::yield();
    m_endJob.Run();
    m_endJob.Wait();
    m_dispatched = 0;
    m_dispatchedThisFrame = 0;
    for (uint32_t i = 0; i < m_pool->GroupCount(); ++i)
        if (ParticleWorkGroup* group = m_pool->Group(i))
            group->claimed.store(0, std::memory_order_release);
    TaskRange& merged = m_ranges[0];
    for (uint32_t i = 1; i < m_taskCount; ++i) {
        if (m_ranges[i].minimum < merged.minimum)
            merged.minimum = m_ranges[i].minimum;
        if (m_ranges[i].maximum > merged.maximum)
            merged.maximum = m_ranges[i].maximum;
        m_ranges[i] = TaskRange{};
    }
    m_oncePerFrame = 0;
}

void RenderTaskDispatcher::Record()
{
    if (m_pool == nullptr)
        return;
    (void)m_pool->MapFrameBuffer();
    m_pool->ResetFrameCounters();
    const uint8_t counter = m_markerByte & kMarkerCounterMask;
    m_markerByte = static_cast<uint8_t>((m_markerByte & kMarkerTopBit) | ((counter + 1) & kMarkerCounterMask));
    if (counter == 0) {
        m_markerByte ^= kMarkerTopBit;
        m_pool->WriteMarkerTexel((m_markerByte & kMarkerTopBit) != 0 ? kMarkerColorB : kMarkerColorA);
    }
}

void RenderTaskDispatcher::PrepareView(uint32_t sweep)
{
    (void)sweep;
    for (uint32_t i = 0; i + 1 < m_taskCount; ++i)
        if (!SubmitJob(&m_recordingJobs[i])) {
            m_recordingJobs[i].Rearm();
            m_recordingJobs[i].Run();
        }
}

void RenderTaskDispatcher::RunLastRecordingJob()
{
    if (m_taskCount == 0)
        return;
    TaskRecordingJob& last = m_recordingJobs[m_taskCount - 1];
    last.Rearm();
    last.Run();
}

void RenderTaskDispatcher::RecordView(uint32_t sweep)
{
    (void)sweep;
    if (m_pool == nullptr)
        return;
    for (uint32_t i = 0; i < m_pool->GroupCount(); ++i)
        if (ParticleWorkGroup* group = m_pool->Group(i))
            group->flags.store(0, std::memory_order_release);
}

void RenderTaskDispatcher::FinishFrame()
{
    if (m_pool == nullptr)
        return;
    m_pool->UnmapFrameBuffer();
    m_pool->FinishFrame();
}

void RenderTaskDispatcher::Shutdown()
{
    ReleaseJobs();
    m_pool = nullptr;
    m_taskCount = 0;
}

void RenderTaskDispatcher::ReleaseJobs()
{
    if (m_tasks != nullptr) {
        for (uint32_t i = 0; i < m_taskCount; ++i)
            while (m_tasks[i].GetState() == kJobQueued)
                std::this_thread::yield();
    }
    if (m_startJob.GetState() == kJobQueued)
        m_startJob.Wait();
    m_recordingJobs.reset();
    m_tasks.reset();
    m_ranges.reset();
    m_dispatched = 0;
}
