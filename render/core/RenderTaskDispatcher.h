#pragma once
// RenderTaskDispatcher: the render pass in slot 11. It runs the GPU particle pool's frame work as
// N task jobs on the platform's general pool, spread over the renderer's frame: a start job runs
// the pool's frame start, tasks 0 to N-2 are dispatched during the update and the last one runs
// on the renderer's thread in Finish, which waits for the rest and merges the tasks' key ranges.
// In the recording phases it maps the pool's per-frame buffer, has each task record its share and
// toggles a one-texel marker every 128 frames. Owned by the Renderer; its operations run on the
// renderer's thread, the tasks on pool workers.
#include <cstdint>
#include <memory>

#include "platform/jobs/CallableJobs.h"
#include "render/core/RenderPass.h"
#include "render/core/RenderTask.h"
#include "render/core/TaskRecordingJob.h"
#include "vfx/runtime/GpuParticlePool.h"

class JobWorkerPool;

class RenderTaskDispatcher : public RenderPass {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    static constexpr uint32_t kMarkerColorA = 0xff0ec9ff;
    static constexpr uint32_t kMarkerColorB = 0xffa449a3;

    RenderTaskDispatcher() = default;
    ~RenderTaskDispatcher() override;

    // Keeps the pool and the general job pool, builds the task and recording jobs; the recording
    // jobs become prerequisites of `viewPrepareGroupJob` (may be null). Without a pool the pass
    // does nothing; false when the jobs cannot be had.
    bool Initialize(GpuParticlePool* pool, JobWorkerPool* jobs, Job* viewPrepareGroupJob);
    // Once a frame: phase 3, the start job pushed, range 0 emptied.
    void Reset();
    // Posts the frame's phase to tasks 0 to N-2 and queues them.
    void Dispatch();
    // Phase 0 posted, the last task run here, the rest waited for (helping), ranges merged.
    void Finish();
    // Posts the current (phase, direction) to every dispatched task.
    void Post();
    // True when some group whose kind bits meet `mask` has unclaimed work.
    bool WorkLeft(uint32_t mask);
    // Helps the job pool until the start job has run.
    void WaitForStart();

    void Shutdown() override;
    void Record() override;
    void PrepareView(uint32_t sweep) override;
    void RecordView(uint32_t sweep) override;
    void FinishFrame() override;
    // The last task's recording, run by the renderer on its own thread after the per-pass loop.
    void RunLastRecordingJob();

    uint32_t GetPhase() const { return m_phase; }
    void SetPhase(uint32_t phase) { m_phase = phase; }
    bool GetDirection() const { return m_direction != 0; }
    void SetDirection(bool on) { m_direction = on ? 1 : 0; }
    void SetSharedValue(float value) { m_sharedValue = value; }
    const float* GetSharedValue() const { return &m_sharedValue; }
    uint32_t GetTaskCount() const { return m_taskCount; }
    uint32_t GetDispatchedCount() const { return m_dispatched; }
    const TaskRange& GetRange(uint32_t task) const { return m_ranges[task]; }
    TaskRange* MutableRange(uint32_t task) { return &m_ranges[task]; }
    RenderTask* GetTask(uint32_t task) { return &m_tasks[task]; }
    GpuParticlePool* GetPool() const { return m_pool; }
    JobWorkerPool* GetJobPool() const { return m_jobs; }
    EventJob& StartJob() { return m_startJob; }
    uint8_t GetMarkerByte() const { return m_markerByte; }
    uint32_t GetStartPushes() const { return m_startPushes; }

private:
    void ReleaseJobs();

    GpuParticlePool* m_pool = nullptr;
    JobWorkerPool* m_jobs = nullptr;
    std::unique_ptr<RenderTask[]> m_tasks;
    std::unique_ptr<TaskRecordingJob[]> m_recordingJobs;
    std::unique_ptr<TaskRange[]> m_ranges;
    EventJob m_startJob;
    EventJob m_endJob;
    uint32_t m_taskCount = 0;
    uint32_t m_dispatched = 0;
    uint8_t m_direction = 0;
    uint8_t m_oncePerFrame = 0;
    uint8_t m_dispatchedThisFrame = 0;
    uint32_t m_phase = 0;
    float m_sharedValue = 3.40282347e+38f;
    uint8_t m_markerByte = 0;
    uint32_t m_startPushes = 0;
};
