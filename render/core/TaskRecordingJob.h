#pragma once
// TaskRecordingJob: the job that has one task of the GPU particle pool record its share of the
// pool's groups on the calling thread's command list (task index and task count as arguments).
// Owned by the render task dispatcher; run on pool workers.
#include <cstdint>

#include "platform/jobs/CallableJobs.h"

class GpuParticlePool;

class TaskRecordingJob : public EventJobBase {
public:
    ~TaskRecordingJob() override { WaitIfRunning(); }
    void Setup(GpuParticlePool* pool, uint32_t index, uint32_t count)
    {
        m_pool = pool;
        m_index = index;
        m_count = count;
    }
    void Run() override;

private:
    GpuParticlePool* m_pool = nullptr;
    uint32_t m_index = 0;
    uint32_t m_count = 0;
};
